import QtQuick
import Quillnet

// The root view: the page stack with the home page at the bottom, the loading overlay and the
// toasts above everything. Colours follow the theme live.
Item {
    id: root
    objectName: "mainApp"
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Colors.themePageBackground
    }

    PageStack {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent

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
        anchors.fill: parent
    }

    LoadingOverlay {
        anchors.fill: parent
    }

    ToastHost {
        anchors.fill: parent
    }
}
