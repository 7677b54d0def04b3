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
    // The content column and the card grid in it.
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.listColumn)
    readonly property real gap: LayoutRules.gridSpacing
    readonly property real cardWidth: LayoutRules.cardWidth(column)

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
        anchors.top: parent.top
        anchors.topMargin: 12
        width: page.column
        x: (page.width - width) / 2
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
            id: reset
            objectName: "resetLink"
            visible: page.home ? page.home.filterOn : false
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Reset")
            color: page.dark ? "#C5CCE0" : "#303B58"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            font.letterSpacing: 1
            font.underline: resetHover.hovered || activeFocus
            font.family: Assets.fontFamily
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: text
            Keys.onReturnPressed: page.home.resetCourseList()
            Keys.onEnterPressed: page.home.resetCourseList()
            Keys.onSpacePressed: page.home.resetCourseList()
            HoverHandler { id: resetHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: page.home.resetCourseList() }
            FocusRing {}
        }
    }

    Spinner {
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
        // Exactly as many cells as columns, centred in the page.
        width: LayoutRules.gridColumns(page.column) * cellWidth + 1
        x: (page.width - width) / 2
        clip: true
        reuseItems: true
        cellWidth: page.cardWidth + page.gap
        cellHeight: LayoutRules.cardHeight(page.cardWidth) + page.gap
        model: search.shown
        onDragEnded: if (contentY < originY - 80) page.home.resetCourseList()
        ScrollBar.vertical: gridScroll
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            SingleItemCard {
                objectName: "courseCard" + index
                x: page.gap / 2
                width: page.cardWidth
                height: grid.cellHeight - page.gap
                onActiveFocusChanged: if (activeFocus) grid.positionViewAtIndex(index, GridView.Contain)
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

    ScrollBar {
        id: gridScroll
        anchors.top: grid.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
    }
    WheelScroll {
        anchors.fill: parent
        anchors.topMargin: headingRow.height + 20
        view: grid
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
