import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One of the student's quizzes: the instructions with "Start Quiz", the attempts, and the questions about it.
Page {
    id: page
    objectName: "myQuizDetailsPage"
    readonly property var quiz: Registry.get("QuizController")
    readonly property var session: Registry.get("DashboardController")
    readonly property bool dark: ThemeService.dark
    readonly property bool qaTab: tabs.currentIndex === 2
    background: null
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }

    ScreenKeys { onRefresh: page.quiz.loadDetails() }

    Connections {
        target: page.quiz
        function onCommentTextChanged() {
            if (field.text !== page.quiz.commentText) field.text = page.quiz.commentText;
        }
    }

    Spinner {
        objectName: "quizDetailsBusy"
        anchors.centerIn: parent
        running: page.quiz ? page.quiz.isLoadingDetails : false
        visible: running
    }

    Column {
        id: top
        width: parent.width
        visible: page.quiz ? !page.quiz.isLoadingDetails : false
        Rectangle {
            width: parent.width
            height: 96
            color: AppStyles.primary(page.dark)
            Text {
                objectName: "quizDetailsTitle"
                anchors.fill: parent
                anchors.margins: 16
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: page.quiz ? page.quiz.quizTitle : ""
                color: "white"
                font.pixelSize: 22
                font.bold: true
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                font.family: Assets.fontFamily
            }
        }
        TabBar {
            id: tabs
            objectName: "MyQuizDetailsTabController"
            width: parent.width
            Material.accent: AppStyles.primary(page.dark)
            Repeater {
                model: ["Instruction", "Results", "Q/A"]
                TabButton {
                    required property string modelData
                    required property int index
                    objectName: "quizDetailsTab" + index
                    text: qsTr(modelData)
                    font.family: Assets.fontFamily
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.qaTab ? composer.height : (startButton.visible ? 72 : 0)
        width: parent.width
        visible: top.visible
        contentHeight: tabBody.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Loader {
            id: tabBody
            width: Math.min(flick.width, LayoutRules.readingColumn + 32)
            x: (flick.width - width) / 2
            sourceComponent: tabs.currentIndex === 0 ? instructionTab : tabs.currentIndex === 1 ? resultsTab : qaBody
        }
    }

    Component {
        id: instructionTab
        Column {
            padding: 16
            spacing: 10
            Text {
                text: qsTr("Instruction")
                font.bold: true
                font.pixelSize: 18
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
            QuizHtml {
                objectName: "quizInstruction"
                width: tabBody.width - 32
                text: page.quiz ? page.quiz.instructionHtml : ""
                color: AppStyles.text(page.dark)
            }
            Text {
                text: qsTr("Quiz Time")
                font.bold: true
                font.pixelSize: 18
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
            Text {
                objectName: "quizDetailsTime"
                text: page.quiz ? page.quiz.quizTimeText : ""
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
        }
    }

    Component {
        id: resultsTab
        Column {
            objectName: "resultsWidget"
            padding: 16
            spacing: 0
            readonly property real w: tabBody.width - 32
            Text {
                objectName: "noResults"
                visible: page.quiz ? page.quiz.hasAttemptList && page.quiz.attemptRows.length === 0 : false
                text: qsTr("No resutls found")
                font.pixelSize: 18
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
            Row {
                visible: page.quiz ? !(page.quiz.hasAttemptList && page.quiz.attemptRows.length === 0) : false
                height: 36
                Repeater {
                    model: [["Date", 2], ["Mark", 1], ["%", 1], ["Rating", 1]]
                    Text {
                        required property var modelData
                        width: parent.parent.w * modelData[1] / 5
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData[0] === "%" ? "%" : qsTr(modelData[0])
                        font.bold: true
                        color: AppStyles.text(page.dark)
                        font.family: Assets.fontFamily
                    }
                }
            }
            Repeater {
                model: page.quiz ? page.quiz.attemptRows : []
                delegate: Rectangle {
                    id: attemptRow
                    required property var modelData
                    required property int index
                    objectName: "attemptRow" + index
                    width: parent.w
                    height: 44
                    color: hover.hovered ? AppStyles.hover(page.dark) : "transparent"
                    Rectangle { width: parent.width; height: 1; color: AppStyles.secondaryText(page.dark); opacity: 0.3 }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: [[attemptRow.modelData.date, 2], [" " + attemptRow.modelData.mark, 1],
                                    [attemptRow.modelData.percentage, 1]]
                            Text {
                                required property var modelData
                                width: attemptRow.width * modelData[1] / 5
                                text: modelData[0]
                                color: AppStyles.text(page.dark)
                                font.family: Assets.fontFamily
                            }
                        }
                        Rectangle {
                            objectName: "attemptBadge" + attemptRow.index
                            // 0 pending, 1 failed, 2 any other verdict
                            readonly property int badge: attemptRow.modelData.badge
                            width: badgeText.implicitWidth + 16
                            height: 24
                            radius: 12
                            color: badge === 0 ? "#ECEFF1" : badge === 1 ? "#d32f2f" : AppStyles.primary(page.dark)
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: attemptRow.modelData.verdict
                                color: parent.badge === 0 ? "#455A64" : "white"
                                font.pixelSize: 12
                                font.family: Assets.fontFamily
                            }
                        }
                    }
                    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    TapHandler {
                        onTapped: {
                            Navigation.push(Qt.resolvedUrl("QuizResultScreen.qml"), {});
                            const qc = Registry.get("QuestionController");
                            if (qc) qc.openAttemptReview(attemptRow.modelData.id);
                        }
                    }
                }
            }
        }
    }

    Component {
        id: qaBody
        Column {
            padding: 16
            spacing: 10
            Repeater {
                model: page.quiz ? page.quiz.comments : []
                Column {
                    objectName: "quizComment" + index
                    width: tabBody.width - 32
                    spacing: 6
                    Row {
                        width: parent.width
                        spacing: 12
                        Avatar { source: modelData.image; fallback: Assets.url("images/fcimg.png") }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            font.bold: true
                            color: AppStyles.text(page.dark)
                            font.family: Assets.fontFamily
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.date
                            color: AppStyles.secondaryText(page.dark)
                            font.family: Assets.fontFamily
                        }
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: modelData.comment
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        color: AppStyles.text(page.dark)
                        font.family: Assets.fontFamily
                    }
                }
            }
        }
    }

    // "Start Quiz", docked at the bottom, only when the quiz allows another attempt.
    Button {
        id: startButton
        objectName: "quizDetailsStart"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        visible: top.visible && tabs.currentIndex === 0 && page.quiz && page.quiz.canStart
        text: qsTr("Start Quiz")
        background: Rectangle { implicitWidth: 180; implicitHeight: 44; radius: 6; color: AppStyles.primary(page.dark) }
        contentItem: Text {
            text: parent.text; color: "white"; font.bold: true; font.family: Assets.fontFamily
            horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
        }
        onClicked: startDialog.open()
    }
    QuizStartDialog {
        id: startDialog
        fromLesson: false
    }

    // The Q/A tab's composer.
    Rectangle {
        id: composer
        visible: page.qaTab && top.visible
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.max(56, field.implicitHeight + 16)
        color: AppStyles.background(page.dark)
        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            Avatar { anchors.verticalCenter: parent.verticalCenter; source: page.session && page.session.currentUser ? (page.session.currentUser.image || "") : "" }
            TextArea {
                id: field
                objectName: "quizCommentField"
                width: parent.width - 100
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Add Comment")
                wrapMode: TextArea.Wrap
                font.family: Assets.fontFamily
                onTextChanged: if (page.quiz) page.quiz.commentText = text
                Keys.onPressed: function(event) {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                        page.quiz.send();
                        event.accepted = true;
                    }
                }
            }
            IconButton {
                objectName: "quizSendComment"
                anchors.verticalCenter: parent.verticalCenter
                enabled: page.quiz ? page.quiz.canSend : false
                tip: qsTr("Send")
                // Points the way the line is written.
                contentItem: Text {
                    text: "➤"
                    color: AppStyles.primary(page.dark)
                    font.pixelSize: 20
                    rotation: page.LayoutMirroring.enabled ? 180 : 0
                }
                onClicked: page.quiz.send()
            }
        }
    }
}
