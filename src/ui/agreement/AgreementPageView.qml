import QtQuick
import Quillnet

// A policy page while it exists: only the top bar with the title of its type.
Rectangle {
    id: root
    objectName: "agreementPage"
    property int type: 1
    color: Colors.themePageBackground
    radius: 14

    AgreementPage {
        id: agreement
        type: root.type
    }

    TopBar {
        width: parent.width
        title: agreement.title
    }
}
