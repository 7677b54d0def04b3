import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The curriculum tab: one card per chapter with its lessons.
Column {
    id: tab
    objectName: "curriculumWidget"
    readonly property var home: Registry.get("HomeController")
    readonly property bool dark: ThemeService.dark
    spacing: 8
    padding: 12

    Repeater {
        model: tab.home ? tab.home.chapters : []
        CustomExpansionTileCard {
            id: chapterCard
            objectName: "chapterCard" + index
            readonly property var chapter: modelData
            width: tab.width - 24
            title: chapter.position + ". " + chapter.name
            titleRow: Component {
                Row {
                    spacing: 8
                    Text {
                        width: Math.min(implicitWidth, chapterCard.width - 140)
                        text: chapterCard.chapter.position + ". " + chapterCard.chapter.name
                        textFormat: Text.PlainText
                        color: chapterCard.textColor
                        font.family: Assets.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "chapterTotal"
                        visible: chapterCard.chapter.total !== ""
                        text: chapterCard.chapter.total + " " + qsTr("Hour(s)")
                        color: chapterCard.textColor
                        font.family: Assets.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
            content: Component {
                Column {
                    width: chapterCard.width
                    Repeater {
                        model: chapterCard.chapter.lessons
                        ItemDelegate {
                            objectName: modelData.locked ? "lockedLesson" : "lessonRow" + modelData.index
                            Accessible.name: modelData.title
                            width: chapterCard.width
                            height: 44
                            hoverEnabled: true
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            FocusRing { inset: 1; radius: 4 }
                            contentItem: Row {
                                spacing: 10
                                CatalogueIcon {
                                    objectName: "lessonIcon"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 20
                                    height: 20
                                    name: modelData.icon
                                    color: AppStyles.primary(tab.dark)
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: chapterCard.width - 70
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    readonly property var style: CustomText.courseStructure(tab.dark)
                                    font: style.font
                                    color: style.color
                                    elide: Text.ElideRight
                                }
                            }
                            onClicked: tab.home.openLesson(chapterCard.chapter.position - 1, modelData.index)
                        }
                    }
                }
            }
        }
    }
}
