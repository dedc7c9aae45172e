import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// Rings flowing out of the connect button: four discs that grow from the centre and fade as
// they grow, evenly staggered over one 1400 ms cycle, repeating.
Item {
    id: root
    property color color: Colors.priColor
    property bool running: true
    // One 1400 ms cycle on the picture clock; held still (and not even read) while not running.
    readonly property real phase: running && visible ? (AppVisibility.pictureClock % 1400) / 1400 : 0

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
