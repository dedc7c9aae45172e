import QtQuick
import Quillnet

// The new-version notice: cancel, or go to the download page.
NotificationFrame {
    id: frame
    objectName: "newVersionDialog"
    dimOpacity: 0.5
    entranceMs: 180
    startScale: 0.92
    enterEasing: Easing.OutCubic
    exitEasing: Easing.InCubic
    cardWidth: Math.min(400, parent ? parent.width - 48 : 400)

    dialogName: "新版本可用"

    function closeByKey() { logic.handlerCancel() }

    HasNewVersionDialog {
        id: logic
        dialogId: frame.dialogId
    }

    Rectangle {
        width: frame.cardWidth
        height: body.height
        radius: 18
        color: Colors.surfaceColor
        border.width: 1
        border.color: Colors.borderColor

        Column {
            id: body
            width: parent.width
            padding: 24
            spacing: 14

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 60; height: 60; radius: 16
                color: Colors.priColor
                MaterialIcon { anchors.centerIn: parent; name: "system_update"; size: 30; color: "white" }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "新版本可用"
                color: Colors.fontColor
                font.pixelSize: 19
                font.weight: Font.Bold
            }
            Text {
                width: body.width - 2 * body.padding
                text: "发现新版本有更好的体验，是否前往更新？"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Colors.secondaryFontColor
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Row {
                spacing: 12
                DialogButton {
                    objectName: "newVersionCancel"
                    width: (body.width - 2 * body.padding - 12) / 2
                    text: "取消"
                    filled: false
                    onClicked: logic.handlerCancel()
                }
                DialogButton {
                    objectName: "newVersionUpdate"
                    width: (body.width - 2 * body.padding - 12) / 2
                    text: "立即更新"
                    onClicked: logic.handlerUpdate()
                }
            }
        }
    }
}
