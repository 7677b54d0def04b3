import QtQuick
import QtQuick.Controls.Material
import Vellora

// The "See All" link of the home screen's lists: the primary colour with a forward arrow, underlined under
// the pointer, reachable by Tab and pressed with Space or Enter.
Item {
    id: link
    objectName: "sellAllText"
    signal clicked()
    readonly property var style: CustomText.sellAllText(Material.theme === Material.Dark)
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Link
    Accessible.name: label.text
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()
    Keys.onSpacePressed: link.clicked()

    Row {
        id: row
        spacing: 4
        Text {
            id: label
            objectName: "sellAllLabel"
            text: qsTr("See All")
            font: link.style.font
            color: link.Material.primary
            anchors.verticalCenter: parent.verticalCenter
            // Underlined under the pointer.
            Rectangle {
                visible: hover.hovered
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: parent.color
            }
        }
        VectorIcon {
            name: "forward"
            width: 18
            height: 18
            color: link.Material.primary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: link.clicked() }
    FocusRing {}
}
