import QtQuick
import Vellora

// The palette: one circle per question in attempt order; a tick for an accepted answer, the shown question
// filled. A tap shows that question.
ListView {
    id: selector
    objectName: "questionSelector"
    property var qc: null
    height: 50
    orientation: ListView.Horizontal
    spacing: 5
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: qc ? qc.questionCount : 0
    delegate: Rectangle {
        id: dot
        objectName: "paletteCircle" + index
        required property int index
        // 0 plain, 1 shown, 2 accepted
        readonly property int state_: selector.qc ? (selector.qc.revision, selector.qc.circle(index)) : 0
        width: 40
        height: 40
        y: 5
        radius: 20
        color: state_ === 0 ? "white" : AppStyles.primary(false)
        Text {
            anchors.centerIn: parent
            text: dot.state_ === 2 ? "✓" : String(dot.index + 1)
            color: dot.state_ === 0 ? "black" : "white"
            font.bold: dot.state_ !== 0
            font.family: Assets.fontFamily
        }
        TapHandler { onTapped: selector.qc.questionSelect(dot.index) }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
