import QtQuick
import Quillnet

// The sign-in page: logo, the form in its mode and the agreement row.
AccountPageFrame {
    objectName: "loginPage"
    backName: "loginBack"
    spacing: 28

    LoginPage { id: loginPage }

    Image {
        objectName: "loginLogo"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 92
        height: 92
        source: "qrc:/Quillnet/assets/images/login_icon.png"
        sourceSize.width: 240
        sourceSize.height: 240
        smooth: true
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
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: loginPage.toggleAgreed()
            }
        }
        AgreementLinks {
            anchors.verticalCenter: parent.verticalCenter
            prefix: "登录即代表同意"
        }
    }
}
