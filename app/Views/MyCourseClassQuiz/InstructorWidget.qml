import QtQuick
import QtQuick.Controls
import Vellora

// The class's instructor: picture, name, headline, rating and about.
Row {
    id: tab
    objectName: "instructorWidget"
    readonly property var classes: Registry.get("ClassController")
    readonly property var who: classes ? classes.instructor : ({})
    readonly property bool dark: ThemeService.dark
    padding: 16
    spacing: 16

    RoundPicture {
        objectName: "instructorPicture"
        width: 100
        height: 100
        fill: "#D7598F"
        source: tab.who.avatar || ""
    }
    Column {
        width: tab.width - 100 - 48
        spacing: 6
        Text {
            objectName: "instructorName"
            width: parent.width
            text: tab.who.name || ""
            wrapMode: Text.Wrap
            readonly property var style: CustomText.Texth1(tab.dark)
            font: style.font
            color: style.color
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: tab.who.headline || ""
            wrapMode: Text.Wrap
            font.family: Assets.fontFamily
            color: AppStyles.secondaryText(tab.dark)
        }
        StarCounter {
            rating: tab.who.rating || 0
            size: 14
            color: "#FFCF23"
        }
        Text {
            width: parent.width
            text: tab.who.about || ""
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: Assets.fontFamily
            color: AppStyles.text(tab.dark)
        }
    }
}
