import QtQuick
import Quillnet

// The page stack. The first child is the page at the bottom. A pushed page is created then and
// slides in from the right while the page below slides out to the left and is hidden once
// covered; a popped page slides out to the right and is destroyed. A push or pop during a slide
// completes the slide first. Plain Qt Quick: the start-up path loads no controls module.
// A pushed page takes the keyboard focus at its first control; when it is popped the focus goes
// back to the control that had it before the push (or the first control of the page below).
Item {
    id: stack
    readonly property bool busy: slide.running
    property var pages: []
    // One memo per page above the bottom one: the item that had the focus when it was pushed.
    property var openers: []
    default property alias content: holder.data

    function push(url, properties) {
        slide.complete()
        const component = Qt.createComponent(url)
        const page = component.status === Component.Ready
                ? component.createObject(holder, Object.assign({ x: stack.width }, properties)) : null
        if (!page) {
            console.warn("page not created: " + url + " " + component.errorString())
            return
        }
        fit(page)
        const below = pages[pages.length - 1]
        openers = openers.concat([memo.createObject(stack, { item: Window.activeFocusItem })])
        pages = pages.concat([page])
        slide.start(page, below, stack.width, -stack.width, below, null)
        A11y.focusFirst(page)
    }

    function pop() {
        slide.complete()
        if (pages.length < 2)
            return
        const top = pages[pages.length - 1]
        const below = pages[pages.length - 2]
        pages = pages.slice(0, -1)
        const opener = openers[openers.length - 1]
        openers = openers.slice(0, -1)
        below.visible = true
        slide.start(below, top, -stack.width, stack.width, null, top)
        A11y.focusBack(opener.item, below)
        opener.destroy()
    }

    function fit(page) {
        page.width = Qt.binding(() => stack.width)
        page.height = Qt.binding(() => stack.height)
    }

    Component.onCompleted: {
        const base = holder.children[0]
        fit(base)
        pages = [base]
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Component {
        id: memo
        QtObject {
            property Item item
        }
    }

    ParallelAnimation {
        id: slide
        property Item hideAfter: null
        property Item destroyAfter: null

        // `incoming` moves from `from` to 0, `outgoing` from 0 to `to`.
        function start(incoming, outgoing, from, to, hide, remove) {
            enter.target = incoming
            enter.from = from
            leave.target = outgoing
            leave.to = to
            hideAfter = hide
            destroyAfter = remove
            restart()
        }

        onFinished: {
            if (hideAfter) hideAfter.visible = false
            if (destroyAfter) destroyAfter.destroy()
            hideAfter = null
            destroyAfter = null
            enter.target = null
            leave.target = null
        }

        NumberAnimation { id: enter; property: "x"; to: 0; duration: 400; easing.type: Easing.OutCubic }
        NumberAnimation { id: leave; property: "x"; from: 0; duration: 400; easing.type: Easing.OutCubic }
    }

    // No input reaches a page while it slides.
    MouseArea {
        anchors.fill: parent
        visible: stack.busy
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }
}
