import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The busy overlay: a fading-circle indicator on a dark rounded tile. It takes no input, so
// the window stays usable while it shows, and a tap does not dismiss it.
Item {
    id: overlay
    objectName: "loadingOverlay"
    visible: Overlay.loading
    Accessible.role: Accessible.StaticText
    Accessible.name: "加载中"

    // The tile exists only while it shows: thirteen items the start-up need not build.
    Loader {
        anchors.fill: parent
        active: overlay.visible
        sourceComponent: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 90
                height: 90
                radius: 10
                color: "#E6151A26"

                Item {
                    id: spinner
                    anchors.centerIn: parent
                    width: 45
                    height: 45

                    Repeater {
                        model: 12
                        Rectangle {
                            required property int index
                            width: 6
                            height: 6
                            radius: 3
                            color: "white"
                            x: spinner.width / 2 - 3 + Math.cos(index * Math.PI / 6) * 18
                            y: spinner.height / 2 - 3 + Math.sin(index * Math.PI / 6) * 18
                            opacity: ((index - fade.step + 12) % 12) / 12
                        }
                    }
                }
            }
        }
    }

    QtObject {
        id: fade
        property int step: 0
    }

    Timer {
        interval: 80
        repeat: true
        running: overlay.visible && Window.window && Window.window.visible
        onTriggered: fade.step = (fade.step + 1) % 12
    }
}
