import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The description tab: the course's HTML text.
Column {
    id: tab
    objectName: "descriptionWidget"
    readonly property var home: Registry.get("HomeController")
    readonly property bool dark: ThemeService.dark
    spacing: 12
    padding: 16

    Text {
        objectName: "courseAbout"
        width: tab.width - 32
        text: tab.home ? tab.home.courseAbout : ""
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: AppStyles.text(tab.dark)
        font.pixelSize: 14
        font.family: Assets.fontFamily
        onLinkActivated: function(link) { Qt.openUrlExternally(link) }
    }
}
