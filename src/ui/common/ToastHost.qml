import QtQuick
import Quillnet

// Shows each toast for two seconds, centred; a new toast replaces the one showing. The text is
// plain, whatever it holds: a server's error page shows as the characters it sent. Each toast is
// an alert for screen readers, read out as it appears, a replacing one too.
Item {
    id: host
    objectName: "toastHost"

    property string text: ""
    property int kind: Overlay.Plain

    Connections {
        target: Overlay
        function onToastRequested(text, kind) {
            // Hidden for a moment first: a bridge presents an alert when it appears, so a toast
            // that replaces another must appear anew.
            host.text = ""
            host.kind = kind
            host.text = text
            hideTimer.restart()
            A11y.announce(toast)
        }
    }

    Timer {
        id: hideTimer
        interval: Overlay.toastDurationMs()
        onTriggered: host.text = ""
    }

    Rectangle {
        id: toast
        objectName: "toast"
        anchors.centerIn: parent
        visible: host.text.length > 0
        width: Math.min(label.implicitWidth + 40, host.width - 60)
        height: label.implicitHeight + 24
        radius: 10
        Accessible.role: Accessible.AlertMessage
        Accessible.name: host.text
        color: host.kind === Overlay.Error ? "#E6B3261E"
             : host.kind === Overlay.Success ? "#E62E7D32"
             : host.kind === Overlay.Info ? "#E61F5F99" : "#E6151A26"

        Text {
            id: label
            objectName: "toastText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 100)
            text: host.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
