import QtQuick
import Quillnet

// The current region class on a small rounded card: a pin badge for mainland China, a globe
// for the rest, and its name. It grows a little and brightens under the mouse pointer; a click
// asks for the picker.
Rectangle {
    id: root
    objectName: "regionButton"
    property string code: "CN"
    property string displayName: ""
    signal clicked()

    width: content.width + 16
    height: 34
    radius: 17
    color: hover.containsMouse ? Colors.regionButtonHoverColor : Colors.regionButtonColor
    border.width: 1
    border.color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, hover.containsMouse ? 0.6 : 0.25)
    scale: hover.containsMouse ? 1.06 : 1.0
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    Behavior on color { ColorAnimation { duration: 150 } }

    Row {
        id: content
        x: 5
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        Rectangle {
            width: 24
            height: 24
            radius: 12
            anchors.verticalCenter: parent.verticalCenter
            color: Colors.priColor
            MaterialIcon {
                objectName: "regionButtonIcon"
                anchors.centerIn: parent
                name: root.code === "CN" ? "location_on" : "public"
                size: 15
                color: "white"
            }
        }
        Text {
            objectName: "regionButtonName"
            anchors.verticalCenter: parent.verticalCenter
            text: root.displayName
            color: Colors.fontColor
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    PressArea {
        id: hover
        objectName: "regionButtonPress"
        anchors.fill: parent
        hoverEnabled: true
        name: "地区选择，当前：" + root.displayName
        ringRadius: root.radius + 3
        onActivated: root.clicked()
    }
}
