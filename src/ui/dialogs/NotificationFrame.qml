import QtQuick
import Quillnet

// A modal notice: dims the window, swallows every tap outside the card, and brings the card in
// by growing it from 0.3 to full size (elastic) while it fades in. dismiss() plays that
// backwards and then closes the dialog; from then on the card takes no input, so no button of a
// closing dialog acts again. A dialog its opener closes leaves the same way (leave()).
Item {
    id: frame
    anchors.fill: parent

    property int dialogId: 0
    // What assistive tools call the dialog (its title).
    property string dialogName: ""
    property real dimOpacity: 0.6
    property int entranceMs: 1000
    property real cardWidth: 370
    property bool animated: true
    property real startScale: 0.3
    property int enterEasing: Easing.OutElastic
    property int exitEasing: Easing.InElastic
    default property alias content: card.data
    readonly property alias card: card

    property bool closing: false
    property bool exitPlayed: false

    Accessible.role: Accessible.Dialog
    Accessible.name: frame.dialogName

    // Called once the dialog is closed. The view stays, taking every press, until its exit has
    // played and a double click's second press would have come: the press that closed it never
    // lands on what lies beneath. Then it goes.
    function leave() {
        closing = true
        if (exitPlayed) { frame.destroy(); return }
        if (animated && !exit.running) { enter.stop(); exit.start() }
        linger.start()
    }
    Timer {
        id: linger
        // Qt 6.4's linter types Qt.styleHints as a plain QObject and cannot see its members.
        interval: Math.max(frame.animated ? frame.entranceMs : 0, Qt.styleHints.mouseDoubleClickInterval) // qmllint disable type
        onTriggered: frame.destroy()
    }

    function dismiss(result) {
        if (closing) return
        closing = true
        if (!animated) { Dialogs.close(frame.dialogId, result || 0); return }
        exit.result = result || 0
        enter.stop()
        exit.start()
    }

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "black"
        opacity: frame.dimOpacity * card.opacity
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Item {
        id: card
        anchors.centerIn: parent
        width: frame.cardWidth
        height: childrenRect.height
        scale: frame.animated ? frame.startScale : 1.0
        opacity: frame.animated ? 0.0 : 1.0
        enabled: !frame.closing
        // While it grows or shrinks, the card is drawn once into a picture that is then scaled:
        // the software renderer would otherwise rasterise every glyph again at each frame's
        // scale, keep the glyphs of ten scales, and build a gradient table per frame's opacity.
        layer.enabled: enter.running || exit.running
        layer.smooth: true
    }

    ParallelAnimation {
        id: enter
        running: frame.animated
        NumberAnimation { target: card; property: "scale"; from: frame.startScale; to: 1.0; duration: frame.entranceMs; easing.type: frame.enterEasing; easing.amplitude: 1.0; easing.period: 0.45 }
        NumberAnimation { target: card; property: "opacity"; from: 0.0; to: 1.0; duration: frame.entranceMs; easing.type: Easing.InOutQuad }
    }
    SequentialAnimation {
        id: exit
        property int result: 0
        ParallelAnimation {
            NumberAnimation { target: card; property: "scale"; to: frame.startScale; duration: frame.entranceMs; easing.type: frame.exitEasing; easing.amplitude: 1.0; easing.period: 0.45 }
            NumberAnimation { target: card; property: "opacity"; to: 0.0; duration: frame.entranceMs; easing.type: Easing.InOutQuad }
        }
        ScriptAction { script: { frame.exitPlayed = true; Dialogs.close(frame.dialogId, exit.result) } }
    }
}
