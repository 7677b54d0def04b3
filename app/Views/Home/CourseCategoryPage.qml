import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The courses of one category.
Page {
    id: page
    objectName: "courseCategoryPage"
    property int categoryId: 0
    property string categoryName
    readonly property var home: Registry.get("HomeController")
    // The content column and the card grid in it.
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.listColumn)
    readonly property real gap: LayoutRules.gridSpacing
    readonly property real cardWidth: LayoutRules.cardWidth(column)
    background: null

    CourseByCategoryIdNewController {
        id: category
    }
    Component.onCompleted: {
        if (home)
            home.useNavigation(Navigation);
        category.startFetch(categoryId);
    }

    ScreenKeys {
        canSearch: true
        onRefresh: category.startFetch(page.categoryId)
        onSearch: Navigation.push(Qt.resolvedUrl("AllCourseView.qml"), { focusSearch: true })
    }

    header: AppHeaderBar {
        showSearch: true
        goToSearch: true
        showBack: true
        showFilter: true
        onBackRequested: Navigation.back()
        onMenuRequested: Navigation.openDrawer()
        onSearchScreenRequested: Navigation.push(Qt.resolvedUrl("AllCourseView.qml"), {})
    }

    Spinner {
        objectName: "categoryBusy"
        anchors.centerIn: parent
        running: category.categoryBusy
        visible: running
    }

    GridView {
        id: grid
        objectName: "categoryGrid"
        visible: !category.categoryBusy && count > 0
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        // Exactly as many cells as columns, centred in the page.
        width: LayoutRules.gridColumns(page.column) * cellWidth + 1
        x: (page.width - width) / 2
        clip: true
        reuseItems: true
        cellWidth: page.cardWidth + page.gap
        cellHeight: LayoutRules.cardHeight(page.cardWidth) + page.gap - 16
        model: category.categoryCourses
        ScrollBar.vertical: gridScroll
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            SingleItemCard {
                objectName: "categoryCard" + index
                x: page.gap / 2
                width: page.cardWidth
                height: grid.cellHeight - page.gap
                onActiveFocusChanged: if (activeFocus) grid.positionViewAtIndex(index, GridView.Contain)
                image: model.image
                title: model.title
                instructor: ""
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
        view: grid
    }

    LoadErrorState {
        objectName: "categoryError"
        anchors.fill: parent
        load: category.categoryState
        visible: shown && !category.categoryBusy && grid.count === 0
    }

    Text {
        objectName: "categoryEmpty"
        anchors.centerIn: parent
        visible: !category.categoryBusy && grid.count === 0 && !category.categoryState.failed
        text: "No Data Available"
        color: AppStyles.text(ThemeService.dark)
        font.family: Assets.fontFamily
    }
}
