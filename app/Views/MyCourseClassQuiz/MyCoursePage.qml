import QtQuick
import Vellora

// The courses tab: the student's enrolled courses with their completion.
MyItemGrid {
    id: page
    objectName: "myCoursePage"
    readonly property var courses: Registry.get("MyCourseController")
    readonly property var tabs: Registry.get("CourseClassQuizTabController")
    namePrefix: "myCourse"
    courseCards: true
    heading: qsTr("My Courses")
    emptyText: qsTr("No Course found")
    busy: courses ? courses.isLoadingCourses : false
    load: courses ? courses.coursesState : null
    list: courses ? courses.shownCourses : null
    source: courses ? courses.myCourses : null
    results: tabs ? tabs.filteredCourses : null
    searching: tabs ? tabs.isSearchingCourses : false
    cellHeightNormal: 244
    cellHeightSearching: Math.max(244, (Window.height > 0 ? Window.height : 700) * 0.3)
    onOpen: (itemId) => courses.startOpenCourse(itemId)
    onRefresh: courses.refresh()
    continueLine: function(itemId, revision) { return courses ? courses.continueLine(itemId) : "" }
    lastLessonsRevision: courses ? courses.lastLessonsRevision : 0
    onContinued: (itemId) => courses.startContinueCourse(itemId)
    tools: Flow {
        spacing: 8
        Text {
            objectName: "savedCopyNotice"
            visible: page.courses ? (page.courses.savedCopy && !page.courses.isLoadingCourses) : false
            width: parent.width
            text: qsTr("Shown from the saved copy")
            color: AppStyles.secondaryText(ThemeService.dark)
            font.family: Assets.fontFamily
            font.pixelSize: 13
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: [qsTr("All"), qsTr("In progress"), qsTr("Completed")]
            CourseChip {
                objectName: "courseChip" + index
                text: modelData
                checked: page.courses && page.courses.courseFilter === index
                onClicked: page.courses.courseFilter = index
            }
        }
        CourseChip {
            objectName: "recentFirstChip"
            text: qsTr("Last opened first")
            checked: page.courses ? page.courses.recentFirst : false
            onClicked: page.courses.recentFirst = !page.courses.recentFirst
        }
    }
}
