import QtQuick
import Quillnet

// A rounded card row: an optional tinted icon tile, the title, and a forward arrow.
Rectangle {
    id: root
    property string title: ""
    property url icon: ""
    property string symbol: ""
    property color tint: Colors.priColor
    property bool card: true
    signal clicked()

    implicitHeight: 54
    radius: card ? 14 : 0
    color: mouse.pressed ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.08)
                         : (card ? Colors.themeCard : "transparent")

    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        Rectangle {
            visible: String(root.icon).length > 0 || root.symbol.length > 0
            width: 30
            height: 30
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.16)
            TintedImage {
                visible: String(root.icon).length > 0
                anchors.centerIn: parent
                width: 18
                height: 18
                source: root.icon
                color: root.tint
            }
            MaterialIcon {
                visible: root.symbol.length > 0
                anchors.centerIn: parent
                name: root.symbol
                size: 19
                color: root.tint
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            color: Colors.fontColor
            font.pixelSize: 15
        }
    }
    MaterialIcon {
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow_forward_ios"
        size: 15
        color: Colors.secondaryFontColor
    }
    PressArea {
        id: mouse
        anchors.fill: parent
        name: root.title
        ringRadius: root.radius + 2
        ringOutset: root.card ? 3 : -2
        onActivated: root.clicked()
    }
}
