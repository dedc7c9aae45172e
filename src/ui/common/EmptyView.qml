import QtQuick
import Quillnet

// What a list shows when it has nothing to list.
Column {
    objectName: "emptyView"
    spacing: 10

    ImageMark {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 160
        height: 160
        source: "qrc:/Quillnet/assets/images/network.png"
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "暂无数据"
        color: Colors.secondaryFontColor
        font.pixelSize: 14
    }
}
