import QtQuick
import QtQuick.Controls
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The theme row: a palette button that opens the menu of the three modes next to it.
ListTile {
    id: root
    property var entries: []
    signal chosen(int mode)

    title: "主题模式"
    subtitle: "选择应用主题"
    symbol: "contrast"

    Rectangle {
        objectName: "themeButton"
        width: 36
        height: 36
        radius: 10
        color: paletteMouse.containsMouse ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.14) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: "palette"
            size: 22
            color: Colors.priColor
        }
        PressArea {
            id: paletteMouse
            objectName: "themeButtonPress"
            anchors.fill: parent
            hoverEnabled: true
            name: root.title
            description: root.subtitle
            ringRadius: 13
            onActivated: menu.open()
        }

        // A menu for assistive tools and the keyboard alike: it takes the focus when it opens,
        // the arrow keys move through the modes, Enter or Space chooses one, Escape closes it
        // and the palette button has the focus again.
        Menu {
            id: menu
            objectName: "themeMenu"
            x: parent.width - width
            y: parent.height + 4
            width: 168
            padding: 6
            modal: false
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: paletteMouse.forceActiveFocus()

            enter: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
                NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: 120; easing.type: Easing.OutCubic }
            }
            exit: Transition {
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
            }

            background: Rectangle {
                radius: 12
                color: Colors.surfaceColor
                border.width: 1
                border.color: Colors.borderColor
            }

            Instantiator {
                model: root.entries
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
                MenuItem {
                    id: entry
                    required property var modelData
                    readonly property color tone: modelData.highlighted ? Colors.themePrimary : Colors.fontColor
                    objectName: "themeEntry_" + modelData.mode
                    text: modelData.title
                    width: 156
                    height: 40
                    padding: 0
                    Accessible.name: modelData.highlighted ? modelData.title + "，已选择" : modelData.title
                    // What a click does: the menu closes and the mode is chosen.
                    function choose() {
                        menu.close()
                        root.chosen(entry.modelData.mode)
                    }
                    Accessible.onPressAction: entry.choose()
                    Keys.onReturnPressed: entry.choose()
                    Keys.onEnterPressed: entry.choose()
                    onTriggered: root.chosen(entry.modelData.mode)

                    background: Rectangle {
                        radius: 8
                        color: entry.hovered || entry.highlighted ? Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.10) : "transparent"
                        FocusRing {
                            shown: entry.highlighted
                            outset: -1
                        }
                    }
                    contentItem: Row {
                        leftPadding: 10
                        spacing: 10
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.modelData.icon
                            size: 20
                            color: entry.tone
                        }
                        Text {
                            objectName: "themeEntryTitle_" + entry.modelData.mode
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.title
                            color: entry.tone
                            font.pixelSize: 14
                            font.weight: entry.modelData.highlighted ? Font.DemiBold : Font.Normal
                        }
                    }
                }
            }
        }
    }
}
