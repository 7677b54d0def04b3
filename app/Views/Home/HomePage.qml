import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The home tab: top categories, featured courses and popular courses.
Page {
    id: page
    objectName: "homePage"
    readonly property var home: Registry.get("HomeController")
    Component.onCompleted: if (home) home.useNavigation(Navigation)
    readonly property bool dark: ThemeService.dark
    // The lists' loading state, followed while the page is shown: a reload of another screen's list (F5 on
    // all courses, above this page) must not empty and rebuild the strips nobody sees.
    readonly property bool busy: home && visible ? home.listsBusy : false
    // A list whose load failed shows why and "Retry" in its place, never its empty text.
    readonly property bool categoriesFailed: home ? home.topCategoriesState.failed : false
    readonly property bool popularFailed: home ? home.popularState.failed : false
    background: null

    function openAllCourses() {
        Navigation.push(Qt.resolvedUrl("AllCourseView.qml"), {});
    }
    function searchAllCourses() {
        Navigation.push(Qt.resolvedUrl("AllCourseView.qml"), { focusSearch: true });
    }
    function refresh() {
        if (home)
            home.refresh();
    }

    ScreenKeys {
        canSearch: true
        onRefresh: page.refresh()
        onSearch: page.searchAllCourses()
    }

    header: AppHeaderBar {
        showSearch: true
        goToSearch: true
        showFilter: true
        onSearchScreenRequested: page.openAllCourses()
        onMenuRequested: Navigation.openDrawer()
    }

    // The page's content column (centred, no wider than a list) and how many course rows sit side by side.
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.listColumn)
    readonly property int rowColumns: LayoutRules.rowColumns(column)
    readonly property real gap: LayoutRules.gridSpacing

    // The popular courses: a grid of rows, the rest of the page in its header. The grid is one gap wider
    // than the column (half a gap each side) so its cells hold the rows with a gap between them.
    GridView {
        id: list
        objectName: "homeList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: page.column + page.gap
        x: (page.width - width) / 2
        clip: true
        reuseItems: true
        cellWidth: Math.floor(width / page.rowColumns)
        cellHeight: 78 + 14
        activeFocusOnTab: false
        keyNavigationEnabled: false
        model: page.busy || !page.home ? null : page.home.popularCourses
        // Pull down to refresh: the loads start and the indicator ends at once.
        onDragEnded: if (contentY < originY - 80) page.refresh()
        ScrollBar.vertical: homeScroll

        header: Item {
          width: list.width
          height: homeColumn.height
          // The lists above the popular courses change height as they load: the page stays at its top
          // rather than opening part-way down.
          onHeightChanged: if (!list.moving) list.positionViewAtBeginning()
          Column {
            id: homeColumn
            objectName: "homeColumn"
            x: page.gap / 2
            width: page.column
            spacing: 12
            topPadding: 8
            bottomPadding: 12

            Text {
                width: parent.width
                text: qsTr("Top Categories")
                readonly property var style: CustomText.Texth1(page.dark)
                font: style.font
                color: style.color
            }
            Item {
                width: parent.width
                height: 80
                ListView {
                    id: categoryStrip
                    objectName: "categoryStrip"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 12
                    clip: true
                    visible: !page.busy && count > 0
                    model: page.home ? page.home.topCategories : []
                    delegate: Rectangle {
                        id: tile
                        objectName: "categoryTile" + index
                        width: 160
                        height: 80
                        radius: 10
                        color: tileHover.hovered ? Qt.darker(modelData.color, 1.1) : modelData.color
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.name
                        function open() {
                            if (modelData.categoryId === undefined || modelData.categoryId === null)
                                console.error("error : the category id is not an integer");
                            else
                                Navigation.push(Qt.resolvedUrl("CourseCategoryPage.qml"),
                                                { categoryId: modelData.categoryId, categoryName: modelData.name });
                        }
                        Keys.onReturnPressed: open()
                        Keys.onEnterPressed: open()
                        Keys.onSpacePressed: open()
                        onActiveFocusChanged: if (activeFocus) categoryStrip.positionViewAtIndex(index, ListView.Contain)
                        HoverHandler { id: tileHover; cursorShape: Qt.PointingHandCursor }
                        FocusRing { inset: 0; radius: 10 }
                        Column {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 6
                            Text {
                                readonly property var style: CustomText.CatTitle()
                                width: parent.width
                                text: modelData.name
                                textFormat: Text.PlainText
                                font: style.font
                                color: style.color
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Text {
                                readonly property var style: CustomText.CatSubTitle()
                                text: modelData.countText + " " + qsTr("Courses")
                                font: style.font
                                color: style.color
                            }
                        }
                        TapHandler { onTapped: tile.open() }
                    }
                }
                Row {
                    visible: page.busy
                    spacing: 12
                    Repeater {
                        model: 4
                        Shimmer { width: 160; height: 80; radius: 10 }
                    }
                }
                LoadErrorState {
                    objectName: "categoriesError"
                    anchors.fill: parent
                    compact: true
                    load: page.home ? page.home.topCategoriesState : null
                    visible: !page.busy && categoryStrip.count === 0 && shown
                }
                Text {
                    objectName: "noCategories"
                    anchors.centerIn: parent
                    visible: !page.busy && categoryStrip.count === 0 && !page.categoriesFailed
                    text: "No categories available"
                    color: AppStyles.text(page.dark)
                    font.family: Assets.fontFamily
                }
            }
            Item {
                width: parent.width
                height: featuredHeading.implicitHeight
                Text {
                    id: featuredHeading
                    anchors.left: parent.left
                    text: qsTr("Featured Courses")
                    readonly property var style: CustomText.Texth1(page.dark)
                    font: style.font
                    color: style.color
                }
                SellAllText {
                    objectName: "featuredSeeAll"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: page.openAllCourses()
                }
            }
            Item {
                width: parent.width
                height: LayoutRules.cardHeight(LayoutRules.cardWidth(page.column)) + 6
                LoadingSkeletonItem {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: page.busy
                }
                ListView {
                    id: featured
                    objectName: "featuredStrip"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: page.gap
                    clip: true
                    reuseItems: true
                    visible: !page.busy && count > 0
                    model: page.busy || !page.home ? null : page.home.popularCourses
                    delegate: SingleItemCard {
                        objectName: "featuredCard" + index
                        width: LayoutRules.cardWidth(page.column)
                        height: featured.height - 6
                        onActiveFocusChanged: if (activeFocus) featured.positionViewAtIndex(index, ListView.Contain)
                        showPrice: true
                        image: model.image
                        title: model.title
                        instructor: model.instructor
                        badgeFree: model.badgeFree
                        badgeStruck: model.badgeStruck
                        badgeText: model.badgeText
                        onTapped: page.home.startOpenCourse(model.courseId)
                    }
                }
                LoadErrorState {
                    objectName: "featuredError"
                    anchors.fill: parent
                    load: page.home ? page.home.popularState : null
                    visible: !page.busy && featured.count === 0 && shown
                }
                Text {
                    objectName: "noFeatured"
                    anchors.centerIn: parent
                    visible: !page.busy && featured.count === 0 && !page.popularFailed
                    text: "No course available"
                    color: AppStyles.text(page.dark)
                    font.family: Assets.fontFamily
                }
            }
            Item {
                width: parent.width
                height: popularHeading.implicitHeight
                Text {
                    id: popularHeading
                    anchors.left: parent.left
                    text: qsTr("Popular Courses")
                    readonly property var style: CustomText.Texth1(page.dark)
                    font: style.font
                    color: style.color
                }
                SellAllText {
                    objectName: "popularSeeAll"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: page.openAllCourses()
                }
            }
            Column {
                visible: page.busy
                spacing: 12
                Repeater {
                    model: 4
                    Row {
                        spacing: 12
                        Shimmer { width: 88; height: 78 }
                        Column {
                            spacing: 10
                            topPadding: 12
                            Shimmer { width: 160; height: 12 }
                            Shimmer { width: 100; height: 12 }
                        }
                    }
                }
            }
            Text {
                objectName: "noPopular"
                anchors.horizontalCenter: parent.horizontalCenter
                // A failed load is said once, above, for both strips of the same list.
                visible: !page.busy && list.count === 0 && !page.popularFailed
                text: "No course available"
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
            }
          }
        }

        delegate: Item {
            width: list.cellWidth
            height: list.cellHeight
            Rectangle {
                id: row
                objectName: "popularRow" + index
                x: page.gap / 2
                width: parent.width - page.gap
                height: 78
                radius: 8
                color: rowHover.hovered ? AppStyles.hover(page.dark) : "transparent"
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: model.title
                Keys.onReturnPressed: page.home.startOpenCourse(model.courseId)
                Keys.onEnterPressed: page.home.startOpenCourse(model.courseId)
                Keys.onSpacePressed: page.home.startOpenCourse(model.courseId)
                onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, GridView.Contain)
                HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
                FocusRing { inset: -2 }
                Image {
                    id: rowPicture
                    anchors.left: parent.left
                    width: 88
                    height: 78
                    source: model.image
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    sourceSize.width: 176
                    visible: status === Image.Ready
                }
                Image {
                    anchors.left: parent.left
                    width: 88
                    height: 78
                    visible: rowPicture.status === Image.Error || rowPicture.source == ""
                    source: Assets.url("images/fcimg.png")
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 176
                }
                Spinner {
                    anchors.centerIn: rowPicture
                    width: 36
                    height: 36
                    running: rowPicture.status === Image.Loading
                    visible: running
                }
                Column {
                    anchors.left: rowPicture.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    // Server texts: each takes the direction of its own script.
                    Text {
                        readonly property var style: CustomText.courseTitle(page.dark)
                        width: parent.width
                        text: model.title
                        textFormat: Text.PlainText
                        font: style.font
                        color: style.color
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: model.instructor
                        textFormat: Text.PlainText
                        color: AppStyles.secondaryText(page.dark)
                        font.pixelSize: 12
                        font.family: Assets.fontFamily
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                TapHandler { onTapped: page.home.startOpenCourse(model.courseId) }
            }
        }

        footer: Item {
            width: list.width
            height: 24
        }
    }

    ScrollBar {
        id: homeScroll
        objectName: "homeScroll"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
    }
    // The wheel scrolls the page anywhere over it, the column's margins included.
    WheelScroll {
        anchors.fill: parent
        view: list
    }
}
