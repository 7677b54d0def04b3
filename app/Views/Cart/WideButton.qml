import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The checkout's bottom-bar button: an icon and a label in the middle; swapped with a short cross-fade.
Button {
    id: button
    property bool dark: false
    property string iconName
    property string label
    property bool shown: true
    background: Rectangle { radius: 12; color: AppStyles.primary(button.dark); opacity: button.enabled ? 1 : 0.5 }
    Accessible.name: label
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 300 } }
    Material.background: AppStyles.primary(dark)
    hoverEnabled: true
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing {}
    contentItem: Item {
        Row {
            spacing: 8
            anchors.centerIn: parent
            CatalogueIcon {
                name: button.iconName
                width: 20
                height: 20
                color: "white"
                visible: button.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: button.label
                color: "white"
                font.family: Assets.fontFamily
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
