import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// One region: its round flag, name and badge, three signal bars with the delay figure, the
// load figure and, when it is the current choice, a check mark. Everything it shows comes
// from the page's row model, which recomputes it whenever the delay figures change.
Rectangle {
    id: root
    property string code
    property string title
    property bool selected: false
    property int bars: 3
    property int tone: 0 // 0 good, 1 fair, 2 poor
    property string badge
    property string latencyText
    property string loadText
    signal tapped()

    readonly property color toneColor: tone === 0 ? Colors.successColor : tone === 1 ? Colors.warningColor : Colors.errorColor

    implicitHeight: 72
    radius: 16
    color: Colors.nodeCardColor
    border.width: selected ? 1.5 : 1
    border.color: selected ? Colors.priColor : Colors.nodeCardBorderColor

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        visible: root.selected
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Colors.nodeSelectedGlowColor }
            GradientStop { position: 1.0; color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.0) }
        }
    }

    Rectangle {
        id: flagRing
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        color: "transparent"
        border.width: 2
        border.color: root.selected ? Colors.priColor : Colors.flagRingColor
        CircleFlag {
            anchors.centerIn: parent
            size: 38
            code: root.code
        }
    }

    Column {
        anchors.left: flagRing.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        Row {
            spacing: 8
            width: parent.width
            Text {
                objectName: "nodeTitle_" + root.code
                text: root.title
                color: Colors.fontColor
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width - (badgeChip.visible ? badgeChip.width + 8 : 0))
            }
            Rectangle {
                id: badgeChip
                anchors.verticalCenter: parent.verticalCenter
                visible: root.badge.length > 0
                readonly property color tint: root.selected ? Colors.priColor : Colors.successColor
                width: badgeText.implicitWidth + 10
                height: 17
                radius: 5
                color: root.selected ? Colors.badgeSelectedColor : Colors.badgeColor
                Text {
                    id: badgeText
                    objectName: "nodeBadge_" + root.code
                    anchors.centerIn: parent
                    text: root.badge
                    color: badgeChip.tint
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                }
            }
        }

        Row {
            spacing: 8
            Row {
                objectName: "signalBars"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 2
                spacing: 2
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        anchors.bottom: parent.bottom
                        width: 4
                        height: 5 + index * 4
                        radius: 1.5
                        color: index < root.bars ? root.toneColor
                                                 : Colors.signalBarIdleColor
                    }
                }
            }
            Text {
                objectName: "nodeLatency_" + root.code
                text: root.latencyText
                color: root.toneColor
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            objectName: "nodeLoad_" + root.code
            anchors.verticalCenter: parent.verticalCenter
            text: root.loadText
            color: Colors.secondaryFontColor
            font.pixelSize: 12
        }
        MaterialIcon {
            objectName: "nodeCheck_" + root.code
            anchors.verticalCenter: parent.verticalCenter
            name: "check_circle"
            size: 22
            color: Colors.priColor
            visible: root.selected
        }
    }

    PressArea {
        objectName: "nodePress_" + root.code
        anchors.fill: parent
        role: Accessible.ListItem
        // Everything the row shows, in its order: name, badge, delay, load, and the choice.
        name: {
            let parts = A11y.spoken(root.title)
            for (const part of [A11y.spoken(root.badge), root.latencyText, root.loadText, root.selected ? "已选择" : ""])
                if (part.length > 0) parts += "，" + part
            return parts
        }
        selected: root.selected
        arrowGroup: "nodes"
        ringRadius: root.radius + 3
        onActivated: root.tapped()
        onPressedChanged: root.opacity = pressed ? 0.85 : 1.0
    }
}
