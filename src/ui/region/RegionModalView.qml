import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The region picker over the dimmed window. The card slides up from one full height below its
// place while it fades in; its rows then rise and fade in one after another. Only the close
// button, Escape or a choice closes it: taps on the dimmed background do nothing. The arrow
// keys move through the regions.
Item {
    id: root
    objectName: "regionModal"
    anchors.fill: parent

    property int dialogId: 0
    property string regionCode: "CN"
    property real shown: 0
    property bool closing: false

    RegionModalContent {
        id: picker
        dialogId: root.dialogId
        selectedCode: root.regionCode
        onCloseRequested: root.dismiss()
    }

    Accessible.role: Accessible.Dialog
    Accessible.name: "选择地区"

    function closeByKey() { root.dismiss() }

    function dismiss() {
        if (closing) return
        closing = true
        enter.stop()
        exit.start()
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "black"
        opacity: 0.55 * root.shown
    }
    MouseArea {
        objectName: "regionModalBackground"
        anchors.fill: parent
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "regionModalCard"
        width: Math.min(parent.width - 48, 360)
        height: body.height
        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - height) / 2 + (1 - root.shown) * height
        opacity: root.shown
        enabled: !root.closing
        radius: 22
        color: Colors.sheetColor
        border.width: 1
        border.color: Colors.sheetBorderColor

        Column {
            id: body
            width: parent.width
            topPadding: 20
            bottomPadding: 20
            spacing: 18

            Item {
                x: 20
                width: parent.width - 40
                height: 48
                Rectangle {
                    id: badge
                    width: 48
                    height: 48
                    radius: 24
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(Colors.priColor, 1.2) }
                        GradientStop { position: 1; color: Colors.themePrimary }
                    }
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "public"
                        size: 26
                        color: "white"
                    }
                }
                Column {
                    anchors.left: badge.right
                    anchors.leftMargin: 14
                    anchors.right: close.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "regionModalTitle"
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        text: "选择地区"
                        color: Colors.fontColor
                        font.pixelSize: 18
                        font.weight: Font.Bold
                    }
                    Text {
                        text: "选择最适合的服务器地区"
                        color: Colors.secondaryFontColor
                        font.pixelSize: 13
                    }
                }
                Rectangle {
                    id: close
                    objectName: "regionModalClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    radius: 17
                    color: closeMouse.containsMouse ? Qt.rgba(Colors.fontColor.r, Colors.fontColor.g, Colors.fontColor.b, 0.12)
                                                    : Qt.rgba(Colors.fontColor.r, Colors.fontColor.g, Colors.fontColor.b, 0.06)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 20
                        color: Colors.secondaryFontColor
                    }
                    PressArea {
                        id: closeMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        name: "关闭"
                        ringRadius: width / 2 + 3
                        onActivated: root.dismiss()
                    }
                }
            }

            Column {
                id: list
                x: 16
                width: parent.width - 32
                spacing: 10
                opacity: root.listIn

                Repeater {
                    model: picker.rows
                    Rectangle {
                        id: row
                        required property var modelData
                        required property int index
                        readonly property bool selected: picker.selectedCode === row.modelData.code
                        readonly property bool hovered: picker.hoveredCode === row.modelData.code
                        // This row's share of the staggered entrance, 0 to 1.
                        readonly property real rise: Math.max(0, Math.min(1, root.rowsIn * 2 - row.index * 0.6))
                        objectName: "regionRow_" + row.modelData.code
                        width: list.width
                        height: 68
                        radius: 16
                        opacity: rise
                        transform: Translate { y: (1 - row.rise) * 22 }
                        color: row.selected ? Colors.regionSelectedColor
                             : row.hovered ? Qt.rgba(Colors.fontColor.r, Colors.fontColor.g, Colors.fontColor.b, 0.07)
                             : "transparent"
                        border.width: 1
                        border.color: row.selected ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.7)
                                    : Qt.rgba(Colors.fontColor.r, Colors.fontColor.g, Colors.fontColor.b, row.hovered ? 0.18 : 0.08)
                        Behavior on color { ColorAnimation { duration: 150 } }

                        Rectangle {
                            id: icon
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40
                            radius: 12
                            color: row.selected ? Colors.priColor : Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.14)
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: row.modelData.icon
                                size: 22
                                color: row.selected ? "white" : Colors.priColor
                            }
                        }
                        Column {
                            anchors.left: icon.right
                            anchors.leftMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                objectName: "regionRowName_" + row.modelData.code
                                text: row.modelData.displayName
                                color: Colors.fontColor
                                font.pixelSize: 16
                                font.weight: row.selected ? Font.Bold : Font.Normal
                            }
                            Text {
                                text: "最快的服务器"
                                color: Colors.secondaryFontColor
                                font.pixelSize: 12
                            }
                        }
                        Rectangle {
                            objectName: "regionCheck_" + row.modelData.code
                            visible: row.selected
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 26
                            height: 26
                            radius: 13
                            color: Colors.priColor
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: "check"
                                size: 18
                                color: "white"
                            }
                        }
                        PressArea {
                            id: rowMouse
                            objectName: "regionPress_" + row.modelData.code
                            anchors.fill: parent
                            hoverEnabled: true
                            role: Accessible.ListItem
                            name: row.modelData.displayName + "，最快的服务器" + (row.selected ? "，已选择" : "")
                            selected: row.selected
                            arrowGroup: "regions"
                            ringRadius: row.radius + 3
                            onContainsMouseChanged: {
                                if (rowMouse.containsMouse) picker.hoveredCode = row.modelData.code
                                else if (picker.hoveredCode === row.modelData.code) picker.hoveredCode = ""
                            }
                            onActivated: picker.handlerSelect(row.modelData.code)
                        }
                    }
                }
            }
        }
    }

    // Entrance, all at once: the card (shown), its list (listIn) and the rows one after another
    // (rowsIn).
    property real listIn: 0
    property real rowsIn: 0
    ParallelAnimation {
        id: enter
        running: true
        NumberAnimation { target: root; property: "shown"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { target: root; property: "listIn"; from: 0; to: 1; duration: 400 }
        NumberAnimation { target: root; property: "rowsIn"; from: 0; to: 1; duration: 700; easing.type: Easing.OutCubic }
    }
    SequentialAnimation {
        id: exit
        NumberAnimation { target: root; property: "shown"; to: 0; duration: 220; easing.type: Easing.InCubic }
        ScriptAction { script: Dialogs.close(root.dialogId, 0) }
    }
}
