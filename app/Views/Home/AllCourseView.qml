import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Every course, with the local search and the filter drawer.
Page {
    id: page
    objectName: "allCourseView"
    readonly property var home: Registry.get("HomeController")
    readonly property bool dark: ThemeService.dark
    background: null
    // Opened by Ctrl+F: the cursor starts in the search field.
    property bool focusSearch: false

    CourseSearch {
        id: search
        source: page.home ? page.home.courseList : null
    }

    Component.onCompleted: {
        if (home) {
            home.useNavigation(Navigation);
            home.showAllCoursesHeading();
        }
        if (focusSearch)
            Qt.callLater(bar.focusSearch);
    }

    ScreenKeys {
        canSearch: true
        onRefresh: page.home.resetCourseList()
        onSearch: bar.focusSearch()
    }

    header: AppHeaderBar {
        id: bar
        showSearch: true
        showBack: true
        showFilter: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
        onFilterRequested: filterDrawer.open()
        onSearchEdited: function(text) {
            search.text = text;
            page.home.showAllCoursesHeading();
        }
    }

    Item {
        id: headingRow
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        height: 32
        Text {
            objectName: "listHeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: page.home ? page.home.listHeading : ""
            textFormat: Text.PlainText
            readonly property var style: CustomText.Texth1(page.dark)
            font: style.font
            color: style.color
        }
        Text {
            objectName: "resetLink"
            visible: page.home ? page.home.filterOn : false
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Reset")
            color: "#303B58"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 1
            font.family: Assets.fontFamily
            Accessible.role: Accessible.Link
            Accessible.name: text
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: page.home.resetCourseList()
            }
        }
    }

    BusyIndicator {
        objectName: "allCoursesBusy"
        anchors.centerIn: parent
        running: page.home ? page.home.listsBusy : false
        visible: running
    }

    GridView {
        id: grid
        objectName: "allCoursesGrid"
        visible: !(page.home && page.home.listsBusy)
        anchors.top: headingRow.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 24, Math.max(2, Math.floor((parent.width - 24) / 194)) * 194)
        clip: true
        reuseItems: true
        cellWidth: width / Math.max(2, Math.floor(width / 194))
        cellHeight: 230
        model: search.shown
        onDragEnded: if (contentY < originY - 80) page.home.resetCourseList()
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            SingleItemCard {
                objectName: "courseCard" + index
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(174, parent.width - 10)
                height: 220
                image: model.image
                title: model.title
                instructor: model.instructor
                badgeFree: model.badgeFree
                badgeStruck: model.badgeStruck
                badgeText: model.badgeText
                onTapped: page.home.startOpenCourse(model.courseId)
            }
        }
    }

    LoadErrorState {
        objectName: "allCoursesError"
        anchors.top: headingRow.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        load: page.home ? page.home.courseListState : null
        visible: shown && !(page.home && page.home.listsBusy) && grid.count === 0
    }

    FilterDrawer {
        id: filterDrawer
    }
}
