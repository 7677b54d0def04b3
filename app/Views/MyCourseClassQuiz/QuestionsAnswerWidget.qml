import QtQuick
import QtQuick.Controls
import Vellora

// The course's questions and answers, newest last.
Column {
    id: tab
    objectName: "questionsAnswerWidget"
    readonly property var mine: Registry.get("MyCourseController")
    readonly property bool dark: ThemeService.dark
    spacing: 10
    padding: 16
    Repeater {
        model: tab.mine ? tab.mine.comments : []
        Column {
            objectName: "comment" + index
            width: tab.width - 32
            spacing: 8
            Row {
                width: parent.width
                spacing: 12
                Avatar { source: modelData.image }
                Text {
                    objectName: "commentName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 52 - dateText.width - 12
                    horizontalAlignment: Text.AlignLeft
                    text: modelData.name
                    font.bold: true
                    color: AppStyles.text(tab.dark)
                    font.family: Assets.fontFamily
                    elide: Text.ElideRight
                }
                Text {
                    id: dateText
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.date
                    color: "#8E99B7"
                    font.family: Assets.fontFamily
                    font.pixelSize: 12
                }
            }
            Text {
                objectName: "commentText"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: modelData.comment
                wrapMode: Text.Wrap
                color: AppStyles.text(tab.dark)
                font.family: Assets.fontFamily
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.5, 0.5, 0.5, 0.3) }
        }
    }
}
