import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// One rounded card of the account menu: entry rows separated by thin dividers.
Rectangle {
    id: root
    property var entries: []
    signal chosen(string key)

    radius: 14
    color: Colors.themeCard
    height: column.height

    Column {
        id: column
        width: parent.width
        Repeater {
            model: root.entries
            Column {
                required property var modelData
                required property int index
                width: column.width
                Rectangle {
                    visible: index > 0
                    x: 58
                    width: parent.width - 72
                    height: 1
                    color: Colors.dividerColor
                }
                CellNew {
                    objectName: "mineEntry_" + modelData.key
                    width: parent.width
                    card: false
                    title: modelData.title
                    icon: modelData.icon ? "qrc:/Quillnet/assets/images/" + modelData.icon : ""
                    symbol: modelData.symbol || ""
                    onClicked: root.chosen(modelData.key)
                }
            }
        }
    }
}
