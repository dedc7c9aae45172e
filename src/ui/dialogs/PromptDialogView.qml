import QtQuick
import Quillnet

// A small question on a card: title, text and two buttons. A choice only reports back; the
// opener closes the dialog.
NotificationFrame {
    id: frame
    dimOpacity: 0.5
    entranceMs: 260
    startScale: 0.85
    enterEasing: Easing.OutBack
    cardWidth: 320

    property string title: ""
    property string message: ""
    property string confirmText: "确定"
    property string cancelText: "取消"
    property bool confirmFirst: false
    property bool dangerConfirm: false

    Rectangle {
        width: frame.cardWidth
        height: body.height
        radius: 18
        color: Colors.surfaceColor

        Column {
            id: body
            width: parent.width
            padding: 22
            spacing: 14

            Text {
                width: body.width - 2 * body.padding
                text: frame.title
                color: Colors.fontColor
                font.pixelSize: 18
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: frame.objectName + "Message"
                width: body.width - 2 * body.padding
                text: frame.message
                color: Colors.secondaryFontColor
                font.pixelSize: 14
                lineHeight: 1.25
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16
                layoutDirection: frame.confirmFirst ? Qt.LeftToRight : Qt.RightToLeft
                DialogButton {
                    objectName: frame.objectName + "Confirm"
                    width: 118
                    text: frame.confirmText
                    accent: frame.dangerConfirm ? Colors.errorColor : Colors.priColor
                    onClicked: Dialogs.answer(frame.dialogId, 1)
                }
                DialogButton {
                    objectName: frame.objectName + "Cancel"
                    width: 118
                    filled: false
                    text: frame.cancelText
                    accent: Colors.secondaryFontColor
                    onClicked: Dialogs.answer(frame.dialogId, 0)
                }
            }
        }
    }
}
