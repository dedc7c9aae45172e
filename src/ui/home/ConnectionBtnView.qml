import QtQuick
import Quillnet

// The connect control: ripple (connected), shimmer and "智能路由" (disconnected), the round
// button with its status icon. Behaviour lives in ConnectionBtn; this file only draws it.
Item {
    id: root
    objectName: "connectionBtn"
    width: 300
    height: 300

    readonly property alias controller: ctl
    readonly property bool seen: AppVisibility.homeSeen
    readonly property int kind: ctl.iconKind
    readonly property bool idle: kind === ConnectionBtn.IdleIcon
    readonly property bool connected: kind === ConnectionBtn.ConnectedIcon
    readonly property bool moving: kind === ConnectionBtn.StartingSpinner || kind === ConnectionBtn.StoppingSpinner
    // What a screen reader says the button is: the words the screen shows for the state (the
    // label while disconnected, the notices while moving), and "已连接" while connected.
    readonly property string spokenState: root.connected ? "已连接"
        : kind === ConnectionBtn.StartingSpinner ? "正在连接中，请稍候..."
        : kind === ConnectionBtn.StoppingSpinner ? "正在断开连接，请稍候..."
        : "智能路由，未连接"

    ConnectionBtn { id: ctl }

    // 1. Rings flowing out while connected. Built only then: each ring's round corners are
    // held as a picture of its full size (about 1 MB for the four).
    Loader {
        anchors.centerIn: parent
        active: ctl.showRipple
        sourceComponent: WaterRipple {
            width: 290
            height: 290
            running: AppVisibility.homeSeen
            color: Colors.priColor
        }
    }

    // The glow under the button: primary while idle, green while connected.
    SoftGlow {
        anchors.centerIn: parent
        width: root.connected ? 200 : 250
        height: width
        visible: !root.moving
        color: root.connected ? Colors.successColor : Colors.priColor
        strength: Colors.isDark ? 0.9 : 0.6
    }

    Item {
        id: disc
        anchors.centerIn: parent
        width: root.connected ? 128 : 168
        height: width
        readonly property real borderWidth: root.idle ? 0 : 2
        readonly property color topColor: root.idle ? Qt.lighter(Colors.priColor, 1.18) : (root.connected ? "#FFFFFF" : Colors.surfaceColor)
        readonly property color bottomColor: root.idle ? Qt.darker(Colors.priColor, 1.45) : (root.connected ? Colors.connectedButtonEndColor : Qt.darker(Colors.surfaceColor, Colors.isDark ? 1.25 : 1.04))

        FaceDisc {
            anchors.fill: parent
            topColor: disc.topColor
            bottomColor: disc.bottomColor
            borderWidth: disc.borderWidth
            borderColor: root.moving ? Qt.rgba(Colors.borderColor.r, Colors.borderColor.g, Colors.borderColor.b, 0.8)
                                     : Qt.rgba(Colors.successColor.r, Colors.successColor.g, Colors.successColor.b, 0.55)
        }

        // The square inside the round face, in the same gradient. A picture hides nothing
        // under it from the software renderer; this square does, so the glows and the
        // backdrop under the face are not drawn again whenever the shimmer or a glow changes.
        Rectangle {
            id: faceSquare
            readonly property real start: (disc.height - height) / 2 / disc.height
            readonly property real end: 1 - start
            function shade(t: real): color {
                return Qt.rgba(disc.topColor.r + (disc.bottomColor.r - disc.topColor.r) * t,
                               disc.topColor.g + (disc.bottomColor.g - disc.topColor.g) * t,
                               disc.topColor.b + (disc.bottomColor.b - disc.topColor.b) * t, 1)
            }
            anchors.centerIn: parent
            width: Math.floor((disc.width - 2 * disc.borderWidth - 2) / Math.SQRT2)
            height: width
            // Over a face that is not opaque it would show twice.
            visible: disc.topColor.a === 1 && disc.bottomColor.a === 1
            gradient: Gradient {
                GradientStop { position: 0.0; color: faceSquare.shade(faceSquare.start) }
                GradientStop { position: 1.0; color: faceSquare.shade(faceSquare.end) }
            }
        }

        // Disconnected: the power mark.
        ImageMark {
            anchors.centerIn: parent
            width: 68
            height: 68
            visible: root.idle
            source: "qrc:/Quillnet/assets/images/home/home_btn.png"
        }

        // Connected: the shield in the primary colour.
        TintedImage {
            anchors.centerIn: parent
            width: 60
            height: 60
            visible: root.connected
            source: "qrc:/Quillnet/assets/images/start_btn.png"
            color: Colors.priColor
        }

        // Starting (blue) or stopping (orange).
        Spinner {
            anchors.centerIn: parent
            width: 70
            height: 70
            visible: root.moving
            running: root.seen && root.moving
            color: root.kind === ConnectionBtn.StoppingSpinner ? Colors.warningColor : Colors.priColor
        }

        // 2. The idle shimmer: a bright diagonal band across the round face.
        ShimmerDisc {
            anchors.fill: parent
            visible: ctl.showShimmer && ctl.shimmerPlaying && root.seen
            position: 0.5 + ctl.shimmerSweep * 0.42
            halfWidth: 0.2
            peak: 0.38
        }

        // 3. The button itself: always enabled; a press runs one activation.
        PressArea {
            objectName: "connectButton"
            anchors.fill: parent
            name: root.spokenState
            description: root.connected ? "断开连接" : "连接"
            checkable: true
            checked: root.connected
            ringRadius: width / 2 + 4
            ringOutset: 4
            onActivated: ctl.press()
            onPressedChanged: disc.scale = pressed ? 0.96 : 1.0
        }
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    // 4. The label, only while disconnected.
    Text {
        objectName: "smartRouteLabel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: disc.bottom
        anchors.topMargin: 26
        visible: ctl.showLabel
        text: "智能路由"
        color: Colors.fontColor
        opacity: 0.85
        font.pixelSize: 15
        font.letterSpacing: 2
    }
}
