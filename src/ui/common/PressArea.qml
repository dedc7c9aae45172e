import QtQuick
import Quillnet

// The focus ring's component reads the area around it, which Qt 6.4 cannot declare (bound
// components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// Everything a person can press: a mouse area that is also a stop of the Tab chain, acts on
// Enter and Space, shows the focus ring, and tells assistive tools its role, its name and its
// press action. `activated` is the one signal for every way of pressing (a click, a key, an
// assistive tool), so each way does exactly the same.
//
// Controls of one list or menu share an `arrowGroup`: the arrow keys move between the
// neighbours of the Tab chain that belong to the same group.
MouseArea {
    id: area
    property string name: ""
    property string description: ""
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    property bool selected: false
    property string arrowGroup: ""
    property real ringRadius: 8
    property real ringOutset: 3
    signal activated()

    function activate() {
        if (area.enabled && area.visible) area.activated()
    }

    // The next or previous stop of the Tab chain, when it belongs to the same arrow group.
    function arrowTo(forward) {
        if (area.arrowGroup.length === 0) return false
        const next = area.nextItemInFocusChain(forward)
        if (!next || next === area || next.arrowGroup !== area.arrowGroup) return false
        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    // Scrolls the nearest scrolling view around the area just enough to show it. Called once
    // the focus has arrived, never from a binding: moving a view while it lays out loops.
    function reveal() {
        for (let view = area.parent; view; view = view.parent) {
            if (view.contentItem === undefined || view.contentY === undefined || view.originY === undefined)
                continue
            const r = area.mapToItem(view.contentItem, 0, 0, area.width, area.height)
            const top = view.originY
            const bottom = Math.max(top, view.originY + view.contentHeight - view.height)
            let y = view.contentY
            if (r.y < y) y = r.y - 8
            else if (r.y + r.height > y + view.height) y = r.y + r.height - view.height + 8
            y = Math.max(top, Math.min(bottom, y))
            if (y !== view.contentY) view.contentY = y
            return
        }
    }

    cursorShape: Qt.PointingHandCursor
    activeFocusOnTab: true
    onClicked: area.activate()
    onActiveFocusChanged: if (area.activeFocus) Qt.callLater(area.reveal) // qmllint disable type

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            area.activate()
            event.accepted = true
            break
        case Qt.Key_Down:
        case Qt.Key_Right:
            event.accepted = area.arrowTo(true)
            break
        case Qt.Key_Up:
        case Qt.Key_Left:
            event.accepted = area.arrowTo(false)
            break
        default:
            break
        }
    }

    Accessible.role: area.role
    Accessible.name: area.name
    Accessible.description: area.description
    Accessible.focusable: true
    Accessible.checkable: area.checkable
    Accessible.checked: area.checked
    Accessible.selected: area.selected
    Accessible.onPressAction: area.activate()

    // Built only while it shows: most controls never have the keyboard's focus.
    Loader {
        anchors.fill: parent
        active: area.activeFocus && A11y.keyboardActive
        sourceComponent: Item {
            FocusRing {
                shown: true
                radius: area.ringRadius
                outset: area.ringOutset
            }
        }
    }
}
