import QtQuick
import Quillnet

// The main button of a form: a full-width capsule filled with the primary colour.
Rectangle {
    id: root
    property string label: ""
    signal clicked()

    implicitHeight: 50
    radius: height / 2
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: mouse.pressed ? Qt.darker(Colors.priColor, 1.15) : Colors.priColor }
        GradientStop { position: 1; color: mouse.pressed ? Qt.darker(Colors.secondaryColor, 1.15) : Qt.lighter(Colors.priColor, 1.12) }
    }

    Text {
        anchors.centerIn: parent
        text: root.label
        color: "white"
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
