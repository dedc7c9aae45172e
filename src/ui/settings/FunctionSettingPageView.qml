import QtQuick
import Quillnet

// The advanced settings: three cards of rows under the top bar, in a list that scrolls when the
// window is too short for it. Every colour follows the theme live.
Rectangle {
    id: root
    objectName: "settingPage"
    color: Colors.themePageBackground
    radius: 14

    FunctionSettingPage { id: page }

    component Divider: Rectangle {
        x: 16
        width: parent ? parent.width - 32 : 0
        height: 1
        color: Colors.dividerColor
    }
    component Arrow: MaterialIcon {
        name: "arrow_forward_ios"
        size: 15
        color: Colors.secondaryFontColor
    }

    TopBar {
        id: bar
        width: parent.width
        title: "高级设定"
        backName: "settingBack"
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: cards.height + 30
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: cards
            x: 18
            y: 6
            width: parent.width - 36
            spacing: 14
            opacity: root.shown
            transform: Translate { y: (1 - root.shown) * 24 }

            SettingCard {
                width: parent.width
                ListTile {
                    objectName: "settingDevices"
                    width: parent.width
                    title: "设备管理"
                    symbol: "devices"
                    tappable: true
                    onTapped: page.handlerOpenDevices()
                    Arrow {}
                }
                Divider {}
                ListTile {
                    objectName: "settingLogs"
                    width: parent.width
                    title: "日志查看"
                    symbol: "article"
                    tappable: true
                    onTapped: page.handlerOpenLogs()
                    Arrow {}
                }
                Divider {}
                ListTile {
                    objectName: "settingLogFolder"
                    width: parent.width
                    title: "日志目录"
                    symbol: "folder_open"
                    tappable: true
                    onTapped: page.handlerOpenLogDirectory()
                    Arrow {}
                }
            }

            SettingCard {
                width: parent.width
                ListTile {
                    objectName: "settingRegion"
                    width: parent.width
                    title: "地区选择"
                    subtitle: "选择服务器地区"
                    symbol: "travel_explore"
                    RegionButton {
                        code: page.regionCode
                        displayName: page.regionName
                        onClicked: page.handlerChooseRegion()
                    }
                }
            }

            SettingCard {
                width: parent.width
                ThemeSelector {
                    objectName: "settingTheme"
                    width: parent.width
                    entries: page.themeEntries
                    onChosen: (mode) => page.handlerThemeMode(mode)
                }
                Divider {}
                RadioItem {
                    objectName: "settingNetProtect"
                    switchName: "netProtectSwitch"
                    width: parent.width
                    title: "站点保护"
                    symbol: "shield"
                    value: page.netProtect
                    onToggled: (on) => page.netProtect = on
                }
                Divider {}
                RadioItem {
                    objectName: "settingAdsProtect"
                    switchName: "adsProtectSwitch"
                    width: parent.width
                    title: "广告拦截"
                    symbol: "block"
                    value: page.adsProtect
                    onToggled: (on) => page.adsProtect = on
                }
            }
        }
    }

    // Entrance progress, 0 to 1: the cards rise and fade in as the page opens.
    property real shown
    NumberAnimation on shown { from: 0; to: 1; duration: 350; easing.type: Easing.OutCubic }
}
