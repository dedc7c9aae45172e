import QtQuick
import Quillnet

// The maintenance notice, in the palette's colours.
NotificationFrame {
    id: frame
    objectName: "maintenanceDialog"
    dimOpacity: 0.5
    entranceMs: 180
    startScale: 0.92
    enterEasing: Easing.OutCubic
    exitEasing: Easing.InCubic
    cardWidth: 340

    property string message: ""
    dialogName: "系统维护"

    function closeByKey() { frame.dismiss(0) }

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
                width: 60; height: 60; radius: 30
                color: Colors.warningColor
                MaterialIcon { anchors.centerIn: parent; name: "build"; size: 30; color: "white" }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "系统维护"
                color: Colors.fontColor
                font.pixelSize: 19
                font.weight: Font.Bold
            }
            Text {
                objectName: "maintenanceMessage"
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
            DialogButton {
                objectName: "maintenanceOk"
                width: body.width - 2 * body.padding
                text: "我知道了"
                onClicked: frame.dismiss(0)
            }
        }
    }
}
