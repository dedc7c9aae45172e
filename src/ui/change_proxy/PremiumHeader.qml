import QtQuick
import Quillnet

// The node page's top bar: back, the privacy line with its shield, refresh, and a faint globe
// behind it all. Dragging the bar moves the frameless window.
Item {
    id: root
    objectName: "premiumHeader"
    signal back()
    signal refresh()

    implicitHeight: 76

    MouseArea {
        anchors.fill: parent
        onPressed: if (Window.window) Window.window.startSystemMove()
    }

    MaterialIcon {
        objectName: "headerGlobe"
        // A watermark centred on the refresh button, as if the button sat on the globe.
        anchors.horizontalCenter: refresh.horizontalCenter
        anchors.verticalCenter: refresh.verticalCenter
        name: "public"
        size: 124
        color: Colors.priColor
        opacity: Colors.isDark ? 0.07 : 0.06
    }

    component RoundButton: Rectangle {
        id: button
        property string icon
        property string label
        signal clicked()
        width: 40
        height: 40
        radius: 12
        // Opaque, so the watermark never shows through.
        color: Colors.nodeCardColor
        border.width: 1
        border.color: hover.containsMouse ? Colors.priColor
                                          : Colors.headerBorderColor
        Behavior on border.color { ColorAnimation { duration: 120 } }
        MaterialIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 20
            color: Colors.fontColor
        }
        PressArea {
            id: hover
            anchors.fill: parent
            hoverEnabled: true
            name: button.label
            ringRadius: button.radius + 3
            onActivated: button.clicked()
            onPressedChanged: button.scale = pressed ? 0.92 : 1.0
        }
        Behavior on scale { NumberAnimation { duration: 90 } }
    }

    RoundButton {
        objectName: "headerBack"
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        icon: "arrow_back_ios_new"
        label: "返回"
        onClicked: root.back()
    }

    Rectangle {
        id: chip
        anchors.centerIn: parent
        width: line.implicitWidth + 30
        height: 32
        radius: 16
        color: Colors.onlineBadgeColor
        border.width: 1
        border.color: Colors.onlineBadgeBorderColor

        Row {
            id: line
            anchors.centerIn: parent
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "verified_user"
                size: 15
                color: Colors.successColor
            }
            Text {
                objectName: "headerPrivacyLine"
                Accessible.role: Accessible.Heading
                Accessible.name: text
                anchors.verticalCenter: parent.verticalCenter
                text: "保护隐私 • 专线优化"
                color: Colors.fontColor
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }
    }

    RoundButton {
        id: refresh
        objectName: "headerRefresh"
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        icon: "refresh"
        label: "刷新"
        onClicked: root.refresh()
    }
}
