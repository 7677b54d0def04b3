import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Asks before a lesson's quiz starts: its time, "Cancel" and "Start" (an indicator while it starts).
Dialog {
    id: dialog
    objectName: "quizStartDialog"
    readonly property var quiz: Registry.get("QuizController")
    readonly property var site: Registry.get("SiteController")
    // Opened from a quiz lesson of an enrolled course, or from a quiz's details page.
    property bool fromLesson: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    modal: true
    closePolicy: Popup.CloseOnEscape
    Material.theme: Material.Light
    background: Rectangle { radius: 8; color: "white" }

    Connections {
        target: dialog.quiz
        function onQuizStarted() { dialog.close() }
    }

    contentItem: Column {
        spacing: 12
        // The dialog lives on the window's overlay, outside the screens: it takes the direction itself.
        LayoutMirroring.enabled: dialog.site ? dialog.site.layoutRtl : false
        LayoutMirroring.childrenInherit: true
        Text {
            objectName: "quizDialogTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "Start Quiz"
            color: "black"
            font.pixelSize: 16
            font.bold: true
            font.family: Assets.fontFamily
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: qsTr("Do you want to start the quiz?")
            color: "black"
            wrapMode: Text.Wrap
            font.family: Assets.fontFamily
        }
        Text {
            objectName: "quizTimeLine"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: dialog.quiz ? dialog.quiz.quizTimeLine : ""
            color: "black"
            wrapMode: Text.Wrap
            font.family: Assets.fontFamily
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "quizCancel"
                text: qsTr("Cancel")
                flat: true
                onClicked: dialog.close()
            }
            Button {
                objectName: "quizStart"
                visible: !(dialog.quiz && dialog.quiz.isStartingQuiz)
                text: qsTr("Start")
                Accessible.name: text
                background: Rectangle { implicitWidth: 88; implicitHeight: 40; radius: 4; color: AppStyles.primary(false) }
                contentItem: Text {
                    text: parent.text
                    color: "white"
                    font.family: Assets.fontFamily
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: dialog.fromLesson ? dialog.quiz.startFromLesson() : dialog.quiz.startFromDetails()
            }
            Spinner {
                objectName: "quizStarting"
                visible: dialog.quiz ? dialog.quiz.isStartingQuiz : false
                running: visible
                width: 36
                height: 36
            }
        }
    }
}
