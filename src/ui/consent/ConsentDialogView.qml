import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The first-run consent: what the privacy policy covers, links to both documents, and the
// two answers. A tap outside the card does nothing, nor does Escape: it must be answered. The
// links inside the text are for the pointer; the row under it reaches both documents by keyboard.
NotificationFrame {
    id: frame
    objectName: "consentDialog"
    dimOpacity: 0.72
    entranceMs: 320
    startScale: 0.9
    enterEasing: Easing.OutCubic
    cardWidth: Math.min(500, frame.width - 40)
    dialogName: "授权提示"

    Rectangle {
        width: frame.cardWidth
        height: Math.min(body.implicitHeight, frame.height - 60)
        radius: 18
        color: Colors.surfaceColor

        Column {
            id: body
            width: parent.width
            padding: 22
            spacing: 14
            readonly property real inner: width - 2 * padding

            Row {
                spacing: 8
                TintedImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    source: "qrc:/Quillnet/assets/images/icons/privacy_tip.png"
                    color: Colors.priColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "授权提示"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    color: Colors.fontColor
                    font.pixelSize: 19
                    font.weight: Font.Bold
                }
            }

            Flickable {
                width: body.inner
                height: Math.min(texts.height, frame.height - 250)
                contentHeight: texts.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: texts
                    width: parent.width
                    spacing: 12

                    Text {
                        id: intro
                        objectName: "consentIntro"
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        color: Colors.fontColor
                        linkColor: Colors.priColor
                        font.pixelSize: 14
                        lineHeight: 1.3
                        text: "亲爱的用户，感谢您信任并使用Quillnet! 我们根据相关法律制定了"
                              + "<a href=\"1\">《服务协议》</a>和<a href=\"2\">《隐私政策》</a>"
                              + "，请您在点击同意之前仔细阅读并充分理解相关条款，重点内容将在下方说明，方便您了解自己的权益。"
                        onLinkActivated: (link) => Navigator.push("AgreementPage", { type: Number(link) })
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "亲爱的用户，感谢您信任并使用Quillnet! 我们根据相关法律制定了《服务协议》和《隐私政策》"
                                         + "，请您在点击同意之前仔细阅读并充分理解相关条款，重点内容将在下方说明，方便您了解自己的权益。"
                        // Through the id, so the binding is compiled: read by the interpreter,
                        // the cursor's name made the engine index every enumeration of the Qt
                        // namespace (0.17 MB, kept for the program's life).
                        HoverHandler {
                            cursorShape: intro.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                        }
                    }
                    Row {
                        objectName: "consentLinks"
                        spacing: 16
                        Repeater {
                            model: [{ type: 1, title: "《服务协议》" }, { type: 2, title: "《隐私政策》" }]
                            Text {
                                required property var modelData
                                text: modelData.title
                                color: Colors.priColor
                                font.pixelSize: 13
                                PressArea {
                                    objectName: "consentLink_" + modelData.type
                                    anchors.fill: parent
                                    anchors.margins: -4
                                    name: modelData.title
                                    onActivated: Navigator.push("AgreementPage", { type: modelData.type })
                                }
                            }
                        }
                    }
                    Row {
                        spacing: 6
                        TintedImage {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            source: "qrc:/Quillnet/assets/images/icons/info.png"
                            color: Colors.priColor
                        }
                        Text {
                            text: "【重点】我们将通过隐私政策向您说明:"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            color: Colors.fontColor
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                    Repeater {
                        model: ["1、为了更好地为您提供服务，我们会根据您的授权内容，收集对应的必要信息(例如注册需要的手机号码、邮箱等)。",
                                "2、未经您的同意，我们不会将上述信息共享给第三方或用于您未授权的其他用途。"]
                        Row {
                            required property string modelData
                            spacing: 6
                            TintedImage {
                                width: 17
                                height: 17
                                source: "qrc:/Quillnet/assets/images/icons/check_circle.png"
                                color: Colors.successColor
                            }
                            Text {
                                width: texts.width - 23
                                text: modelData
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                                color: Colors.secondaryFontColor
                                font.pixelSize: 13
                                lineHeight: 1.3
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    Text {
                        width: parent.width
                        text: "Quillnet将会一如既往坚守使命，为您提供更优质的服务!"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        color: Colors.fontColor
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: body.padding
                spacing: 12
                DialogButton {
                    objectName: "consentDecline"
                    width: 104
                    filled: false
                    text: "不同意"
                    accent: Colors.secondaryFontColor
                    onClicked: Dialogs.answer(frame.dialogId, 0)
                }
                DialogButton {
                    objectName: "consentAccept"
                    width: 132
                    text: "同意并继续"
                    onClicked: Dialogs.answer(frame.dialogId, 1)
                }
            }
        }
    }
}
