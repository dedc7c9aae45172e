import QtQuick
import Quillnet

// One rounded card of the settings page: its rows, separated by thin dividers.
Rectangle {
    id: root
    default property alias rows: column.data

    radius: 14
    color: Colors.themeCard
    height: column.height
    clip: true

    Column {
        id: column
        width: parent.width
    }
}
