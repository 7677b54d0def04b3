import QtQuick
import QtQuick.Controls
import Vellora

// The enrolled-course view's stand-in: the course title.
Page {
    objectName: "enrolledCoursePage"
    property string courseTitle
    background: null
    header: AppHeaderBar { showBack: true; onBackRequested: Navigation.back() }
    Text {
        objectName: "enrolledCourseTitle"
        anchors.centerIn: parent
        text: courseTitle
        textFormat: Text.PlainText
        color: AppStyles.text(ThemeService.dark)
        font.pixelSize: 20
        font.family: Assets.fontFamily
    }
}
