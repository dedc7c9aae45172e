import QtQuick
import Quillnet

// Puts every dialog the Dialogs service opens above the pages, and removes it when closed (a
// view that can leave on its own does so).
Item {
    id: host
    objectName: "dialogHost"
    property var views: ({})

    Connections {
        target: Dialogs
        function onOpenRequested(id, kind, properties) {
            const component = Qt.createComponent(Dialogs.dialogUrl(kind))
            if (component.status !== Component.Ready) {
                console.warn("dialog " + kind + ": " + component.errorString())
                Dialogs.close(id, 0)
                return
            }
            const initial = Object.assign({ dialogId: id }, properties)
            host.views[id] = component.createObject(host, initial)
        }
        function onClosed(id, kind, result) {
            const view = host.views[id]
            if (view) {
                if (typeof view.leave === "function") view.leave()
                else view.destroy()
                delete host.views[id]
            }
        }
    }
}
