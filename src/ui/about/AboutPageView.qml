import QtQuick
import Quillnet

// Who the program is: icon, name, version chip, then the two policy pages.
Rectangle {
    id: root
    objectName: "aboutPage"
    color: Colors.themePageBackground
    radius: 14

    AboutPage { id: page }

    TopBar {
        id: bar
        width: parent.width
        title: "关于我们"
        backName: "aboutBack"
    }

    Column {
        id: identity
        anchors.top: bar.bottom
        anchors.topMargin: 36
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 24
            color: Colors.themeCard
            ImageMark {
                objectName: "aboutIcon"
                anchors.centerIn: parent
                width: 76
                height: 76
                source: "qrc:/Quillnet/assets/images/icon.png"
            }
        }
        Text {
            objectName: "aboutName"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quillnet"
            color: Colors.fontColor
            font.pixelSize: 24
            font.weight: Font.Bold
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: chip.implicitWidth + 24
            height: 26
            radius: 13
            color: Qt.rgba(Colors.priColor.r, Colors.priColor.g, Colors.priColor.b, 0.16)
            Text {
                id: chip
                objectName: "aboutVersion"
                Accessible.role: Accessible.StaticText
                Accessible.name: "版本 " + text
                anchors.centerIn: parent
                text: page.versionText
                color: Colors.priColor
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }

    Column {
        anchors.top: identity.bottom
        anchors.topMargin: 40
        x: 18
        width: parent.width - 36
        spacing: 12
        CellNew {
            objectName: "aboutTerms"
            width: parent.width
            title: "服务条款"
            symbol: "description"
            onClicked: Navigator.push("AgreementPage", { type: 1 })
        }
        CellNew {
            objectName: "aboutPrivacy"
            width: parent.width
            title: "隐私协议"
            symbol: "verified_user"
            onClicked: Navigator.push("AgreementPage", { type: 2 })
        }
    }
}
