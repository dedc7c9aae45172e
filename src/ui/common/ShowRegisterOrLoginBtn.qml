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
    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -8
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
