import QtQuick
import Vellora

// The countdown: "MM:SS minute(s)" and what it counts down ("Left for the quiz" / "Left for this section").
Column {
    id: timer
    objectName: "quizTimer"
    property var qc: null
    visible: qc ? qc.hasCountdown : false
    Text {
        objectName: "quizTimerText"
        anchors.right: parent.right
        text: timer.qc ? timer.qc.timerText : ""
        // Red in the last minute of the quiz, the last ten seconds of a question.
        color: timer.qc && timer.qc.timerWarning ? "#ff5252" : "white"
        font.pixelSize: 18
        font.bold: true
        font.family: Assets.fontFamily
    }
    Text {
        objectName: "quizTimerLabel"
        anchors.right: parent.right
        text: timer.qc ? timer.qc.timerLabel : ""
        color: "white"
        font.pixelSize: 12
        font.family: Assets.fontFamily
    }
}
