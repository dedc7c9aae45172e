import QtQuick
import Quillnet

// The main button of a form: a full-width capsule filled with the primary colour. While `busy`
// (its action under way) it shows a spinner in place of its label.
Rectangle {
    id: root
    property string label: ""
    property bool busy: false
    signal clicked()

    implicitHeight: 50
    radius: height / 2
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: mouse.pressed ? Qt.darker(Colors.priColor, 1.15) : Colors.priColor }
        GradientStop { position: 1; color: mouse.pressed ? Qt.darker(Colors.secondaryColor, 1.15) : Qt.lighter(Colors.priColor, 1.12) }
    }

    Spinner {
        anchors.centerIn: parent
        width: 22
        height: 22
        lineWidth: 2.5
        color: "white"
        visible: root.busy
        running: root.busy && AppVisibility.active
    }
    Text {
        anchors.centerIn: parent
        visible: !root.busy
        text: root.label
        color: "white"
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    PressArea {
        id: mouse
        anchors.fill: parent
        enabled: !root.busy
        name: root.label
        ringRadius: root.radius + 3
        onActivated: root.clicked()
    }
}
