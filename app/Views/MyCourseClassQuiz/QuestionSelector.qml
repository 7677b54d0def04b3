import QtQuick
import Vellora

// The palette: one circle per question in attempt order; a tick for an accepted answer, an amber circle
// for an answer waiting to be sent again (ringed while shown), the shown question filled. A tap shows that
// question.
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
        // 0 plain, 1 shown, 2 accepted, 3 unsent
        readonly property int state_: selector.qc ? (selector.qc.revision, selector.qc.circle(index)) : 0
        readonly property bool shown: selector.qc ? (selector.qc.revision, selector.qc.checkSelected(index)) : false
        width: 40
        height: 40
        y: 5
        radius: 20
        color: state_ === 0 ? "white" : state_ === 3 ? "#ffa000" : AppStyles.primary(false)
        border.width: state_ === 3 && shown ? 3 : 0
        border.color: AppStyles.primary(false)
        Accessible.role: Accessible.Button
        Accessible.name: String(index + 1) + (state_ === 3 ? " " + qsTr("Not sent yet") : "")
        Text {
            anchors.centerIn: parent
            text: dot.state_ === 2 ? "✓" : dot.state_ === 3 ? String(dot.index + 1) + "!" : String(dot.index + 1)
            color: dot.state_ === 0 || dot.state_ === 3 ? "black" : "white"
            font.bold: dot.state_ !== 0
            font.family: Assets.fontFamily
        }
        TapHandler { onTapped: selector.qc.questionSelect(dot.index) }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
