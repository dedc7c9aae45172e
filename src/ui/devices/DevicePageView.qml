import QtQuick
import QtQuick.Controls
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The signed-in devices: a spinner until the first answer, then a list that reloads when pulled
// down, with the empty view behind it while it has no rows (so an empty or failed answer can be
// pulled again). F5 loads it again too, for the keyboard. A device's name comes from the
// server: what a screen reader says of it is bounded as the screen elides it.
Rectangle {
    id: root
    objectName: "devicePage"
    color: Colors.themePageBackground
    radius: 14

    DevicePage { id: page }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5) {
            page.refresh()
            event.accepted = true
        }
    }

    TopBar {
        id: bar
        width: parent.width
        title: "登录设备"
    }

    CircularProgressIndicator {
        objectName: "deviceSpinner"
        anchors.centerIn: parent
        visible: !page.loaded
    }

    EmptyView {
        anchors.centerIn: parent
        visible: page.loaded && page.rows.length === 0
    }

    // Shown above the rows while the list is pulled down; it sits outside the list, since a
    // header whose height followed the pull would move the very position it reads.
    MaterialIcon {
        objectName: "devicePullIndicator"
        readonly property real pulled: list.originY - list.contentY
        anchors.horizontalCenter: list.horizontalCenter
        y: list.y + Math.min(pulled, 60) / 2 - height / 2
        visible: list.visible && pulled > 10
        name: "refresh"
        size: 20
        color: Colors.secondaryFontColor
        rotation: pulled * 4
    }

    ListView {
        id: list
        objectName: "deviceList"
        anchors.top: bar.bottom
        anchors.topMargin: 6
        anchors.bottom: parent.bottom
        x: 18
        width: parent.width - 36
        visible: page.loaded
        clip: true
        spacing: 12
        model: page.rows
        // Every row is made at once and in order (an account has few devices): the Tab chain
        // follows the order the rows are made in.
        cacheBuffer: 100000
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick // an empty list can be pulled too
        // Pulled down past the top far enough: load again.
        onDragEnded: if (contentY < originY - 60) page.refresh()

        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            objectName: "deviceRow_" + index
            width: ListView.view.width
            height: 72
            radius: 14
            color: Colors.themeCard

            Column {
                x: 16
                // Clear of "本机" and "退出" on the right, however long the platform's name.
                width: parent.width - x - 96
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: "devicePlatform_" + row.index
                    Accessible.role: Accessible.StaticText
                    Accessible.name: A11y.spoken(row.modelData.platform) + "，" + row.modelData.loginTime
                                     + (row.modelData.own ? "，本机" : "")
                    width: parent.width
                    text: row.modelData.platform
                    color: Colors.fontColor
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "deviceTime_" + row.index
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.modelData.loginTime
                    color: Colors.secondaryFontColor
                    font.pixelSize: 12
                }
            }
            Text {
                objectName: "deviceOwn_" + row.index
                visible: row.modelData.own
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                text: "本机"
                color: Colors.priColor
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Rectangle {
                objectName: "deviceLogout_" + row.index
                visible: !row.modelData.own
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                height: 30
                radius: 15
                color: logoutMouse.pressed ? Qt.rgba(Colors.errorColor.r, Colors.errorColor.g, Colors.errorColor.b, 0.12) : "transparent"
                border.width: 1
                border.color: Colors.errorColor
                Text {
                    anchors.centerIn: parent
                    text: "退出"
                    color: Colors.errorColor
                    font.pixelSize: 13
                }
                PressArea {
                    id: logoutMouse
                    anchors.fill: parent
                    name: "退出 " + A11y.spoken(row.modelData.platform)
                    ringRadius: 18
                    onActivated: page.handlerLogoutDevice(row.modelData.id)
                }
            }
        }
    }
}
