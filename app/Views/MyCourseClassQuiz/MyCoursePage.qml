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
    failure: courses ? courses.coursesError : ""
    list: courses ? courses.myCourses : null
    results: tabs ? tabs.filteredCourses : null
    searching: tabs ? tabs.isSearchingCourses : false
    cellHeightNormal: 220
    cellHeightSearching: Math.max(220, (Window.height > 0 ? Window.height : 700) * 0.3)
    onOpen: (itemId) => courses.startOpenCourse(itemId)
    onRefresh: courses.refresh()
}
