import QtQuick
import QtQuick.Controls
import Vellora

// The course's files, one row each (download icon and name).
Column {
    id: tab
    objectName: "filesWidget"
    readonly property var mine: Registry.get("MyCourseController")
    readonly property bool dark: ThemeService.dark
    spacing: 4
    padding: 12
    Repeater {
        model: tab.mine ? tab.mine.files : []
        ItemDelegate {
            objectName: "fileRow" + index
            Accessible.name: modelData.fileName
            width: tab.width - 24
            height: 48
            contentItem: Row {
                spacing: 12
                CatalogueIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    name: "download"
                    color: AppStyles.primary(tab.dark)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: tab.width - 80
                    horizontalAlignment: Text.AlignLeft
                    text: modelData.fileName
                    color: AppStyles.text(tab.dark)
                    font.family: Assets.fontFamily
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
            }
        }
    }
}
