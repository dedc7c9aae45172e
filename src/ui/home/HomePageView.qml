import QtQuick
import Quillnet

// The main screen, bottom to top: background, globe picture, title strip, account button,
// speeds, connect control, node button, account menu. While the menu is open the controls under
// it are out of the Tab chain; when it closes the account button has the focus again.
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
        // An ornament: it comes after the home page's first frame, fading in.
        opacity: AppVisibility.homeDrawn ? (Colors.isDark ? 0.08 : 0.05) : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }

    // The title strip and the account button come first in the Tab chain, as on the screen.
    IndexPageHeader {
        enabled: !MineModalDialog.open
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 64 // the account button's corner stays its own
        onCloseClicked: home.handlerClose()
    }

    Item {
        id: mineButton
        objectName: "mineButton"
        // The account and the nodes need the session start-up is still signing in to.
        enabled: !MineModalDialog.open && StartupGate.open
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
        PressArea {
            id: mineArea
            anchors.fill: parent
            anchors.margins: -6
            name: "账户"
            ringOutset: -2
            onActivated: home.buildMineWidget()
        }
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
        enabled: !MineModalDialog.open
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -14
    }

    ProxyNodeViewItem {
        enabled: !MineModalDialog.open && StartupGate.open
        node: home.node
        x: 30
        width: parent.width - 60
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        onTapped: home.openChangeProxy()
    }

    // When the account menu closes over the bare home page, its button has the focus again.
    // (Later, once the controls under the menu take input again.)
    function focusAccount() {
        if (!MineModalDialog.open && Navigator.pages.length === 0) mineArea.forceActiveFocus()
    }
    Connections {
        target: MineModalDialog
        function onOpenChanged() {
            if (!MineModalDialog.open) Qt.callLater(page.focusAccount) // qmllint disable type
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
