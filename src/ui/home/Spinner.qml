import QtQuick
import QtQuick.Shapes

// A circular progress spinner: a three-quarter arc turning on the render thread.
Item {
    id: root
    property color color: "#4384C5"
    property real lineWidth: 5
    property bool running: true

    Shape {
        id: arc
        anchors.fill: parent
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2; centerY: root.height / 2
                radiusX: root.width / 2 - root.lineWidth; radiusY: radiusX
                startAngle: -90; sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0; to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
