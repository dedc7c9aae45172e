import QtQuick
import Quillnet

// "Automatic over every region": an icon tile (a ring pulses out of it while selected), the
// title with its AI tag, a subtitle that says whether it is in use, and a check mark.
Rectangle {
    id: root
    objectName: "autoConnectItem"
    property bool selected: false
    signal tapped()

    implicitHeight: 84
    radius: 18
    color: Colors.nodeCardColor
    border.width: selected ? 1.5 : 1
    border.color: selected ? Colors.priColor : Colors.nodeCardBorderColor

    // A soft wash of the primary colour over the selected card.
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        visible: root.selected
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Colors.autoSelectedGlowColor }
            GradientStop { position: 1.0; color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.0) }
        }
    }

    Item {
        id: tile
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 52

        Rectangle {
            id: ring
            objectName: "autoRing"
            anchors.centerIn: parent
            width: parent.width
            height: width
            radius: 16
            color: "transparent"
            border.width: 2
            border.color: Colors.priColor
            opacity: 0
            visible: root.selected

            SequentialAnimation {
                id: pulse
                objectName: "autoRingAnimation"
                loops: Animation.Infinite
                running: root.selected && AppVisibility.active
                onRunningChanged: if (!running) { ring.scale = 1; ring.opacity = 0 }
                ParallelAnimation {
                    NumberAnimation { target: ring; property: "scale"; from: 0.55; to: 1.45; duration: 2000; easing.type: Easing.OutCubic }
                    NumberAnimation { target: ring; property: "opacity"; from: 0.9; to: 0; duration: 2000; easing.type: Easing.OutCubic }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(Colors.priColor, 1.18) }
                GradientStop { position: 1.0; color: Colors.priColor }
            }
            opacity: root.selected ? 1 : 0.85
            MaterialIcon {
                anchors.centerIn: parent
                name: "auto_awesome"
                size: 26
                color: "white"
            }
        }
    }

    Column {
        anchors.left: tile.right
        anchors.leftMargin: 14
        anchors.right: check.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Row {
            spacing: 8
            Text {
                text: "智能自动连接"
                color: Colors.fontColor
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: aiText.implicitWidth + 12
                height: 18
                radius: 6
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#7C4DFF" }
                    GradientStop { position: 1.0; color: Colors.priColor }
                }
                Text {
                    id: aiText
                    anchors.centerIn: parent
                    text: "AI"
                    color: "white"
                    font.pixelSize: 11
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            objectName: "autoSubtitle"
            width: parent.width
            text: root.selected ? "已优化至最佳节点" : "自动寻找低延迟节点"
            color: root.selected ? Colors.priColor : Colors.secondaryFontColor
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    MaterialIcon {
        id: check
        objectName: "autoCheck"
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        name: "check_circle"
        size: 24
        color: Colors.priColor
        visible: root.selected
    }

    PressArea {
        objectName: "autoConnectPress"
        anchors.fill: parent
        role: Accessible.ListItem
        name: "智能自动连接，" + (root.selected ? "已优化至最佳节点，已选择" : "自动寻找低延迟节点")
        selected: root.selected
        arrowGroup: "nodes"
        ringRadius: root.radius + 3
        onActivated: root.tapped()
        onPressedChanged: root.opacity = pressed ? 0.85 : 1.0
    }
}
