import QtQuick
import Quillnet

// The sign-in page: back button, logo, the form in its mode and the agreement row, centred and
// scrollable over the decorative background. The content fades in and slides up on opening.
Item {
    id: root
    objectName: "loginPage"

    LoginPageNew { id: loginPage }

    LoginBackdrop {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, content.height + 40)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(scroller.width - 56, 380)
            x: (scroller.width - width) / 2
            y: Math.max(70, (scroller.height - height) / 2 - 20) + (1 - root.entrance) * 60
            opacity: root.entrance
            spacing: 28

            Image {
                objectName: "loginLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 92
                height: 92
                source: "qrc:/Quillnet/assets/images/login_icon.png"
                sourceSize: Qt.size(240, 240)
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
                AgreemView {
                    anchors.verticalCenter: parent.verticalCenter
                    prefix: "登录即代表同意"
                }
            }
        }
    }

    Back {
        objectName: "loginBack"
        x: 12
        y: 12
    }

    property real entrance: 0
    NumberAnimation on entrance { from: 0; to: 1; duration: 1500; easing.type: Easing.OutCubic }
}
