import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The quiz screen of an opened attempt: the header with the quiz title, "Question n/N" with the countdown,
// the palette, one card per question on a pager that only the program moves, and the ending's processing
// panel. Every rule and the answers themselves live in QuestionController.
Page {
    id: page
    objectName: "startQuizPage"
    readonly property var qc: Registry.use("QuestionController", page)
    readonly property bool dark: ThemeService.dark
    // The window's back action (Esc, Alt+Left) asks before leaving, as the arrow does.
    readonly property bool keepsBack: true
    function backStep() { leaveDialog.open() }

    Component.onCompleted: {
        if (qc) qc.start();
        watchWindow();
        page.forceActiveFocus();
    }
    // 1-9 tick an option, Enter sends; a text answer keeps its digits and sends with Ctrl+Enter.
    Keys.onPressed: function(event) {
        if (!leaveDialog.opened && page.qc && page.qc.keyPressed(event.key, event.modifiers))
            event.accepted = true;
    }
    Component.onDestruction: Registry.leave("QuestionController", page)

    // Absences: the window (or the program's window around it) minimised or hidden, then shown again.
    // Focus changes alone do not count.
    property bool windowWatched: false
    function watchWindow() {
        if (!windowWatched && page.qc && page.Window.window) {
            page.qc.watchWindow(page.Window.window);
            windowWatched = true;
        }
    }
    Window.onWindowChanged: watchWindow()
    Connections {
        target: page.qc
        function onSummaryReady() {
            Navigation.push(Qt.resolvedUrl("MyQuizResultSummary.qml"), {})
        }
        // The window's close button during the attempt asks the same question.
        function onLeaveAsked() { leaveDialog.open() }
    }

    background: Rectangle { color: page.dark ? "#1d2330" : "#2b3245" }

    header: Item {
        height: 100
        Image {
            x: 16
            y: 10
            width: 80
            height: 30
            source: Assets.url("images/logo.png")
            fillMode: Image.PreserveAspectFit
        }
        Row {
            x: 8
            y: 50
            spacing: 8
            IconButton {
                objectName: "quizBack"
                tip: qsTr("Back")
                contentItem: VectorIcon { name: "back"; color: "white" }
                onClicked: page.backStep()
            }
            Text {
                objectName: "quizTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: page.qc ? page.qc.quizTitle : ""
                color: "white"
                font.pixelSize: 18
                font.bold: true
                font.family: Assets.fontFamily
                elide: Text.ElideRight
                width: page.width - 80
            }
        }
    }

    Text {
        objectName: "quizWarmUp"
        anchors.centerIn: parent
        visible: page.qc && page.qc.isWarmingUp
        text: "data-------->"
        color: "white"
        font.family: Assets.fontFamily
    }

    Column {
        objectName: "quizProcessing"
        anchors.centerIn: parent
        spacing: 16
        visible: page.qc && !page.qc.isWarmingUp && page.qc.isProcessingResult
        Spinner { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
        Text {
            text: qsTr("Quiz Result Processing. Please wait")
            color: "white"
            font.family: Assets.fontFamily
            font.pixelSize: 16
        }
    }

    // The ending was refused or did not reach the server: the attempt stays closed to answers, and the
    // ending can be tried again.
    Column {
        objectName: "quizEndFailed"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 12
        visible: page.qc && !page.qc.isProcessingResult && page.qc.endFailure !== ""
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Error")
            color: AppStyles.errorText(true)
            font.bold: true
            font.pixelSize: 18
            font.family: Assets.fontFamily
        }
        Text {
            objectName: "quizEndFailedReason"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.qc ? page.qc.endFailure : ""
            color: "white"
            font.family: Assets.fontFamily
        }
        Button {
            objectName: "quizEndRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Retry")
            font.family: Assets.fontFamily
            background: Rectangle { implicitWidth: 100; implicitHeight: 40; radius: 4; color: AppStyles.primary(false) }
            contentItem: Text {
                text: parent.text; color: "white"; font.bold: true; font.family: Assets.fontFamily
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
            }
            onClicked: page.qc.retryEnding()
        }
    }

    Text {
        objectName: "quizNoData"
        anchors.centerIn: parent
        visible: page.qc && !page.qc.isWarmingUp && !page.qc.ending && page.qc.questionCount === 0
        text: qsTr("No Data Available")
        color: "white"
        font.pixelSize: 16
        font.family: Assets.fontFamily
    }

    Item {
        id: body
        objectName: "quizBody"
        anchors.fill: parent
        anchors.margins: 12
        visible: page.qc && !page.qc.isWarmingUp && !page.qc.ending && page.qc.questionCount > 0

        Item {
            id: topRow
            width: parent.width
            height: 48
            Text {
                objectName: "quizCounter"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: page.qc ? page.qc.questionCounter : ""
                color: "white"
                font.pixelSize: 18
                font.bold: true
                font.family: Assets.fontFamily
            }
            // The warning before the end, for the screen reader (an alert it reads out) and on screen.
            Rectangle {
                objectName: "quizAnnouncement"
                anchors.centerIn: parent
                visible: page.qc ? page.qc.announcement !== "" : false
                width: announcementText.implicitWidth + 24
                height: 32
                radius: 16
                color: "#ff5252"
                Accessible.role: Accessible.AlertMessage
                Accessible.name: page.qc ? page.qc.announcement : ""
                Text {
                    id: announcementText
                    objectName: "announcementText"
                    anchors.centerIn: parent
                    text: page.qc ? page.qc.announcement : ""
                    color: "white"
                    font.bold: true
                    font.pixelSize: 14
                    font.family: Assets.fontFamily
                }
            }
            QuizTimer {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                qc: page.qc
            }
        }

        QuestionSelector {
            id: selector
            anchors.top: topRow.bottom
            anchors.topMargin: 8
            width: parent.width
            qc: page.qc
        }

        ListView {
            id: pager
            objectName: "quizPager"
            anchors.top: selector.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            width: parent.width
            orientation: ListView.Horizontal
            interactive: false
            clip: true
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: 0
            preferredHighlightEnd: width
            highlightMoveDuration: 200
            highlightMoveVelocity: -1
            // Cards keep nothing of their own: their answers are the controller's.
            cacheBuffer: 0
            model: page.qc ? page.qc.questionCount : 0
            currentIndex: page.qc ? page.qc.currentIndex : 0
            delegate: QuestionCard {
                width: pager.width
                height: pager.height
                index: model.index
                qc: page.qc
            }
        }
    }

    CustomAlertDialog {
        id: leaveDialog
        objectName: "leaveQuizDialog"
        title: qsTr("Do you want to leave the Quiz?")
        titleColor: "black"
        // How many questions are still without an answer, when some are.
        text: page.qc ? page.qc.leaveDetail : ""
        noAction: function() { page.qc.stay() }
        yesAction: function() { page.qc.finalSubmit() }
    }

    // The absence warning: no buttons, closes by itself.
    Popup {
        objectName: "absenceDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(400, page.width - 40)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: page.qc ? page.qc.absenceMessage !== "" : false
        background: Rectangle { radius: 8; color: "white" }
        contentItem: Column {
            // In the window's overlay: the direction is the page's.
            LayoutMirroring.enabled: page.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            spacing: 10
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: qsTr("Warning")
                font.bold: true
                font.pixelSize: 16
                color: "black"
                font.family: Assets.fontFamily
            }
            Text {
                objectName: "absenceMessage"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: page.qc ? page.qc.absenceMessage : ""
                color: "red"
                font.family: Assets.fontFamily
            }
        }
    }
}
