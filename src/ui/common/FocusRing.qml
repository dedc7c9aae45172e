import QtQuick
import Quillnet

// The ring round the control that has the keyboard focus: shown only while the keyboard is in
// use (A11y.keyboardActive), in both themes' focus colour with a thin halo inside it so that it
// stands out against a control of a similar colour. It takes no input.
Rectangle {
    id: ring
    property bool shown: false
    // How far the ring stands out from its parent; negative draws inside (rows in clipped cards).
    property real outset: 3

    anchors.fill: parent
    anchors.margins: -outset
    visible: shown && A11y.keyboardActive
    color: "transparent"
    radius: 8
    border.width: 2
    border.color: Colors.focusRing

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: Colors.focusRingHalo
    }
}
