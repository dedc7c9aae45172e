import QtQuick
import Quillnet

// A page's top bar: back arrow on the left, the title centred. The arrow closes the top page.
Item {
    id: root
    property string title: ""
    property alias backName: back.objectName
    implicitHeight: 56

    Back {
        id: back
        objectName: "topBarBack"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        objectName: "topBarTitle"
        Accessible.role: Accessible.Heading
        Accessible.name: root.title
        anchors.centerIn: parent
        text: root.title
        color: Colors.fontColor
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
}
