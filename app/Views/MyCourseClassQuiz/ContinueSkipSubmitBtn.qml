import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Under a question: "Continue" and "Skip Question", or "Submit" on the last one; an indicator while an
// answer is on its way (one answer at a time).
Item {
    id: buttons
    property var qc: null
    property int index: 0
    implicitWidth: row.implicitWidth
    implicitHeight: 44

    Spinner {
        objectName: "answerSending"
        anchors.centerIn: parent
        visible: buttons.qc ? buttons.qc.isSubmitting : false
        running: visible
        Material.accent: AppStyles.primary(false)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 20
        visible: buttons.qc ? !buttons.qc.isSubmitting : false
        Button {
            objectName: "answerSend" + buttons.index
            text: buttons.qc && buttons.qc.isLastQuestion ? qsTr("Submit") : qsTr("Continue")
            Accessible.name: text
            background: Rectangle { implicitWidth: 120; implicitHeight: 40; radius: 6; color: AppStyles.primary(false) }
            contentItem: Text {
                text: parent.text
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                font.family: Assets.fontFamily
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: buttons.qc.press(buttons.index)
        }
        Button {
            objectName: "answerSkip" + buttons.index
            visible: buttons.qc ? !buttons.qc.isLastQuestion : false
            text: qsTr("Skip Question")
            flat: true
            Accessible.name: text
            contentItem: Text {
                text: parent.text
                color: "black"
                font.family: Assets.fontFamily
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: buttons.qc.skipPress(buttons.index)
        }
    }
}
