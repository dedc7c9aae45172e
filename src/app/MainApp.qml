import QtQuick
import Quillnet

// The root view: the page stack with the home page at the bottom, the loading overlay and the
// toasts above everything. Colours follow the theme live.
//
// It is the focus scope of the window: a key no control takes ends here. Escape closes what is
// on top, as its own close or back control would: a dialog (one that must be answered stays),
// else the top page, else the account menu. While a dialog is open the pages are out of the Tab
// chain.
FocusScope {
    id: root
    objectName: "mainApp"
    anchors.fill: parent
    focus: true

    function closeTop() {
        const dialog = dialogs.topDialog()
        if (dialog) {
            if (typeof dialog.closeByKey === "function") dialog.closeByKey()
            return true
        }
        if (stack.pages.length > 1) {
            Navigator.pop()
            return true
        }
        if (MineModalDialog.open) {
            MineModalDialog.dismissRequested()
            return true
        }
        return false
    }

    Keys.onEscapePressed: (event) => { event.accepted = root.closeTop() }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Colors.themePageBackground
    }

    PageStack {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        enabled: dialogs.count === 0

        HomePageView {}

        Connections {
            target: Navigator
            function onPushRequested(page, properties) {
                stack.push(Navigator.pageUrl(page), properties)
            }
            function onPopRequested() {
                stack.pop()
            }
        }
    }

    // A tap anywhere puts away the on-screen keyboard, without taking the tap from the page.
    TapHandler {
        gesturePolicy: TapHandler.DragThreshold
        // The linter knows Qt.inputMethod only as a QObject, without its methods.
        onTapped: Qt.inputMethod.hide() // qmllint disable type
    }

    // Dialogs sit above every page, below the busy overlay and the toasts.
    DialogHost {
        id: dialogs
        anchors.fill: parent
    }

    LoadingOverlay {
        anchors.fill: parent
    }

    ToastHost {
        anchors.fill: parent
    }
}
