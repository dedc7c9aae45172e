import QtQuick
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The home page background. Light theme: the plain page colour. Dark theme: a deep top-to-bottom
// gradient with four quiet decoration layers (light streaks, breathing dots, lights flowing along
// an S-curve, breathing glows). The layers show no state; they exist only in the dark theme and
// only move while the window can be seen (they run on the picture clock). They are built after
// the home page's first frame and fade in. Nothing here is a path item: under the software
// renderer one would repaint the whole window on every frame.
Item {
    id: root
    readonly property bool dark: Colors.isDark

    WindowFace {
        anchors.fill: parent
        topColor: root.dark ? "#0B1224" : Colors.themePageBackground
        middleColor: root.dark ? "#0A0E1A" : Colors.themePageBackground
        bottomColor: root.dark ? "#101A33" : Colors.themePageBackground
    }

    Loader {
        objectName: "homeDecoration"
        anchors.fill: parent
        active: root.dark && AppVisibility.homeDrawn
        sourceComponent: decoration
    }

    Component {
        id: decoration

        Item {
            id: deco
            readonly property real w: width
            readonly property real h: height
            readonly property real ambient: AppVisibility.ambient
            readonly property real pulse: AppVisibility.pulse

            NumberAnimation on opacity { from: 0; to: 1; duration: 400 }

            // Glows: three soft discs breathing with the pulse. They breathe in brightness, not
            // size: a scaled picture is resampled wherever anything moves over it. Each change
            // repaints the whole disc and all under it, so the brightness moves in eight steps
            // each way (about 1 % of the glow's centre each), half as often as the pulse. The
            // brightness is the glow's own strength, rendered anew at each step: a coarse picture
            // drawn at partial opacity goes through the painter's general, unvectorised scaling,
            // which took a third of every idle frame's work for the small repaints over a glow.
            readonly property real glowLevel: 0.75 + Math.round(80 * (pulse - 1.0)) / 32
            Repeater {
                model: [
                    { x: 0.5, y: 0.45, size: 360, color: "#49BBD3", strength: 0.42 },
                    { x: 0.08, y: 0.10, size: 260, color: "#4A90E2", strength: 0.34 },
                    { x: 0.95, y: 0.86, size: 300, color: "#6C5CE7", strength: 0.30 }
                ]
                SoftGlow {
                    required property var modelData
                    x: modelData.x * deco.w - width / 2
                    y: modelData.y * deco.h - height / 2
                    width: modelData.size
                    height: modelData.size
                    color: modelData.color
                    strength: modelData.strength * deco.glowLevel
                    // Faint and wide: about two steps of opacity (one of colour) from one
                    // square of four pixels to the next.
                    coarseness: 4
                }
            }

            // Light streaks gliding across the middle of the page, fading in and out.
            Repeater {
                model: [ { y: 0.36, offset: 0.0, len: 110 }, { y: 0.52, offset: 0.37, len: 80 }, { y: 0.68, offset: 0.71, len: 130 } ]
                LightStreak {
                    required property var modelData
                    readonly property real t: (deco.ambient + modelData.offset) % 1
                    width: modelData.len
                    height: 1.5
                    x: -width + t * (deco.w + width)
                    y: modelData.y * deco.h
                    opacity: 0.8 * Math.sin(t * Math.PI)
                }
            }

            // Dots at fixed places whose size and brightness breathe.
            Repeater {
                model: [ [0.14, 0.20], [0.86, 0.17], [0.10, 0.62], [0.91, 0.55], [0.26, 0.90], [0.75, 0.93] ]
                Rectangle {
                    required property var modelData
                    required property int index
                    readonly property real b: 0.5 + 0.5 * Math.sin(2 * Math.PI * (deco.ambient * 2 + index / 6))
                    x: modelData[0] * deco.w - 3
                    y: modelData[1] * deco.h - 3
                    width: 6
                    height: 6
                    radius: 3
                    color: "#8FE3F2"
                    scale: 0.7 + 0.7 * b
                    opacity: 0.18 + 0.5 * b
                }
            }

            // Lights flowing along an S-curve through the page centre, each with a fading trail.
            Path {
                id: sCurve
                startX: 0.02 * deco.w; startY: 0.22 * deco.h
                PathCubic {
                    x: 0.98 * deco.w; y: 0.80 * deco.h
                    control1X: 1.12 * deco.w; control1Y: 0.28 * deco.h
                    control2X: -0.12 * deco.w; control2Y: 0.72 * deco.h
                }
            }
            Repeater {
                model: 3 * 6 // three lights, each a head and five trail points
                Rectangle {
                    required property int index
                    readonly property int light: Math.floor(index / 6)
                    readonly property int step: index % 6
                    readonly property real head: (deco.ambient + light / 3) % 1
                    readonly property real fade: Math.sin(head * Math.PI)
                    PathInterpolator {
                        id: at
                        path: sCurve
                        progress: Math.max(0, parent.head - parent.step * 0.014)
                    }
                    width: 7 - step
                    height: width
                    radius: width / 2
                    x: at.x - width / 2
                    y: at.y - height / 2
                    color: step === 0 ? "#E6FBFF" : "#7FE3F5"
                    opacity: fade * (step === 0 ? 0.9 : 0.55 * (1 - step / 6))
                }
            }
        }
    }
}
