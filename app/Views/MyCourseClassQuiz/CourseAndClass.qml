import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The learning dashboard: the logo, the search field, and the student's courses, classes and quizzes.
Page {
    id: page
    objectName: "courseAndClass"
    readonly property var tabs: Registry.get("CourseClassQuizTabController")
    readonly property var classes: Registry.get("ClassController")
    readonly property var quizzes: Registry.get("QuizController")
    readonly property bool dark: ThemeService.dark
    background: null

    ScreenKeys {
        canSearch: true
        onRefresh: page.tabs.refresh()
        onSearch: { search.forceActiveFocus(); search.selectAll(); }
    }

    header: Rectangle {
        objectName: "dashboardHeader"
        height: headerColumn.implicitHeight + 24
        color: AppStyles.primary(page.dark)
        Column {
            id: headerColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 10
            Image {
                anchors.left: parent.left
                source: Assets.url("images/logo.png")
                width: 80
                height: 30
                fillMode: Image.PreserveAspectFit
            }
            TextField {
                id: search
                objectName: "dashboardSearch"
                width: Math.min(parent.width, 720)
                anchors.horizontalCenter: parent.horizontalCenter
                placeholderText: qsTr("Search in") + " " + (page.tabs ? page.tabs.searchScope : "")
                Accessible.name: placeholderText
                // The icon stands at the field's start: left in English, right in Arabic.
                leftPadding: LayoutMirroring.enabled ? 12 : 40
                rightPadding: LayoutMirroring.enabled ? 40 : 12
                horizontalAlignment: Text.AlignLeft
                color: "black"
                placeholderTextColor: "#8E99B7"
                font.family: Assets.fontFamily
                background: Rectangle { radius: 8; color: "white" }
                VectorIcon {
                    name: "search"
                    color: "#8E99B7"
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    x: LayoutMirroring.enabled ? parent.width - width - 12 : 12
                }
                onTextChanged: if (page.tabs) page.tabs.onCourseSearchTextChanged(text)
            }
        }
    }

    TabBar {
        id: bar
        objectName: "dashboardTabs"
        width: parent.width
        Material.accent: AppStyles.primary(page.dark)
        Repeater {
            model: page.tabs ? page.tabs.tabs : []
            TabButton {
                objectName: "dashboardTab" + index
                text: modelData
            }
        }
        onCurrentIndexChanged: if (page.tabs) page.tabs.selectTab(currentIndex)
    }

    // The pages change only through the tab bar.
    StackLayout {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        currentIndex: bar.currentIndex
        MyCoursePage {}
        MyItemGrid {
            objectName: "myClassView"
            namePrefix: "myClass"
            heading: qsTr("My Class")
            emptyText: qsTr("No Class found")
            busy: page.classes ? page.classes.classListBusy : false
            load: page.classes ? page.classes.classesState : null
            list: page.classes ? page.classes.myClasses : null
            results: page.tabs ? page.tabs.filteredClasses : null
            searching: page.tabs ? page.tabs.isSearchingClasses : false
            onRefresh: page.classes.refresh()
            onOpen: (itemId) => page.classes.openClass(itemId)
        }
        MyItemGrid {
            objectName: "myQuizView"
            namePrefix: "myQuiz"
            heading: qsTr("My Quiz")
            emptyText: qsTr("No Quiz found")
            busy: page.quizzes ? page.quizzes.isLoadingQuizzes : false
            load: page.quizzes ? page.quizzes.quizzesState : null
            list: page.quizzes ? page.quizzes.myQuizzes : null
            results: page.tabs ? page.tabs.filteredQuizzes : null
            searching: page.tabs ? page.tabs.isSearchingQuizzes : false
            onRefresh: page.quizzes.refresh()
            onOpen: function(itemId) { page.quizzes.openQuiz(itemId) }
        }
    }
}
