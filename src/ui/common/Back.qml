import QtQuick
import Quillnet

// A back arrow for the top left corner of a page; closes the page (Escape does the same).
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
    PressArea {
        id: mouse
        anchors.fill: parent
        name: "返回"
        onActivated: root.clicked()
    }
    onClicked: Navigator.pop()
}
