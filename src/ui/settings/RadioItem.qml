import QtQuick
import Quillnet

// A settings row ending in an on/off switch; a click on the switch reports the new position.
// Assistive tools know the switch as a check box named by the row, with its state.
ListTile {
    id: root
    property bool value: false
    property alias switchName: toggle.objectName
    signal toggled(bool on)

    Rectangle {
        id: toggle
        property bool checked: root.value
        width: 46
        height: 26
        radius: 13
        color: checked ? Colors.priColor : Colors.radioOffColor
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 3
            x: toggle.checked ? toggle.width - width - 3 : 3
            color: "white"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
        CheckArea {
            objectName: toggle.objectName + "Press"
            anchors.fill: parent
            anchors.margins: -6
            name: root.title
            checked: toggle.checked
            ringRadius: toggle.radius + 3
            ringOutset: -3
            onActivated: root.toggled(!toggle.checked)
        }
    }
}
