import QtQuick
import Quillnet

// The node button: the current choice (icon and caption) in a glowing capsule; a press opens
// the node page. What it shows comes from ProxyNodeView.
Item {
    id: root
    objectName: "proxyNodeView"
    required property ProxyNodeView node
    signal tapped()

    implicitHeight: 68

    RoundGlow {
        anchors.fill: capsule
        radius: capsule.radius
        glowRadius: 16
        color: Colors.nodeButtonGlowColor
    }

    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: Colors.nodeButtonColor
        border.width: 1
        border.color: Colors.nodeButtonBorderColor

        Item {
            id: icon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44

            // Automatic over every region: the avatar on the primary colour.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Colors.priColor
                visible: root.node.showsLan
                ImageMark {
                    objectName: "nodeLan"
                    anchors.fill: parent
                    anchors.margins: 2
                    circle: true
                    source: "qrc:/Quillnet/assets/images/lan.png"
                }
            }

            CircleFlag {
                objectName: "nodeFlag"
                anchors.fill: parent
                size: 44
                visible: !root.node.showsLan
                code: root.node.flagCode
            }
        }

        Column {
            anchors.left: icon.right
            anchors.leftMargin: 14
            anchors.right: arrow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                text: "切换节点"
                color: Colors.fontColor
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "nodeCaption"
                width: parent.width
                text: root.node.caption
                color: Colors.secondaryFontColor
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }

        TintedImage {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            source: "qrc:/Quillnet/assets/images/icons/chevron_right.png"
            color: Colors.priColor
        }

        PressArea {
            objectName: "proxyNodeButton"
            anchors.fill: parent
            // The current choice is part of the name: it is what the button shows.
            name: "切换节点，当前：" + A11y.spoken(root.node.caption)
            ringRadius: capsule.radius + 3
            onActivated: root.tapped()
            onPressedChanged: capsule.opacity = pressed ? 0.85 : 1.0
        }
    }
}
