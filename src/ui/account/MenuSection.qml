import QtQuick
import Quillnet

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
