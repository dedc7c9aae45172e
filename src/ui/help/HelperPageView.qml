import QtQuick
import Quillnet

// The help centre: a scrolling column of cards under the top bar.
Rectangle {
    id: root
    objectName: "helperPage"
    color: Colors.themePageBackground
    radius: 14

    HelperPage { id: page }

    // A rounded card: a tinted symbol and a title, then whatever the card holds.
    component InfoCard: Rectangle {
        id: card
        property string symbol: ""
        property color tint: Colors.priColor
        property string title: ""
        default property alias content: body.data
        width: parent.width
        height: column.height + 32
        radius: 16
        color: Colors.themeCard

        Column {
            id: column
            x: 16
            y: 16
            width: card.width - 32
            spacing: 12
            Row {
                spacing: 10
                visible: card.title.length > 0
                Rectangle {
                    width: 32
                    height: 32
                    radius: 10
                    color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, 0.16)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: card.symbol
                        size: 20
                        color: card.tint
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.title
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    color: Colors.fontColor
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
            }
            Column {
                id: body
                width: parent.width
                spacing: 10
            }
        }
    }

    component BodyText: Text {
        width: parent.width
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Colors.secondaryFontColor
        font.pixelSize: 13
        lineHeight: 1.3
        wrapMode: Text.Wrap
    }

    // A dot, a title and its description.
    component RuleItem: Row {
        id: rule
        property string title: ""
        property string detail: ""
        width: parent.width
        spacing: 10
        Rectangle {
            y: 6
            width: 6
            height: 6
            radius: 3
            color: Colors.priColor
        }
        Column {
            width: parent.width - 16
            spacing: 3
            Text {
                text: rule.title
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: Colors.fontColor
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            BodyText { text: rule.detail }
        }
    }

    component WideButton: Rectangle {
        id: button
        property string text: ""
        signal clicked()
        width: parent.width
        height: 44
        radius: 12
        color: mouse.pressed ? Qt.darker(Colors.priColor, 1.15) : Colors.priColor
        Text {
            anchors.centerIn: parent
            text: button.text
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        PressArea {
            id: mouse
            anchors.fill: parent
            name: button.text
            ringRadius: button.radius + 3
            onActivated: button.clicked()
        }
    }

    // A common problem: the whole row opens its tips.
    component ProblemRow: Rectangle {
        id: problem
        property string symbol: ""
        property string title: ""
        property string subtitle: ""
        property color tint: Colors.priColor
        signal clicked()
        width: parent.width
        height: 60
        radius: 12
        color: problemMouse.pressed ? Qt.rgba(tint.r, tint.g, tint.b, 0.14) : Qt.rgba(tint.r, tint.g, tint.b, 0.07)
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: problem.symbol
                size: 24
                color: problem.tint
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    text: problem.title
                    color: problem.tint
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                Text {
                    text: problem.subtitle
                    color: Colors.secondaryFontColor
                    font.pixelSize: 12
                }
            }
        }
        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_forward_ios"
            size: 15
            color: problem.tint
        }
        PressArea {
            id: problemMouse
            anchors.fill: parent
            name: problem.title + "，" + problem.subtitle
            ringRadius: problem.radius + 3
            onActivated: problem.clicked()
        }
    }

    component InfoRow: Item {
        id: info
        property string label: ""
        property string value: ""
        width: parent.width
        height: 26
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: info.label
            color: Colors.secondaryFontColor
            font.pixelSize: 14
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: info.label + " " + info.value
        Text {
            objectName: info.objectName + "Value"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: info.value
            color: Colors.fontColor
            font.pixelSize: 14
        }
    }

    TopBar {
        id: bar
        width: parent.width
        title: "帮助中心"
        backName: "helperBack"
    }

    Flickable {
        objectName: "helperScroll"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: cards.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: cards
            x: 18
            y: 4
            width: parent.width - 36
            spacing: 14

            InfoCard {
                objectName: "helpWelcome"
                Row {
                    width: parent.width
                    spacing: 14
                    Rectangle {
                        width: 52
                        height: 52
                        radius: 26
                        color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.16)
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "help_outline"
                            size: 30
                            color: Colors.priColor
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Text {
                            text: "欢迎来到帮助中心"
                            color: Colors.fontColor
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        Text {
                            text: "为您提供APP使用指南和技术支持"
                            color: Colors.secondaryFontColor
                            font.pixelSize: 13
                        }
                    }
                }
            }

            InfoCard {
                objectName: "helpDevices"
                symbol: "devices"
                title: "多设备使用说明"
                BodyText { text: "为了保障服务质量和账户安全，我们对设备使用有以下限制：" }
                RuleItem { title: "同时在线设备数量"; detail: "同一账户可同时在多台设备上登录，超出上限时请先在设备列表中退出不用的设备" }
                RuleItem { title: "邮箱绑定说明"; detail: "绑定邮箱可在其他客户端登录" }
                RuleItem { title: "使用规范"; detail: "请勿滥用账户，一经发现违规使用将封号处理" }
                Rectangle {
                    width: parent.width
                    height: note.height + 20
                    radius: 10
                    color: Qt.rgba(Colors.warningColor.r, Colors.warningColor.g, Colors.warningColor.b, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(Colors.warningColor.r, Colors.warningColor.g, Colors.warningColor.b, 0.4)
                    Row {
                        id: note
                        x: 10
                        y: 10
                        width: parent.width - 20
                        spacing: 8
                        MaterialIcon {
                            name: "info_outline"
                            size: 18
                            color: Colors.warningColor
                        }
                        Text {
                            width: parent.width - 26
                            text: "如需企业定制，请联系联系客服。"
                            color: Colors.warningColor
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            InfoCard {
                objectName: "helpOffline"
                visible: page.showExtraCards
                symbol: "warning_amber"
                tint: Colors.warningColor
                title: "macOS重启也无法运行？"
                BodyText { text: "如果您在macOS上遇到应用无法启动的问题，即使重启系统后仍然无法正常运行，请尝试下载我们的离线版本。" }
                WideButton {
                    objectName: "helpOfflineButton"
                    text: "下载macOS离线版本"
                    onClicked: page.downloadOfflineVersion()
                }
            }

            InfoCard {
                objectName: "helpMoreClients"
                visible: page.showExtraCards
                symbol: "devices"
                title: "下载更多客户端"
                BodyText { text: "访问我们的官网，下载适用于不同平台的客户端，包括 Windows、macOS、iOS、Android 等多个版本。" }
                WideButton {
                    objectName: "helpMoreClientsButton"
                    text: "访问官网下载"
                    onClicked: page.downloadMoreClients()
                }
            }

            InfoCard {
                objectName: "helpProblems"
                symbol: "quiz"
                title: "常见问题"
                ProblemRow {
                    objectName: "helpConnection"
                    symbol: "wifi_off"
                    title: "连接问题"
                    subtitle: "无法连接或连接不稳定"
                    tint: Colors.errorColor
                    onClicked: page.showConnectionHelp()
                }
                ProblemRow {
                    objectName: "helpSpeed"
                    symbol: "speed"
                    title: "速度优化"
                    subtitle: "提升连接速度和稳定性"
                    tint: Colors.successColor
                    onClicked: page.showSpeedHelp()
                }
                ProblemRow {
                    objectName: "helpAccount"
                    symbol: "manage_accounts"
                    title: "账户设置"
                    subtitle: "管理您的账户信息"
                    tint: Colors.priColor
                    onClicked: page.showAccountHelp()
                }
            }

            InfoCard {
                objectName: "helpContact"
                symbol: "mail_outline"
                title: "联系我们"
                BodyText {
                    objectName: "helpContactText"
                    text: "如果您需要进一步的帮助，请通过邮件联系我们的技术支持团队。" + page.supportEmail + ", 您也可以通过手机客户端或者官网的客服系统联系我们。"
                }
                WideButton {
                    objectName: "helpSendEmail"
                    text: "发送邮件"
                    onClicked: page.sendEmail()
                }
            }

            InfoCard {
                objectName: "helpAppInfo"
                visible: page.packageKnown
                symbol: "info_outline"
                title: "应用信息"
                InfoRow { objectName: "helpAppName"; label: "应用名称"; value: page.appName }
                InfoRow { objectName: "helpVersion"; label: "版本号"; value: page.version }
                InfoRow { objectName: "helpBuild"; label: "构建号"; value: page.buildNumber }
            }
        }
    }
}
