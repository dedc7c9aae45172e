import QtQuick
import Quillnet

// A press area that is an on/off choice: a check box with its state for assistive tools, whose
// toggle action does what a click does (left alone, the toolkit would flip `checked` itself and
// cut it loose from the state it shows).
PressArea {
    id: area
    role: Accessible.CheckBox
    checkable: true
    Accessible.onToggleAction: area.activate()
}
