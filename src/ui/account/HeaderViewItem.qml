import QtQuick
import QtQuick.Controls
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The account card: avatar, name with copy, refresh, and the sign-in/sign-out button on an
// orange gradient. It drops in from half its height above (elastic) while fading in.
Item {
    id: root
    objectName: "headerView"
    implicitHeight: 132

    // The session as the card and the menu around it see it.
    required property HeaderView header

    Rectangle {
        id: card
        width: root.width
        height: root.height
        radius: 18
        y: -(1 - root.entrance) * root.height / 2
        opacity: Math.min(1, root.entrance)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#FF9A3D" }
            GradientStop { position: 1; color: "#FF6A3D" }
        }

        Rectangle {
            id: avatar
            x: 18
            y: 18
            width: 52
            height: 52
            radius: 26
            color: "white"
            ImageMark {
                anchors.fill: parent
                anchors.margins: 2
                source: "qrc:/Quillnet/assets/images/avatar.png"
            }
        }

        Row {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: avatar.verticalCenter
            spacing: 6
            Text {
                objectName: "headerName"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: A11y.spoken(text)
                width: Math.min(implicitWidth, parent.width - copy.width - 6)
                text: header.displayName
                color: "white"
                font.pixelSize: 18
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MaterialIcon {
                id: copy
                objectName: "headerCopy"
                anchors.verticalCenter: parent.verticalCenter
                name: "content_copy"
                size: 17
                color: "white"
                opacity: copyMouse.pressed ? 0.6 : 0.9
                PressArea {
                    id: copyMouse
                    anchors.fill: parent
                    anchors.margins: -6
                    name: "复制"
                    ringOutset: -2
                    onActivated: header.copyName()
                }
            }
        }

        Item {
            objectName: "headerRefresh"
            x: 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: 40
            height: 40
            MaterialIcon {
                anchors.centerIn: parent
                name: "refresh"
                size: 22
                color: "white"
            }
            PressArea {
                id: refreshMouse
                anchors.fill: parent
                hoverEnabled: true
                name: "刷新"
                ringOutset: -2
                onActivated: header.refresh()
            }
            ToolTip.visible: refreshMouse.containsMouse
            ToolTip.text: "刷新"
            ToolTip.delay: 400
        }

        Rectangle {
            objectName: "headerButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            width: Math.max(76, buttonText.implicitWidth + 32)
            height: 32
            radius: 16
            color: buttonMouse.pressed ? Qt.rgba(1, 1, 1, 0.85) : "white"
            Spinner {
                anchors.centerIn: parent
                width: 16
                height: 16
                lineWidth: 2
                color: "#FF6A3D"
                visible: header.busy
                running: header.busy && AppVisibility.active
            }
            Text {
                id: buttonText
                objectName: "headerButtonLabel"
                anchors.centerIn: parent
                visible: !header.busy
                text: header.buttonLabel
                color: "#FF6A3D"
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            PressArea {
                id: buttonMouse
                anchors.fill: parent
                enabled: !header.busy
                name: header.buttonLabel
                ringRadius: 19
                onActivated: header.handlerButton()
            }
        }
    }

    property real entrance
    NumberAnimation on entrance { from: 0; to: 1; duration: 800; easing.type: Easing.OutElastic; easing.amplitude: 1.0; easing.period: 0.5 }
}
