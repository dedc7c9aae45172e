import QtQuick
import Quillnet

// The account pages' decorative background: a soft gradient with two glowing spots, dark or
// light by the appearance. It carries no meaning.
Rectangle {
    radius: 14
    clip: true
    gradient: Gradient {
        GradientStop { position: 0.0; color: Colors.loginBackdropTopColor }
        GradientStop { position: 0.55; color: Colors.loginBackdropMiddleColor }
        GradientStop { position: 1.0; color: Colors.loginBackdropBottomColor }
    }
    SoftGlow {
        x: -parent.width * 0.3
        y: -parent.width * 0.3
        width: parent.width * 0.95
        height: width
        color: Colors.priColor
        strength: Colors.isDark ? 0.35 : 0.25
    }
    SoftGlow {
        x: parent.width * 0.45
        y: parent.height * 0.6
        width: parent.width * 0.8
        height: width
        color: "#8E6CF0"
        strength: Colors.isDark ? 0.22 : 0.14
    }
}
