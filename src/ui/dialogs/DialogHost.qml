import QtQuick
import Quillnet

// Puts every dialog the Dialogs service opens above the pages, and removes it when closed (a
// view that can leave on its own does so). A dialog takes the keyboard focus at its first
// control; when it closes, the control that had the focus before it opened has it again.
Item {
    id: host
    objectName: "dialogHost"
    property var views: ({})
    property var openers: ({})
    // Dialogs open and not yet closed; while there is one, the pages keep out of the Tab chain.
    property int count: 0
    property var order: []

    // The dialog on top that has not been closed yet, or null.
    function topDialog() {
        return order.length > 0 ? views[order[order.length - 1]] : null
    }

    Component {
        id: memo
        QtObject {
            property Item item
        }
    }

    Connections {
        target: Dialogs
        function onOpenRequested(id, kind, properties) {
            const component = Qt.createComponent(Dialogs.dialogUrl(kind))
            if (component.status !== Component.Ready) {
                console.warn("dialog " + kind + ": " + component.errorString())
                Dialogs.close(id, 0)
                return
            }
            host.openers[id] = memo.createObject(host, { item: host.Window.activeFocusItem })
            const initial = Object.assign({ dialogId: id }, properties)
            const view = component.createObject(host, initial)
            host.views[id] = view
            host.order = host.order.concat([id])
            host.count = host.order.length
            A11y.focusFirst(view)
        }
        function onClosed(id, kind, result) {
            const view = host.views[id]
            if (view) {
                if (typeof view.leave === "function") view.leave()
                else view.destroy()
                delete host.views[id]
            }
            host.order = host.order.filter((open) => open !== id)
            host.count = host.order.length
            const opener = host.openers[id]
            if (opener) {
                delete host.openers[id]
                const above = host.topDialog()
                if (above) A11y.focusFirst(above)
                else if (opener.item) A11y.focusBack(opener.item, opener.item)
                else A11y.focusBack(null, host.parent)
                opener.destroy()
            }
        }
    }
}
