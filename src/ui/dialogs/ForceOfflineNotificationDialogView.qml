import QtQuick
import QtQuick.Shapes
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The forced sign-out notice: the message of the request on a red-tinted card.
NotificationFrame {
    id: frame
    objectName: "forceOfflineDialog"
    dimOpacity: 0.7
    entranceMs: 900
    cardWidth: 352

    property string message: ""
    dialogName: "账号下线"

    function closeByKey() { frame.dismiss(0) }
    readonly property color red: Colors.errorColor
    // The 2 s clock (0 → 1) and its pulse (0.8 → 1.2 → 0.8).
    readonly property real clock: (AppVisibility.pictureClock % 2000) / 2000
    readonly property real pulse: 1.0 - 0.2 * Math.cos(2 * Math.PI * clock)

    Item {
        width: frame.cardWidth
        height: body.height

        RoundGlow {
            anchors.fill: face
            radius: face.radius
            glowRadius: 8 * frame.pulse
            color: Qt.rgba(frame.red.r, frame.red.g, frame.red.b, 0.55)
        }

        Rectangle {
            id: face
            anchors.fill: parent
            radius: 20
            color: Colors.offlineCardColor
            border.width: 1 + frame.pulse
            border.color: Qt.rgba(frame.red.r, frame.red.g, frame.red.b, 0.35 + 0.3 * (frame.pulse - 0.8))
            clip: true

            // Faint waves sliding sideways and four drifting dots.
            Repeater {
                model: 3
                Shape {
                    required property int index
                    width: face.width * 2
                    height: 24
                    x: -face.width * frame.clock
                    y: face.height * (0.3 + 0.22 * index)
                    opacity: 0.08
                    ShapePath {
                        strokeColor: frame.red
                        strokeWidth: 1.5
                        fillColor: "transparent"
                        startX: 0; startY: 12
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: -14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: 14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: -14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: 14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: -14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: 14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: -14 }
                        PathQuad { relativeX: face.width / 4; relativeY: 0; relativeControlX: face.width / 8; relativeControlY: 14 }
                    }
                }
            }
            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    readonly property real t: (frame.clock + index / 4) % 1
                    x: face.width * (0.12 + 0.25 * index) + 10 * Math.sin(2 * Math.PI * t)
                    y: face.height * (0.85 - 0.7 * t)
                    width: 5; height: 5; radius: 2.5
                    color: frame.red
                    opacity: 0.3 * Math.sin(Math.PI * t)
                }
            }
        }

        Column {
            id: body
            width: parent.width
            padding: 22
            spacing: 18

            Row {
                spacing: 12
                Item {
                    width: 46; height: 46
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        anchors.fill: parent
                        radius: 23
                        color: Qt.rgba(frame.red.r, frame.red.g, frame.red.b, 0.16)
                        scale: frame.pulse
                    }
                    MaterialIcon { anchors.centerIn: parent; name: "logout"; size: 24; color: frame.red }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "🚫 账号下线"
                    color: frame.red
                    font.pixelSize: 21
                    font.weight: Font.Bold
                }
            }

            Rectangle {
                width: body.width - 2 * body.padding
                height: messageText.implicitHeight + 28
                radius: 14
                color: Colors.offlineMessageColor
                Text {
                    id: messageText
                    objectName: "forceOfflineMessage"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    anchors.fill: parent
                    anchors.margins: 14
                    text: frame.message
                    color: Colors.fontColor
                    font.pixelSize: 14
                    lineHeight: 1.25
                    wrapMode: Text.Wrap
                }
            }

            DialogButton {
                objectName: "forceOfflineOk"
                width: body.width - 2 * body.padding
                text: "我知道了"
                accent: frame.red
                onClicked: frame.dismiss(0)
            }
        }
    }
}
