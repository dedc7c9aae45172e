import QtQuick
import Quillnet

// A settings row: the title, an optional dimmer subtitle below it, and a control at the right
// end. With `tappable` a click anywhere on the row acts, and the row is one control named by its
// title; otherwise the control at the end is its own stop of the Tab chain, named by the row's
// title as well.
Rectangle {
    id: root
    property string title: ""
    property string subtitle: ""
    property string symbol: ""
    property bool tappable: false
    default property alias trailing: end.data
    signal tapped()

    implicitHeight: subtitle.length > 0 ? 64 : 54
    color: tappable && mouse.pressed ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.08) : "transparent"

    PressArea {
        id: mouse
        anchors.fill: parent
        enabled: root.tappable
        visible: root.tappable
        name: root.title
        ringOutset: -3
        onActivated: root.tapped()
    }

    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            visible: root.symbol.length > 0
            width: 30
            height: 30
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.16)
            MaterialIcon {
                anchors.centerIn: parent
                name: root.symbol
                size: 19
                color: Colors.priColor
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                text: root.title
                color: Colors.fontColor
                font.pixelSize: 15
            }
            Text {
                visible: root.subtitle.length > 0
                text: root.subtitle
                color: Colors.secondaryFontColor
                font.pixelSize: 12
            }
        }
    }

    Item {
        id: end
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
