import QtQuick
import QtQuick.Shapes

// A soft round glow: a disc that fades from `color` at its centre to nothing at its edge.
// Drawn once as geometry; animate it with transforms and opacity only.
Shape {
    id: root
    property color color: "#49BBD3"
    property real strength: 1.0

    ShapePath {
        strokeWidth: -1
        fillGradient: RadialGradient {
            centerX: root.width / 2; centerY: root.height / 2
            centerRadius: root.width / 2
            focalX: centerX; focalY: centerY
            GradientStop { position: 0.0; color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.55 * root.strength) }
            GradientStop { position: 0.45; color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.22 * root.strength) }
            GradientStop { position: 1.0; color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0) }
        }
        startX: 0; startY: root.height / 2
        PathArc { x: root.width; y: root.height / 2; radiusX: root.width / 2; radiusY: root.height / 2 }
        PathArc { x: 0; y: root.height / 2; radiusX: root.width / 2; radiusY: root.height / 2 }
    }
}
