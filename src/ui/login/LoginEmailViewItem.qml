import QtQuick
import Quillnet

// The sign-in form in its three modes. Fields stay bound to the form object, so what was typed
// survives a change of mode.
Column {
    id: root
    required property LoginPage page
    readonly property LoginEmailView form: page.form
    readonly property bool signIn: page.mode === "0"
    spacing: 16

    Input {
        objectName: "loginEmail"
        width: root.width
        hint: "请输入邮箱"
        text: root.form.email
        onTextChanged: root.form.email = text
    }
    CodeInput {
        objectName: "loginCode"
        buttonName: "loginSendCode"
        visible: !root.signIn
        width: root.width
        hint: "验证码"
        text: root.form.code
        onTextChanged: root.form.code = text
        buttonLabel: root.form.codeLabel
        buttonBusy: root.form.codeBusy
        onSendClicked: root.form.handlerSendCode()
    }
    Input {
        objectName: "loginPassword"
        width: root.width
        hint: "请输入密码"
        secret: true
        text: root.form.password
        onTextChanged: root.form.password = text
    }
    Input {
        objectName: "loginConfirmation"
        visible: !root.signIn
        width: root.width
        hint: "再次输入密码"
        secret: true
        text: root.form.confirmation
        onTextChanged: root.form.confirmation = text
    }
    Item {
        visible: root.signIn
        width: root.width
        height: forgot.implicitHeight
        ShowRegisterOrLoginBtn {
            id: forgot
            objectName: "loginForgot"
            anchors.right: parent.right
            anchors.rightMargin: 6
            label: "忘记密码?"
            color: "#2F80ED"
            onClicked: root.page.setMode("2")
        }
    }
    LoginBtn {
        objectName: "loginMainButton"
        width: root.width
        label: root.page.mode === "0" ? "登录" : (root.page.mode === "1" ? "注册" : "提交")
        busy: root.form.busy
        onClicked: root.form.handlerMainButton()
    }
    ShowRegisterOrLoginBtn {
        objectName: "loginSwitchMode"
        anchors.horizontalCenter: parent.horizontalCenter
        label: root.signIn ? "注册" : "登录"
        onClicked: root.page.setMode(root.signIn ? "1" : "0")
    }
}
