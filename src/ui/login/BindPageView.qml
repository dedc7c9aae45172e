import QtQuick
import Quillnet

// The binding page: the logo in a glowing circle, the four fields, the red notice and "提交".
AccountPageFrame {
    objectName: "bindPage"
    backName: "bindBack"

    BindPage { id: bind }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96
        height: 108
        SoftGlow {
            anchors.centerIn: logo
            width: 150
            height: 150
            color: "#3B8BEB"
            strength: 0.55
        }
        Rectangle {
            id: logo
            width: 96
            height: 96
            radius: 48
            color: Colors.bindBadgeColor
            border.width: 1
            border.color: Qt.rgba(0.23, 0.55, 0.92, 0.5)
            ImageMark {
                anchors.centerIn: parent
                width: 70
                height: 70
                source: "qrc:/Quillnet/assets/images/login_icon.png"
            }
        }
    }

    Input {
        objectName: "bindEmail"
        width: parent.width
        hint: "请输入邮箱"
        text: bind.email
        onTextChanged: bind.email = text
    }
    CodeInput {
        objectName: "bindCode"
        buttonName: "bindSendCode"
        width: parent.width
        hint: "请输入邮箱验证码"
        text: bind.code
        onTextChanged: bind.code = text
        buttonLabel: bind.codeLabel
        buttonBusy: bind.codeBusy
        onSendClicked: bind.handlerSendCode()
    }
    Input {
        objectName: "bindPassword"
        width: parent.width
        hint: "请输入密码"
        secret: true
        text: bind.password
        onTextChanged: bind.password = text
    }
    Input {
        objectName: "bindConfirmation"
        width: parent.width
        hint: "再次输入密码"
        secret: true
        text: bind.confirmation
        onTextChanged: bind.confirmation = text
    }
    Text {
        objectName: "bindNotice"
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        width: parent.width
        text: "绑定邮箱后，可使用该邮箱在其他客户端登录；同一账号同时仅限一台手机和一台电脑在线。滥用账号将被封禁。"
        color: "#E53935"
        font.pixelSize: 12
        lineHeight: 1.3
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
    LoginBtn {
        objectName: "bindSubmit"
        width: parent.width
        label: "提交"
        busy: bind.busy
        onClicked: bind.handlerBind()
    }
}
