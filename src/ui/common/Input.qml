import QtQuick
import QtQuick.Controls
import Quillnet

// A capsule-shaped, outlined single-line text field showing its hint while empty. A slot on
// the right (`trailing`) holds an extra control such as the send-code button.
Rectangle {
    id: root
    property alias text: field.text
    property alias hint: field.placeholderText
    property alias field: field
    property bool secret: false
    default property alias trailing: slot.data

    implicitHeight: 50
    radius: height / 2
    color: Colors.inputFillColor
    border.width: field.activeFocus ? 1.5 : 1
    border.color: field.activeFocus ? Colors.priColor : Colors.borderColor

    TextField {
        id: field
        anchors.left: parent.left
        anchors.right: slot.left
        anchors.leftMargin: 20
        anchors.rightMargin: slot.width > 0 ? 8 : 20
        anchors.verticalCenter: parent.verticalCenter
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
        color: Colors.fontColor
        placeholderTextColor: Colors.secondaryFontColor
        selectionColor: Colors.priColor
        font.pixelSize: 15
        leftPadding: 0
        rightPadding: 0
        background: null
        Accessible.name: root.hint
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: parent.height - 12
    }
}
