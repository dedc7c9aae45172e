import QtQuick
import QtQuick.Controls
import Quillnet

// Delegates in this file read the ids and model roles around them, which Qt 6.4 cannot declare
// (bound components came with 6.5), so qmllint's unqualified-access check is off here.
// qmllint disable unqualified

// The node page: header, then (once the first load is in) the automatic choice and one
// section per region. The header fades in and the list slides up as the page opens.
Rectangle {
    id: root
    objectName: "changeProxyPage"
    color: Colors.themePageBackground
    radius: 14

    ChangeProxyPage { id: page }

    PremiumHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        opacity: root.headerIn
        onBack: page.back()
        onRefresh: page.refresh()
    }

    Spinner {
        objectName: "nodeListSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        lineWidth: 4
        color: Colors.priColor
        visible: !page.loaded
        running: AppVisibility.active
    }

    ListView {
        id: list
        objectName: "nodeList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        visible: page.loaded
        clip: true
        spacing: 10
        boundsBehavior: Flickable.StopAtBounds
        model: page.rows
        // Every row is made at once and in order (the list is short): the Tab chain follows
        // the order the rows are made in, and a row made late, on scrolling, would join it last.
        cacheBuffer: 100000
        // The rows take the arrow keys themselves; the list would move its own current row.
        keyNavigationEnabled: false
        Accessible.role: Accessible.List
        Accessible.name: "节点列表"
        // Slides up from a tenth of its own height, whatever size the page is given.
        transform: Translate { y: (1 - root.listIn) * list.height * 0.1 }

        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 6 }

        header: Item {
            width: list.width
            height: auto.height + 12
            AutoConnectItem {
                id: auto
                y: 4
                width: parent.width
                selected: page.autoSelected
                onTapped: page.chooseAuto()
            }
        }

        footer: Item { width: list.width; height: 24 }

        delegate: Loader {
            id: row
            required property string kind
            required property string code
            required property string title
            required property bool selected
            required property int bars
            required property int tone
            required property string badge
            required property string latencyText
            required property string loadText
            width: ListView.view.width
            sourceComponent: kind === "heading" ? heading : node

            Component {
                id: heading
                Item {
                    implicitHeight: headingText.implicitHeight + 8
                    Rectangle {
                        anchors.verticalCenter: headingText.verticalCenter
                        x: 2
                        width: 3
                        height: 14
                        radius: 1.5
                        color: Colors.priColor
                    }
                    Text {
                        id: headingText
                        objectName: "sectionHeading"
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        x: 12
                        y: 8
                        text: row.title
                        color: Colors.fontColor
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                }
            }
            Component {
                id: node
                PremiumNodeItem {
                    objectName: "premiumNodeItem_" + row.code
                    code: row.code
                    title: row.title
                    selected: row.selected
                    bars: row.bars
                    tone: row.tone
                    badge: row.badge
                    latencyText: row.latencyText
                    loadText: row.loadText
                    onTapped: page.chooseRegion(row.title, row.code)
                }
            }
        }
    }

    // Entrance progress, 0 to 1.
    property real headerIn: 0
    property real listIn: 0

    ParallelAnimation {
        id: entrance
        NumberAnimation { target: root; property: "headerIn"; from: 0; to: 1; duration: 600; easing.type: Easing.OutCubic }
        NumberAnimation { target: root; property: "listIn"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
    }

    Component.onCompleted: entrance.start()
}
