import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The welcome notice: what the product offers, with a way to the download page.
NotificationFrame {
    id: frame
    objectName: "welcomeDialog"
    dimOpacity: 0.6
    cardWidth: 372

    readonly property color accent: Colors.welcomeAccentColor
    // The home page's clocks.
    readonly property real ambient: AppVisibility.ambient
    readonly property real pulse: AppVisibility.pulse

    dialogName: "欢迎使用"

    // Escape leaves as "开始体验" does.
    function closeByKey() { logic.handlerStart() }

    WelcomeNotificationDialog {
        id: logic
        onDismissRequested: frame.dismiss(0)
    }

    Item {
        width: frame.cardWidth
        height: body.height

        RoundGlow {
            anchors.fill: face
            radius: face.radius
            glowRadius: 10 + 60 * (frame.pulse - 1.0)
            color: Colors.welcomeGlowColor
        }

        Rectangle {
            id: face
            anchors.fill: parent
            radius: 22
            border.width: 1.5
            border.color: Qt.rgba(frame.accent.r, frame.accent.g, frame.accent.b, 0.45 + 3 * (frame.pulse - 1.0))
            gradient: Gradient {
                GradientStop { position: 0.0; color: Colors.welcomeCardTopColor }
                GradientStop { position: 1.0; color: Colors.welcomeCardBottomColor }
            }
            clip: true

            // Six faint dots drifting across the card.
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    readonly property real t: (frame.ambient + index / 6) % 1
                    x: (0.08 + 0.84 * ((index * 0.37) % 1)) * face.width + 18 * Math.sin(2 * Math.PI * t)
                    y: face.height * (1 - t)
                    width: 5; height: 5; radius: 2.5
                    color: frame.accent
                    opacity: 0.28 * Math.sin(Math.PI * t)
                }
            }
        }

        Column {
            id: body
            width: parent.width
            topPadding: 22
            bottomPadding: 22
            leftPadding: 20
            rightPadding: 20
            spacing: 16

            Row {
                spacing: 12
                Item {
                    width: 46; height: 46
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: 23
                        color: Qt.rgba(frame.accent.r, frame.accent.g, frame.accent.b, 0.16)
                        scale: frame.pulse
                    }
                    MaterialIcon { anchors.centerIn: parent; name: "rocket_launch"; size: 26; color: frame.accent }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "🎉 " + "欢迎使用"
                    color: Colors.fontColor
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
            }

            Rectangle {
                width: body.width - body.leftPadding - body.rightPadding
                height: panel.height
                radius: 16
                color: Colors.welcomePanelColor
                border.width: 1
                border.color: Colors.welcomePanelBorderColor

                Column {
                    id: panel
                    width: parent.width
                    padding: 16
                    spacing: 12

                    Text {
                        width: panel.width - 32
                        text: "全平台客户端，一键连接，极速体验"
                        color: frame.accent
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: panel.width - 32
                        text: "支持 iOS、Android、Windows、macOS 等全平台设备\n\n一个账号，1+1设备使用\n随时随地切换，畅享高速网络体验"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Colors.secondaryFontColor
                        font.pixelSize: 13
                        lineHeight: 1.2
                        wrapMode: Text.Wrap
                    }

                    Row {
                        id: devices
                        width: panel.width - 32
                        Repeater {
                            model: [ ["phone_iphone", "iOS"], ["android", "Android"], ["desktop_windows", "Windows"],
                                     ["laptop_mac", "macOS"], ["tablet_mac", "Tablet"] ]
                            Column {
                                required property var modelData
                                width: devices.width / 5
                                spacing: 4
                                Rectangle {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 38; height: 38; radius: 12
                                    color: Qt.rgba(frame.accent.r, frame.accent.g, frame.accent.b, 0.14)
                                    MaterialIcon { anchors.centerIn: parent; name: modelData[0]; size: 22; color: frame.accent }
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: modelData[1]
                                    color: Colors.secondaryFontColor
                                    font.pixelSize: 11
                                }
                            }
                        }
                    }

                    Column {
                        spacing: 8
                        Repeater {
                            model: [ ["shield", "金融级加密保护"], ["speed", "全球高速节点"], ["devices", "多设备共享"] ]
                            Row {
                                required property var modelData
                                spacing: 10
                                MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: modelData[0]; size: 18; color: Colors.successColor }
                                Text { anchors.verticalCenter: parent.verticalCenter; text: modelData[1]; color: Colors.fontColor; font.pixelSize: 13 }
                            }
                        }
                    }
                }
            }

            Row {
                spacing: 12
                DialogButton {
                    objectName: "welcomeDownload"
                    width: (body.width - body.leftPadding - body.rightPadding - 12) / 2
                    text: "前往下载"
                    icon: "download"
                    filled: false
                    accent: frame.accent
                    onClicked: logic.handlerDownload()
                }
                DialogButton {
                    objectName: "welcomeStart"
                    width: (body.width - body.leftPadding - body.rightPadding - 12) / 2
                    text: "开始体验"
                    icon: "play_arrow"
                    accent: frame.accent
                    onClicked: logic.handlerStart()
                }
            }
        }
    }
}
