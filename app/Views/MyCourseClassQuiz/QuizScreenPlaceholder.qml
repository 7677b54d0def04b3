import QtQuick
import QtQuick.Controls
import Vellora

// The quiz screen's stand-in: the quiz whose attempt was opened.
Page {
    objectName: "quizScreenPage"
    property string quizTitle
    background: null
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }
    Text {
        objectName: "quizScreenTitle"
        anchors.centerIn: parent
        text: quizTitle
        color: AppStyles.text(ThemeService.dark)
        font.pixelSize: 20
        font.family: Assets.fontFamily
    }
}
