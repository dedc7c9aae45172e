import QtQuick
import Quillnet

// A small question on a card: title, text and the two buttons, "取消" left of the confirming
// one. A choice only reports back; the opener closes the dialog. Once answered, the buttons
// rest until the opener asks again, the chosen confirmation showing the work under way.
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
    property bool dangerConfirm: false
    property bool awaiting: Dialogs.isAwaitingAnswer(dialogId)
    property int chosen: -1

    dialogName: frame.title

    // Escape answers as "取消" does.
    function closeByKey() {
        if (frame.awaiting) frame.choose(0)
    }

    function choose(result) {
        chosen = result
        Dialogs.answer(dialogId, result)
    }

    Connections {
        target: Dialogs
        function onAwaitingAnswerChanged(id) {
            if (id === frame.dialogId) frame.awaiting = Dialogs.isAwaitingAnswer(id)
        }
    }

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
                Accessible.role: Accessible.Heading
                Accessible.name: text
                color: Colors.fontColor
                font.pixelSize: 18
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: frame.objectName + "Message"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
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
                DialogButton {
                    objectName: frame.objectName + "Cancel"
                    width: 118
                    filled: false
                    enabled: frame.awaiting
                    text: frame.cancelText
                    accent: Colors.secondaryFontColor
                    onClicked: frame.choose(0)
                }
                DialogButton {
                    objectName: frame.objectName + "Confirm"
                    width: 118
                    enabled: frame.awaiting
                    busy: !frame.awaiting && frame.chosen === 1
                    text: frame.confirmText
                    accent: frame.dangerConfirm ? Colors.errorColor : Colors.priColor
                    onClicked: frame.choose(1)
                }
            }
        }
    }
}
