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

    BusyIndicator {
        objectName: "categoryBusy"
        anchors.centerIn: parent
        running: category.categoryBusy
        visible: running
    }

    GridView {
        id: grid
        objectName: "categoryGrid"
        visible: !category.categoryBusy && count > 0
        anchors.fill: parent
        anchors.margins: 12
        clip: true
        reuseItems: true
        cellWidth: width / Math.max(2, Math.floor(width / 194))
        cellHeight: 220
        model: category.categoryCourses
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            SingleItemCard {
                objectName: "categoryCard" + index
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(174, parent.width - 10)
                height: 210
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
