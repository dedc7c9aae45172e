import QtQuick
import Quillnet

// Stands in for a screen that is not built yet, so every button leads somewhere and back.
Rectangle {
    objectName: "placeholderPage"
    color: Colors.bgColor

    MaterialIcon {
        id: sign
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -30
        name: "construction"
        size: 56
        color: Colors.secondaryFontColor
    }

    Text {
        anchors.top: sign.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        text: "此页面即将推出"
        color: Colors.secondaryFontColor
        font.pixelSize: 15
    }

    MaterialIcon {
        objectName: "placeholderBack"
        x: 16; y: 16
        name: "arrow_back"
        size: 26
        color: Colors.fontColor
        MouseArea {
            anchors.fill: parent
            anchors.margins: -8
            cursorShape: Qt.PointingHandCursor
            onClicked: Navigator.pop()
        }
    }
}
