import QtQuick
import Quillnet

// The send-code button: a small capsule outlined in the primary colour.
Rectangle {
    id: root
    property string label: ""
    signal clicked()

    implicitWidth: Math.max(84, caption.implicitWidth + 28)
    implicitHeight: 36
    radius: height / 2
    color: mouse.pressed ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.12) : "transparent"
    border.width: 1
    border.color: Colors.priColor

    Text {
        id: caption
        objectName: root.objectName + "Label"
        anchors.centerIn: parent
        text: root.label
        color: Colors.priColor
        font.pixelSize: 13
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
