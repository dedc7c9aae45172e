import QtQuick
import Quillnet

// A plain text button.
Text {
    id: root
    property string label: ""
    signal clicked()

    text: label
    color: Colors.priColor
    font.pixelSize: 14
    opacity: mouse.pressed ? 0.6 : 1.0
    PressArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -8
        name: root.label
        ringOutset: -4
        onActivated: root.clicked()
    }
}
