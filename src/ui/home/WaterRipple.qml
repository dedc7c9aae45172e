import QtQuick
import Quillnet

// Rings flowing out of the connect button: four discs that grow from the centre and fade as
// they grow, evenly staggered over one 1400 ms cycle, repeating.
Item {
    id: root
    property color color: Colors.priColor
    property bool running: true
    property real phase: 0

    NumberAnimation on phase {
        from: 0; to: 1
        duration: 1400
        loops: Animation.Infinite
        running: root.running && root.visible
    }

    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property real t: (root.phase + index / 4) % 1
            anchors.centerIn: parent
            width: root.width
            height: root.height
            radius: width / 2
            color: root.color
            scale: 0.5 + 0.5 * t
            opacity: 0.42 * (1 - t)
        }
    }
}
