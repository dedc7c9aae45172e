import QtQuick
import Quillnet

// A circular progress spinner: a three-quarter ring turning on the render thread.
Item {
    id: root
    property color color: "#4384C5"
    property real lineWidth: 5
    property bool running: true

    ArcMark {
        anchors.fill: parent
        color: root.color
        lineWidth: root.lineWidth
        RotationAnimator on rotation {
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
