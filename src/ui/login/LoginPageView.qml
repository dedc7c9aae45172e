import QtQuick
import Quillnet

// The sign-in page: logo, the form in its mode and the agreement row.
AccountPageFrame {
    objectName: "loginPage"
    backName: "loginBack"
    spacing: 28

    LoginPage { id: loginPage }

    ImageMark {
        objectName: "loginLogo"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 92
        height: 92
        source: "qrc:/Quillnet/assets/images/login_icon.png"
    }

    LoginEmailViewItem {
        width: parent.width
        page: loginPage
    }

    Row {
        objectName: "agreementRow"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        MaterialIcon {
            objectName: "agreementCheck"
            anchors.verticalCenter: parent.verticalCenter
            name: loginPage.agreed ? "check_circle" : "radio_button_unchecked"
            size: 18
            color: loginPage.agreed ? Colors.priColor : Colors.secondaryFontColor
            CheckArea {
                objectName: "agreementCheckPress"
                anchors.fill: parent
                anchors.margins: -8
                name: "登录即代表同意服务条款、隐私协议"
                checked: loginPage.agreed
                ringRadius: width / 2
                ringOutset: -5
                onActivated: loginPage.toggleAgreed()
            }
        }
        AgreementLinks {
            anchors.verticalCenter: parent.verticalCenter
            prefix: "登录即代表同意"
        }
    }
}
