import QtQuick
import Quillnet

Item {
    objectName: "homePage"

    Text {
        anchors.centerIn: parent
        text: "Quillnet"
        color: Colors.fontColor
        font.pixelSize: 28
    }
}
