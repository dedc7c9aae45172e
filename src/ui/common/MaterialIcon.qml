import QtQuick

// A symbol of the Material icon font, by ligature name ("arrow_forward", "shield", …).
Text {
    property alias name: icon.text
    property int size: 24

    id: icon
    font.family: "Material Icons"
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
