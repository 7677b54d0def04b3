import QtQuick
import QtQuick.Controls.Material
import Vellora

// The "See All" link of the home screen's lists: the primary colour with a forward arrow.
Row {
    id: link
    objectName: "sellAllText"
    signal clicked()
    readonly property var style: CustomText.sellAllText(Material.theme === Material.Dark)
    spacing: 4

    Text {
        id: label
        objectName: "sellAllLabel"
        text: qsTr("See All")
        font: link.style.font
        color: link.Material.primary
        anchors.verticalCenter: parent.verticalCenter
    }
    VectorIcon {
        name: "forward"
        width: 18
        height: 18
        color: link.Material.primary
        anchors.verticalCenter: parent.verticalCenter
    }

    TapHandler {
        onTapped: link.clicked()
    }
}
