import QtQuick
import QtQuick.Controls
import Vellora

// The lesson players' stand-in: the address and title it was given.
Page {
    objectName: "lessonPlayerPage"
    property string address
    property string lessonTitle
    property string watermark
    property string language
    background: null
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }
    Column {
        anchors.centerIn: parent
        spacing: 10
        Text {
            objectName: "playerTitle"
            text: lessonTitle
            color: AppStyles.text(ThemeService.dark)
            font.pixelSize: 20
            font.family: Assets.fontFamily
        }
        Text {
            objectName: "playerAddress"
            text: address
            color: AppStyles.text(ThemeService.dark)
            font.family: Assets.fontFamily
        }
    }
}
