import QtQuick
import Quillnet

// The send-code button: a small capsule outlined in the primary colour. While `busy` (the
// request under way) it shows a spinner in place of its label.
Rectangle {
    id: root
    property string label: ""
    property bool busy: false
    signal clicked()

    implicitWidth: Math.max(84, caption.implicitWidth + 28)
    implicitHeight: 36
    radius: height / 2
    color: mouse.pressed ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.12) : "transparent"
    border.width: 1
    border.color: Colors.priColor

    Spinner {
        anchors.centerIn: parent
        width: 16
        height: 16
        lineWidth: 2
        color: Colors.priColor
        visible: root.busy
        running: root.busy && AppVisibility.active
    }
    Text {
        id: caption
        objectName: root.objectName + "Label"
        anchors.centerIn: parent
        visible: !root.busy
        text: root.label
        color: Colors.priColor
        font.pixelSize: 13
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
