import QtQuick

// The bare main window. It shows at once with a plain backdrop; the root view is loaded into it
// when the services are ready.
Window {
    id: window
    property bool backdropDark: true

    width: 450
    height: 730
    color: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: window.backdropDark ? "#0A0E1A" : "#F6F8FA"
        visible: mainLoader.status !== Loader.Ready
    }

    Loader {
        id: mainLoader
        objectName: "mainLoader"
        anchors.fill: parent
        asynchronous: false
        // The root view takes the keyboard focus, so keys reach it before any control has it.
        focus: true
    }
}
