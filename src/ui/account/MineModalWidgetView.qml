import QtQuick
import Quillnet

// The account menu: a sheet of 90 % of the window's height that slides up over the home page.
// A tap outside it, its handle, Escape, or an entry that leaves the menu, plays the entrance
// backwards and closes. It takes the keyboard focus when it opens.
Item {
    id: root
    objectName: "mineSheet"
    anchors.fill: parent

    MineModalWidget { id: menu }
    HeaderView { id: session }

    property real shown: 0
    readonly property bool darkSheet: Colors.isDark

    function dismiss() {
        enter.stop()
        exit.start()
    }

    Connections {
        target: MineModalDialog
        function onDismissRequested() { root.dismiss() }
    }

    Accessible.role: Accessible.Dialog
    Accessible.name: "账户"
    Keys.onEscapePressed: root.dismiss()
    Component.onCompleted: A11y.focusFirst(sheet)

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "black"
        opacity: 0.45 * root.shown
    }
    MouseArea {
        objectName: "mineSheetOutside"
        // A pointer's shortcut to the handle's "关闭", which the keyboard reaches.
        property bool duplicatesControl: true
        anchors.fill: parent
        onClicked: root.dismiss()
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: sheet
        objectName: "mineSheetBody"
        width: parent.width
        height: parent.height * 0.9
        y: parent.height - height * shownSlide
        readonly property real shownSlide: 1 - Math.pow(1 - root.shown, 3)
        opacity: root.shownFade
        radius: 22
        color: root.darkSheet ? "#101624" : Colors.bgColor
        // Only the upper corners are round: the lower ones sit on the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
            radius: 14
        }
        MouseArea { anchors.fill: parent } // taps on the sheet stay on the sheet

        Rectangle {
            id: handle
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 40
            height: 5
            radius: 2.5
            color: Colors.secondaryFontColor
            opacity: 0.5
        }
        PressArea {
            objectName: "mineSheetHandle"
            anchors.centerIn: handle
            width: 72
            height: 22
            name: "关闭"
            ringOutset: -2
            onActivated: root.dismiss()
        }

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 26
            contentHeight: sections.height + 30
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: sections
                x: 18
                width: parent.width - 36
                spacing: 14

                HeaderViewItem {
                    width: parent.width
                    header: session
                }

                MenuSection {
                    width: parent.width
                    entries: [{ key: "customer", title: "联系客服", icon: "mine/customer.png" }]
                    onChosen: (key) => menu.openEntry(key)
                }
                MenuSection {
                    width: parent.width
                    entries: [{ key: "bind", title: "绑定邮箱", icon: "mine/email.png" }]
                    onChosen: (key) => menu.openEntry(key)
                }
                MenuSection {
                    width: parent.width
                    entries: [{ key: "setting", title: "高级设定", icon: "mine/setting.png" },
                              { key: "help", title: "使用帮助", symbol: "help_outline" },
                              { key: "share", title: "分享应用", icon: "mine/share.png" }]
                    onChosen: (key) => menu.openEntry(key)
                }
                MenuSection {
                    width: parent.width
                    entries: [{ key: "about", title: "关于我们", icon: "mine/about.png" }]
                    onChosen: (key) => menu.openEntry(key)
                }
                Rectangle {
                    objectName: "deleteAccountEntry"
                    visible: session.emailSession
                    width: parent.width
                    height: 54
                    radius: 14
                    color: deleteMouse.pressed ? Qt.rgba(1, 0.3, 0.3, 0.12) : Colors.themeCard
                    Text {
                        anchors.centerIn: parent
                        text: "注销账号"
                        color: Colors.errorColor
                        font.pixelSize: 15
                    }
                    PressArea {
                        id: deleteMouse
                        anchors.fill: parent
                        name: "注销账号"
                        ringRadius: 16
                        onActivated: menu.handlerDeleteAccount()
                    }
                }
            }
        }
    }

    property real shownFade: 0
    ParallelAnimation {
        id: enter
        running: true
        NumberAnimation { target: root; property: "shown"; from: 0; to: 1; duration: 400 }
        NumberAnimation { target: root; property: "shownFade"; from: 0; to: 1; duration: 400; easing.type: Easing.InOutQuad }
    }
    SequentialAnimation {
        id: exit
        ParallelAnimation {
            NumberAnimation { target: root; property: "shown"; to: 0; duration: 400 }
            NumberAnimation { target: root; property: "shownFade"; to: 0; duration: 400; easing.type: Easing.InOutQuad }
        }
        ScriptAction { script: MineModalDialog.close() }
    }
}
