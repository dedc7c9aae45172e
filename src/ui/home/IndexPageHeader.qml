import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The title strip: dragging it moves the window; close (stops the core first) and minimise.
Item {
    id: root
    objectName: "indexPageHeader"
    signal closeClicked()
    implicitHeight: 48

    MouseArea {
        anchors.fill: parent
        onPressed: if (Window.window) Window.window.startSystemMove()
    }

    Row {
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Repeater {
            model: [
                { image: "close.png", name: "closeButton", label: "关闭" },
                { image: "offline.png", name: "minimizeButton", label: "最小化" }
            ]
            ImageMark {
                id: button
                required property var modelData
                required property int index
                objectName: modelData.name
                width: 15
                height: 15
                source: "qrc:/Quillnet/assets/images/" + modelData.image
                scale: hover.containsMouse ? 1.15 : 1.0
                Behavior on scale { NumberAnimation { duration: 100 } }
                PressArea {
                    id: hover
                    anchors.fill: parent
                    anchors.margins: -5
                    hoverEnabled: true
                    name: button.modelData.label
                    ringRadius: width / 2
                    ringOutset: 0
                    onActivated: {
                        if (button.index === 0) root.closeClicked()
                        else if (Window.window) Window.window.showMinimized()
                    }
                }
            }
        }
    }
}
