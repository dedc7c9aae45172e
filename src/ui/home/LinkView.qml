import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The live speeds: upload in green, download in blue, spaced evenly in one row.
Item {
    id: root
    required property string upload
    required property string download
    readonly property color upColor: Colors.successColor
    readonly property color downColor: Colors.downloadSpeedColor

    implicitHeight: 44

    Row {
        anchors.fill: parent
        Repeater {
            model: [
                { icon: "qrc:/Quillnet/assets/images/icons/arrow_up.png", text: root.upload, color: root.upColor, name: "uploadSpeed", label: "上传速度" },
                { icon: "qrc:/Quillnet/assets/images/icons/arrow_down.png", text: root.download, color: root.downColor, name: "downloadSpeed", label: "下载速度" }
            ]
            Item {
                required property var modelData
                width: root.width / 2
                height: root.height
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24; height: 24; radius: 12
                        color: Qt.rgba(modelData.color.r, modelData.color.g, modelData.color.b, 0.16)
                        TintedImage {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: modelData.icon
                            color: modelData.color
                        }
                    }
                    Text {
                        objectName: modelData.name
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.label + " " + modelData.text
                        color: modelData.color
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
