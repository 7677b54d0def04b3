import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One tab of the learning dashboard: heading, indicator, "nothing found", a failed load with its retry,
// or the grid of the student's entries (or of the search's results while a search is in force).
Item {
    id: tab
    property string heading
    property string emptyText
    property string namePrefix: "myCourse"
    property bool busy: false
    // The list's LoadState: a failed load over an empty list shows its reason and "Retry".
    property var load: null
    readonly property bool failed: load !== null && load.failed
    property var list: null
    // The whole list when `list` shows only part of it (a chip): nothing to show is judged on it.
    property var source: list
    // Shown under the heading (the course chips).
    property alias tools: toolsLoader.sourceComponent
    property var results: null
    property bool searching: false
    // Courses show their completion; classes and quizzes the catalogue card without a price.
    property bool courseCards: false
    // Cells: the grid's own height, or the search's (30 % of the window's height for courses).
    property real cellHeightNormal: 200
    property real cellHeightSearching: 200
    readonly property bool dark: ThemeService.dark
    readonly property var shown: searching ? results : list
    signal open(int itemId)
    // A course card's "Continue" line and press (courses only).
    property var continueLine: function(itemId, revision) { return "" }
    property int lastLessonsRevision: 0
    signal continued(int itemId)
    signal refresh()

    Text {
        id: headingText
        objectName: tab.namePrefix + "Heading"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        horizontalAlignment: Text.AlignLeft
        text: tab.heading
        readonly property var style: CustomText.Texth1(tab.dark)
        font: style.font
        color: style.color
    }

    Loader {
        id: toolsLoader
        anchors.top: headingText.bottom
        anchors.topMargin: item ? 6 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: item ? item.implicitHeight : 0
    }

    Spinner {
        objectName: tab.namePrefix + "Busy"
        anchors.centerIn: parent
        width: 32
        height: 32
        running: tab.busy
        visible: running
    }
    LoadErrorState {
        objectName: tab.namePrefix + "Failure"
        anchors.top: toolsLoader.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        load: tab.load
        visible: shown && !tab.busy && tab.source !== null && tab.source.count === 0
    }
    Text {
        objectName: tab.namePrefix + "Empty"
        anchors.centerIn: parent
        visible: !tab.busy && !tab.failed && tab.list !== null
                 && (tab.list.count === 0 || (tab.searching && tab.results && tab.results.count === 0))
        text: tab.emptyText
        color: AppStyles.text(tab.dark)
        font.family: Assets.fontFamily
        font.pixelSize: 16
    }

    GridView {
        id: grid
        objectName: tab.namePrefix + "Grid"
        visible: !tab.busy && tab.list !== null && tab.list.count > 0 && !(tab.searching && tab.results.count === 0)
        anchors.top: toolsLoader.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        // The layout's card grid: as many cells as columns fit the content column, centred.
        readonly property real column: LayoutRules.columnWidth(tab.width, LayoutRules.listColumn)
        width: LayoutRules.gridColumns(column) * cellWidth + 1
        x: (tab.width - width) / 2
        clip: true
        cellWidth: LayoutRules.cardWidth(column) + LayoutRules.gridSpacing
        cellHeight: (tab.searching ? tab.cellHeightSearching : tab.cellHeightNormal) + 10
        model: tab.shown
        // Pulling the list down refreshes it.
        onDragEnded: if (contentY < originY - 80) tab.refresh()
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            Loader {
                anchors.fill: parent
                anchors.margins: LayoutRules.gridSpacing / 2
                sourceComponent: tab.courseCards ? courseCard : itemCard
                readonly property var entry: model
                readonly property int entryIndex: index
            }
        }
    }
    Component {
        id: courseCard
        MyCourseCard {
            objectName: tab.namePrefix + "Card" + parent.entryIndex
            image: parent.entry.image
            title: parent.entry.title
            instructor: parent.entry.instructor
            percent: parent.entry.percent
            continueText: tab.continueLine(parent.entry.itemId, tab.lastLessonsRevision)
            onTapped: tab.open(parent.entry.itemId)
            onContinued: tab.continued(parent.entry.itemId)
        }
    }
    Component {
        id: itemCard
        SingleItemCard {
            objectName: tab.namePrefix + "Card" + parent.entryIndex
            showPrice: false
            image: parent.entry.image
            title: parent.entry.title
            instructor: parent.entry.instructor
            onTapped: tab.open(parent.entry.itemId)
        }
    }
}
