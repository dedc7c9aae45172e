import QtQuick
import Quillnet

// The capsule of Input holding a short field on the left and the send-code button on the right.
Input {
    id: root
    property string buttonLabel: ""
    property bool buttonBusy: false
    property alias buttonName: button.objectName
    signal sendClicked()

    CodeSub {
        id: button
        height: parent.height
        label: root.buttonLabel
        busy: root.buttonBusy
        onClicked: root.sendClicked()
    }
}
