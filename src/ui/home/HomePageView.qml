import QtQuick
import Quillnet

// The main screen, bottom to top: background, globe picture, speeds, connect control, node
// button, title strip, account button, account menu.
Item {
    id: page
    objectName: "homePage"

    HomePage { id: home }

    HomeBackdrop {
        anchors.fill: parent
    }

    TintedImage {
        objectName: "homeBackgroundPicture"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -28
        width: parent.width
        height: width
        source: "qrc:/Quillnet/assets/images/home/home_bg.png"
        color: Colors.homeBackdropColor
        opacity: Colors.isDark ? 0.08 : 0.05
    }

    LinkView {
        objectName: "linkView"
        x: 28
        y: 66
        width: parent.width - 56
        upload: home.upSpeed
        download: home.downSpeed
    }

    ConnectionBtnView {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -14
    }

    ProxyNodeViewItem {
        node: home.node
        x: 30
        width: parent.width - 60
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        onTapped: home.openChangeProxy()
    }

    IndexPageHeader {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 64 // the account button's corner stays its own
        onCloseClicked: home.handlerClose()
    }

    Item {
        objectName: "mineButton"
        anchors.right: parent.right
        anchors.rightMargin: 18
        y: 11
        width: 28
        height: 28
        TintedImage {
            anchors.fill: parent
            source: "qrc:/Quillnet/assets/images/mine/cusInfo.png"
            color: Colors.fontColor
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            cursorShape: Qt.PointingHandCursor
            onClicked: home.buildMineWidget()
        }
    }

    // The account menu sits over this page, so pages opened from it cover it too.
    Loader {
        objectName: "mineSheetLoader"
        anchors.fill: parent
        active: MineModalDialog.open
        source: "qrc:/Quillnet/ui/account/MineModalWidgetView.qml"
    }
}
