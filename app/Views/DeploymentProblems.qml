import QtQuick
import Vellora

// Shown instead of the app when the deployment settings cannot reach any server: what is wrong, in plain
// words, so an administrator can mend the file.
Rectangle {
    id: root
    objectName: "deploymentProblems"
    readonly property string title: "فيلورا"
    color: "#ffffff"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, LayoutRules.readingColumn)
        spacing: 14
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Assets.fontFamily
            font.pixelSize: 22
            font.bold: true
            color: AppStyles.errorText(false)
            text: "لا يمكن أن يبدأ البرنامج: إعدادات التثبيت غير صالحة"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Assets.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "#303B58"
            text: "The program cannot start: its deployment settings are not usable"
        }
        Repeater {
            model: typeof deploymentProblems !== "undefined" ? deploymentProblems : []
            Text {
                objectName: "deploymentProblem" + index
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.family: Assets.fontFamily
                font.pixelSize: 15
                color: "#303B58"
                text: "• " + modelData
            }
        }
    }
}
