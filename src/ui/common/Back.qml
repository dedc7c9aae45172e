import QtQuick
import Quillnet

// A back arrow for the top left corner of a page; closes the page.
Item {
    id: root
    signal clicked()
    width: 40
    height: 40

    MaterialIcon {
        anchors.centerIn: parent
        name: "arrow_back_ios"
        size: 22
        color: Colors.fontColor
        opacity: mouse.pressed ? 0.6 : 1.0
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    onClicked: Navigator.pop()
}
