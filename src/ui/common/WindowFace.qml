import QtQuick

// The window's rounded face: one colour, or a gradient from `topColor` through `middleColor` to `bottomColor`.
// Built from a plain body and two solid rounded caps rather than from one rounded gradient or a
// path: the software renderer draws these with fills and small corner blits, repaints only what
// changed around them, and keeps no whole-window copy.
Item {
    id: face
    property color topColor
    property color middleColor: topColor
    property color bottomColor: topColor
    readonly property real r: 14

    Rectangle {
        width: parent.width
        height: 2 * face.r
        radius: face.r
        color: face.topColor
    }
    Rectangle {
        y: parent.height - height
        width: parent.width
        height: 2 * face.r
        radius: face.r
        color: face.bottomColor
    }
    Rectangle {
        y: face.r
        width: parent.width
        height: parent.height - 2 * face.r
        gradient: Gradient {
            GradientStop { position: 0.0; color: face.topColor }
            GradientStop { position: 0.5; color: face.middleColor }
            GradientStop { position: 1.0; color: face.bottomColor }
        }
    }
}
