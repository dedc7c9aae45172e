import QtQuick
import Quillnet

// The frame of the account pages: the decorative background, a centred column of limited
// width that scrolls when the window is short, and the back button. The column fades in and
// slides up over 1.5 s when the page opens.
Item {
    id: root
    default property alias content: column.data
    property alias spacing: column.spacing
    property alias backName: back.objectName

    LoginBackdrop {
        anchors.fill: parent
    }

    // First in the Tab chain, as it is first on the screen; drawn above the scrolling column.
    Back {
        id: back
        x: 12
        y: 12
        z: 1
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, column.height + 40)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(scroller.width - 56, 380)
            x: (scroller.width - width) / 2
            y: Math.max(64, (scroller.height - height) / 2 - 16) + (1 - root.entrance) * 60
            opacity: root.entrance
            spacing: 16
        }
    }

    property real entrance
    NumberAnimation on entrance { from: 0; to: 1; duration: 1500; easing.type: Easing.OutCubic }
}
