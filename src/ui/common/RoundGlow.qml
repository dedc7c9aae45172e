import QtQuick

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// A soft glow around a rounded rectangle: rings that grow outwards and fade. Plain rectangles,
// so it draws the same under every backend and costs nothing while it stands still.
Item {
    id: root
    property color color: "#49BBD3"
    property real radius: 0
    property real glowRadius: 14
    property real strength: 1.0
    readonly property int rings: 7

    Repeater {
        model: root.rings
        Rectangle {
            required property int index
            readonly property real step: root.glowRadius / root.rings
            readonly property real fade: Math.pow(1 - index / root.rings, 2)
            anchors.fill: parent
            anchors.margins: -(index + 0.5) * step
            radius: root.radius + (index + 0.5) * step
            color: "transparent"
            border.width: step + 0.5
            border.color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a * 0.5 * fade * root.strength)
        }
    }
}
