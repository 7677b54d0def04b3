import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// What the finished attempt earned: the time taken and, once the marking is complete, the counters and
// "Show Results". Its back arrow closes it and the quiz screen beneath it.
Page {
    id: page
    objectName: "quizResultSummary"
    readonly property var qc: Registry.use("QuestionController", page)
    readonly property bool dark: ThemeService.dark
    readonly property bool keepsBack: true
    function backStep() { Navigation.popMany(2) }
    Component.onDestruction: Registry.leave("QuestionController", page)

    background: Rectangle { color: AppStyles.background(page.dark) }

    header: Item {
        height: 56
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 8
            spacing: 12
            IconButton {
                objectName: "summaryBack"
                tip: qsTr("Back")
                contentItem: VectorIcon { name: "back"; color: AppStyles.text(page.dark) }
                onClicked: page.backStep()
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 80
                height: 30
                source: Assets.url("images/logo.png")
                fillMode: Image.PreserveAspectFit
            }
        }
    }

    Spinner {
        anchors.centerIn: parent
        visible: page.qc ? page.qc.isProcessingResult : false
        running: visible
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 32
        visible: page.qc ? !page.qc.isProcessingResult : false
        clip: true
        Column {
            id: column
            y: 16
            width: Math.min(parent.width - 32, LayoutRules.readingColumn)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160
                height: 160
                source: Assets.url("images/quiz.png")
                fillMode: Image.PreserveAspectFit
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Congratulations! You’ve completed Quiz Test")
                color: AppStyles.text(page.dark)
                font.pixelSize: 22
                font.bold: true
                font.family: Assets.fontFamily
            }
            Text {
                objectName: "summaryTimeTaken"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.qc ? page.qc.timeTaken : ""
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
            Row {
                objectName: "summaryCounters"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                visible: page.qc ? page.qc.resultPublished : false
                Repeater {
                    model: [
                        { key: "Correct", sign: "✓", color: "#2e7d32", value: page.qc ? page.qc.correctText : "" },
                        { key: "Wrong", sign: "✕", color: "#c62828", value: page.qc ? page.qc.wrongText : "" },
                        { key: "Skipped", sign: "○", color: "#c62828", value: page.qc ? page.qc.skippedText : "" }
                    ]
                    delegate: Column {
                        required property var modelData
                        spacing: 4
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.sign
                            color: modelData.color
                            font.pixelSize: 26
                            font.bold: true
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr(modelData.key)
                            color: AppStyles.text(page.dark)
                            font.family: Assets.fontFamily
                        }
                        Text {
                            objectName: "summary" + modelData.key
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.value
                            color: AppStyles.text(page.dark)
                            font.bold: true
                            font.family: Assets.fontFamily
                        }
                    }
                }
            }
            Button {
                objectName: "showResults"
                visible: page.qc ? page.qc.resultPublished : false
                width: parent.width
                text: qsTr("Show Results")
                background: Rectangle { implicitHeight: 44; radius: 6; color: AppStyles.primary(page.dark) }
                contentItem: Text {
                    text: parent.text; color: "white"; font.bold: true; font.family: Assets.fontFamily
                    horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                }
                onClicked: Navigation.push(Qt.resolvedUrl("QuizResultScreen.qml"), {})
            }
            Text {
                objectName: "summaryPending"
                visible: page.qc ? !page.qc.resultPublished : false
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Please wait till completion marking process")
                color: AppStyles.text(page.dark)
                font.bold: true
                font.family: Assets.fontFamily
            }
        }
    }
}
