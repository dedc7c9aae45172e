import QtQuick
import Quillnet

// The symbol's component reads the ids around it, which Qt 6.4 cannot declare (bound
// components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// A dialog button: filled or outlined, with an optional leading symbol. While `busy` it shows a
// spinner in place of its text.
Rectangle {
    id: root
    property string text: ""
    property string icon: ""
    property bool filled: true
    property color accent: Colors.priColor
    property bool busy: false
    signal clicked()

    implicitHeight: 46
    radius: 12
    color: filled ? (mouse.pressed ? Qt.darker(accent, 1.15) : accent) : (mouse.pressed ? Qt.rgba(accent.r, accent.g, accent.b, 0.12) : "transparent")
    border.width: filled ? 0 : 1.5
    border.color: accent

    Spinner {
        anchors.centerIn: parent
        width: 20
        height: 20
        lineWidth: 2.5
        visible: root.busy
        running: root.busy && AppVisibility.active
        color: root.filled ? "white" : root.accent
    }
    Row {
        anchors.centerIn: parent
        visible: !root.busy
        spacing: 6
        // Built only with an icon: even empty, the symbol's text would open the icon face.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: root.icon.length > 0
            visible: active
            sourceComponent: MaterialIcon {
                name: root.icon
                size: 20
                color: root.filled ? "white" : root.accent
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.filled ? "white" : root.accent
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }

    PressArea {
        id: mouse
        anchors.fill: parent
        enabled: !root.busy
        name: root.text
        ringRadius: root.radius + 3
        onActivated: root.clicked()
    }
}
