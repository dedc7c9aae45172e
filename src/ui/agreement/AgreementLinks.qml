import QtQuick
import Quillnet

// One line of small text: the lead-in, then the links to the terms of service and the privacy
// policy, each opening its agreement page.
Row {
    id: root
    property string prefix: ""
    property int pixelSize: 12

    Text {
        text: root.prefix + ": "
        color: Colors.secondaryFontColor
        font.pixelSize: root.pixelSize
    }
    Text {
        objectName: "agreemTerms"
        text: "服务条款"
        color: Colors.priColor
        font.pixelSize: root.pixelSize
        PressArea {
            anchors.fill: parent
            anchors.margins: -3
            name: "服务条款"
            ringOutset: 0
            onActivated: Navigator.push("AgreementPage", { type: 1 })
        }
    }
    Text {
        text: "、"
        color: Colors.secondaryFontColor
        font.pixelSize: root.pixelSize
    }
    Text {
        objectName: "agreemPrivacy"
        text: "隐私协议"
        color: Colors.priColor
        font.pixelSize: root.pixelSize
        PressArea {
            anchors.fill: parent
            anchors.margins: -3
            name: "隐私协议"
            ringOutset: 0
            onActivated: Navigator.push("AgreementPage", { type: 2 })
        }
    }
}
