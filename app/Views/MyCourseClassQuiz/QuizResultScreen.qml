import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The answer review: each question with the student's answer, the right and wrong options and a picture
// saying whether the question was answered right.
Page {
    id: page
    objectName: "quizResultScreen"
    readonly property var qc: Registry.use("QuestionController", page)
    readonly property bool dark: ThemeService.dark
    Component.onDestruction: Registry.leave("QuestionController", page)
    background: Rectangle { color: AppStyles.background(page.dark) }
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }

    Spinner {
        anchors.centerIn: parent
        visible: page.qc ? page.qc.isProcessingResult : false
        running: visible
    }

    ListView {
        id: list
        objectName: "reviewList"
        anchors.fill: parent
        anchors.margins: 16
        visible: page.qc ? !page.qc.isProcessingResult : false
        spacing: 15
        clip: true
        model: page.qc ? page.qc.reviewRows : []
        header: Text {
            width: list.width
            horizontalAlignment: Text.AlignLeft
            visible: page.qc ? page.qc.hasDuration : false
            height: visible ? implicitHeight + 12 : 0
            text: page.qc ? page.qc.timeTaken : ""
            color: AppStyles.text(page.dark)
            font.family: Assets.fontFamily
        }
        delegate: Column {
            id: block
            required property var modelData
            width: list.width
            spacing: 8
            Row {
                width: parent.width
                spacing: 4
                Text {
                    text: block.modelData.number
                    color: AppStyles.text(page.dark)
                    font.bold: true
                    font.family: Assets.fontFamily
                }
                QuizHtml {
                    width: parent.width - 40
                    text: block.modelData.html
                    color: AppStyles.text(page.dark)
                }
            }
            Row {
                visible: block.modelData.text
                width: parent.width
                spacing: 4
                Text {
                    text: qsTr("Answer") + ": "
                    color: AppStyles.text(page.dark)
                    font.bold: true
                    font.family: Assets.fontFamily
                }
                QuizHtml {
                    width: block.width - 100
                    text: block.modelData.answer
                    color: AppStyles.text(page.dark)
                }
            }
            Row {
                visible: !block.modelData.text
                width: parent.width
                Column {
                    width: parent.width - 50
                    spacing: 4
                    Repeater {
                        model: block.modelData.options
                        delegate: Row {
                            required property var modelData
                            width: parent ? parent.width : 0
                            spacing: 8
                            Text {
                                text: modelData.right ? "✓" : "✕"
                                color: modelData.right ? "#2e7d32" : "#c62828"
                                font.bold: true
                                font.pixelSize: 16
                            }
                            Text {
                                text: modelData.title
                                textFormat: Text.PlainText
                                color: AppStyles.text(page.dark)
                                font.family: Assets.fontFamily
                            }
                        }
                    }
                }
                Image {
                    width: 50
                    height: 50
                    visible: block.modelData.verdict !== ""
                    source: block.modelData.verdict === "right" ? Assets.url("images/quiz_correct.png")
                          : block.modelData.verdict === "wrong" ? Assets.url("images/quiz_wrong.png") : ""
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
    }
}
