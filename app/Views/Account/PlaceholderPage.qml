import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A screen opened over the shell whose content arrives with a later part of the app: a title, a back
// arrow and a short note.
Page {
    id: page
    objectName: "placeholderPage"
    property string heading: ""
    background: Item {}
    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Row {
            anchors.fill: parent
            spacing: 4
            IconButton {
                objectName: "placeholderBack"
                tip: qsTr("Back")
                contentItem: Glyph { name: "back"; width: 24; height: 24; color: page.Material.foreground }
                onClicked: Navigation.back()
            }
            Label {
                objectName: "placeholderTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: page.heading
                font.pixelSize: 20
                font.family: Assets.fontFamily
                font.weight: Font.DemiBold
            }
        }
    }
    Label {
        anchors.centerIn: parent
        width: LayoutRules.columnWidth(parent.width, LayoutRules.formColumn)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: page.heading
        color: AppStyles.secondaryText(ThemeService.dark)
        font.pixelSize: 16
        font.family: Assets.fontFamily
    }
}
