import QtQuick
import QtQuick.Controls
import Quillnet

// The core's output: an app bar with its three actions, then a card with the lines in a small
// monospaced, selectable font. After each batch the list glides to its end while following it.
// From the keyboard the list is one stop of the Tab chain whose lines the arrow keys walk
// through; each line is a list item for screen readers, and the copied notice is an alert.
Rectangle {
    id: root
    objectName: "logPage"
    color: Colors.themePageBackground
    radius: 14

    LogPage {
        id: page
        // The linter cannot tell that Qt.callLater is a method.
        onScrollToBottomRequested: Qt.callLater(root.scrollToBottom) // qmllint disable type
    }

    function scrollToBottom() {
        if (!root.visible) return
        // Where the end is once the list has laid out its last rows; the glide starts from here.
        const from = list.contentY
        list.positionViewAtEnd()
        const to = list.contentY
        list.contentY = from
        glide.to = to
        glide.restart()
    }

    component Action: Rectangle {
        id: action
        property string icon
        property string tip
        property string label
        property bool highlighted: false
        signal clicked()
        width: 36
        height: 36
        radius: 10
        color: mouse.containsMouse ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.12) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: action.icon
            size: 22
            color: action.highlighted ? Colors.themePrimary : Colors.themeAppBarForeground
        }
        PressArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            name: action.label
            ringRadius: action.radius + 3
            onActivated: action.clicked()
        }
        ToolTip.visible: mouse.containsMouse
        ToolTip.delay: 500
        ToolTip.text: action.tip
    }

    Item {
        id: bar
        width: parent.width
        height: 56

        Back {
            objectName: "logBack"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            text: "日志"
            Accessible.role: Accessible.Heading
            Accessible.name: text
            color: Colors.themeAppBarForeground
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Action {
                objectName: "logAutoScroll"
                tip: "Auto Scroll"
                label: page.autoScroll ? "自动滚动，已开启" : "自动滚动，已关闭"
                icon: page.autoScroll ? "vertical_align_bottom" : "vertical_align_center"
                highlighted: page.autoScroll
                onClicked: page.handlerAutoScroll()
            }
            Action {
                objectName: "logClear"
                tip: "Clear Logs"
                label: "清空日志"
                icon: "delete"
                onClicked: page.handlerClear()
            }
            Action {
                objectName: "logCopy"
                tip: "Copy Logs"
                label: "复制日志"
                icon: "content_copy"
                onClicked: page.handlerCopy()
            }
        }
    }

    Rectangle {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 14
        anchors.topMargin: 4
        radius: 12
        color: Colors.themeCard

        ListView {
            id: list
            objectName: "logList"
            anchors.fill: parent
            anchors.margins: 10
            clip: true
            spacing: 4
            model: page.lines
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: true
            // The arrow keys start from the first line in sight, not from wherever the list
            // last had its current line.
            onActiveFocusChanged: if (list.activeFocus && list.count > 0) list.currentIndex = Math.max(0, list.indexAt(list.width / 2, list.contentY + 1))
            Accessible.role: Accessible.List
            Accessible.name: "日志"
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 6 }

            NumberAnimation {
                id: glide
                objectName: "logGlide"
                target: list
                property: "contentY"
                duration: 200
                easing.type: Easing.OutCubic
                // The end was reckoned with the heights of rows not yet laid out; rows laid out
                // on the way (a long entry wraps to many lines) move it, so the glide ends there.
                onFinished: if (page.autoScroll) list.positionViewAtEnd()
            }

            delegate: TextEdit {
                required property string display
                required property int index
                objectName: "logEntry_" + index
                width: ListView.view.width - 8
                Accessible.role: Accessible.ListItem
                Accessible.name: display
                Accessible.selected: ListView.isCurrentItem
                text: display
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                color: Colors.fontColor
                selectionColor: Colors.themePrimary
                font.family: "Courier"
                font.pixelSize: 11
            }
        }

        FocusRing {
            shown: list.activeFocus
            radius: 14
        }
    }

    // "Copied": a notice that drops in at the top of the window and leaves after its time.
    Rectangle {
        id: copiedNotice
        objectName: "logNotice"
        x: 14
        width: parent.width - 28
        height: notice.height + 20
        radius: 12
        y: page.noticeShown ? 12 : -height - 12
        visible: page.noticeShown || y > -height - 12
        color: Colors.noticeCardColor
        border.width: 1
        border.color: Colors.successColor
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: "Success, Logs copied to clipboard"
        onVisibleChanged: if (copiedNotice.visible) A11y.announce(copiedNotice)

        Row {
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 24
                color: Colors.successColor
            }
            Column {
                id: notice
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    text: "Success"
                    color: Colors.fontColor
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    text: "Logs copied to clipboard"
                    color: Colors.secondaryFontColor
                    font.pixelSize: 13
                }
            }
        }
    }
}
