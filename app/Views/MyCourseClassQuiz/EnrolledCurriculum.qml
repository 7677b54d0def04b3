import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The enrolled course's curriculum: one card per chapter; a lesson opens by its kind, the last opened one
// is outlined.
Column {
    id: tab
    objectName: "enrolledCurriculum"
    readonly property var mine: Registry.get("MyCourseController")
    readonly property bool dark: ThemeService.dark
    spacing: 4
    padding: 12

    Repeater {
        model: tab.mine ? tab.mine.chapters : []
        CustomExpansionTileCard {
            id: chapterCard
            objectName: "myChapterCard" + index
            readonly property var chapter: modelData
            width: tab.width - 24
            title: chapter.position + ". " + chapter.name
            titleRow: Component {
                Row {
                    spacing: 8
                    Text {
                        width: Math.min(implicitWidth, chapterCard.width - 150)
                        text: chapterCard.chapter.position + ". " + chapterCard.chapter.name
                        color: chapterCard.textColor
                        font.family: Assets.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "myChapterTotal"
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
                            objectName: "myLesson" + modelData.index
                            Accessible.name: modelData.title
                            width: chapterCard.width
                            height: 44
                            readonly property bool selected: tab.mine && modelData.lessonId !== undefined
                                                             && modelData.lessonId === tab.mine.selectedLessonId
                            background: Rectangle {
                                color: parent.hovered ? Qt.rgba(0, 0, 0, 0.05) : "transparent"
                                border.width: parent.selected ? 2 : 0
                                border.color: AppStyles.primary(tab.dark)
                                radius: 4
                            }
                            contentItem: Row {
                                spacing: 10
                                CatalogueIcon {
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
                                    readonly property var style: CustomText.courseStructure(tab.dark)
                                    horizontalAlignment: Text.AlignLeft
                                    font: style.font
                                    color: style.color
                                    elide: Text.ElideRight
                                }
                            }
                            onClicked: tab.mine.startOpenLesson(modelData.index)
                        }
                    }
                }
            }
        }
    }
}
