import QtQuick
import Quillnet

// A short tip: title, numbered lines and one button that closes it.
NotificationFrame {
    id: frame
    objectName: "helpTip"
    dimOpacity: 0.5
    entranceMs: 260
    startScale: 0.85
    enterEasing: Easing.OutBack
    cardWidth: 320

    property string title: ""
    property string message: ""
    dialogName: frame.title

    function closeByKey() { frame.dismiss(1) }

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
                objectName: "helpTipTitle"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                width: body.width - 2 * body.padding
                text: frame.title
                color: Colors.fontColor
                font.pixelSize: 18
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
            }
            Text {
                objectName: "helpTipMessage"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                width: body.width - 2 * body.padding
                text: frame.message
                color: Colors.secondaryFontColor
                font.pixelSize: 14
                lineHeight: 1.4
                wrapMode: Text.Wrap
            }
            DialogButton {
                objectName: "helpTipConfirm"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                text: "确定"
                onClicked: frame.dismiss(1)
            }
        }
    }
}
