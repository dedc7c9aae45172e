import QtQuick
import Quillnet

// A dialog button: filled or outlined, with an optional leading symbol.
Rectangle {
    id: root
    property string text: ""
    property string icon: ""
    property bool filled: true
    property color accent: Colors.priColor
    signal clicked()

    implicitHeight: 46
    radius: 12
    color: filled ? (mouse.pressed ? Qt.darker(accent, 1.15) : accent) : (mouse.pressed ? Qt.rgba(accent.r, accent.g, accent.b, 0.12) : "transparent")
    border.width: filled ? 0 : 1.5
    border.color: accent

    Row {
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon.length > 0
            name: root.icon
            size: 20
            color: root.filled ? "white" : root.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.filled ? "white" : root.accent
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
