import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One course of the catalogue: header, then the description, curriculum and reviews tabs.
Page {
    id: page
    objectName: "courseDetailsPage"
    readonly property var home: Registry.get("HomeController")
    Component.onCompleted: if (home) home.useNavigation(Navigation)
    readonly property bool dark: ThemeService.dark
    readonly property bool collapsed: flick.contentY > 280 - 56
    // The header's texts sit in the content column; the tabs' texts at reading width under it.
    readonly property real column: LayoutRules.columnWidth(width, LayoutRules.listColumn)
    readonly property real reading: LayoutRules.columnWidth(width, LayoutRules.readingColumn)
    background: null

    readonly property bool failed: home ? home.detailState.failed : false

    ScreenKeys {
        onRefresh: if (page.home) page.home.retryDetails()
    }

    // A course that did not load: why, "Retry", and the way back (never another course, nor a blank one).
    Item {
        objectName: "detailsFailed"
        anchors.fill: parent
        visible: page.failed && !(page.home && page.home.detailBusy)
        ToolButton {
            objectName: "detailsErrorBack"
            x: 8
            y: 8
            Accessible.name: qsTr("Back")
            contentItem: VectorIcon { name: "back"; color: AppStyles.text(page.dark) }
            onClicked: Navigation.back()
        }
        LoadErrorState {
            anchors.fill: parent
            load: page.home ? page.home.detailState : null
        }
    }

    Spinner {
        objectName: "detailsBusy"
        anchors.centerIn: parent
        running: page.home ? page.home.detailBusy : false
        visible: running
    }

    Flickable {
        id: flick
        objectName: "detailsFlick"
        visible: !(page.home && page.home.detailBusy) && !page.failed
        anchors.fill: parent
        contentHeight: body.height + 90
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: flick.width
            CourseDetailsFlexilbleSpaceBar {
                width: parent.width
            }
            Item {
                width: parent.width
                height: tabs.height
            }
            Loader {
                width: parent.width
                sourceComponent: tabs.currentIndex === 0 ? descriptionTab : tabs.currentIndex === 1 ? curriculumTab : reviewsTab
            }
        }
    }

    WheelScroll {
        anchors.fill: flick
        view: flick
    }

    // The tab set: stays under the collapsed header while the page scrolls. Its band spans the window;
    // the tabs themselves keep to the reading column.
    Rectangle {
        visible: flick.visible
        width: parent.width
        height: tabs.height
        y: tabs.y
        z: 2
        color: AppStyles.primary(page.dark)
    }
    TabBar {
        id: tabs
        objectName: "CourseDetailsTabController"
        visible: flick.visible
        width: page.reading
        x: (page.width - width) / 2
        y: Math.max(280 - flick.contentY, page.collapsed ? 56 : 0)
        z: 2
        Material.background: AppStyles.primary(page.dark)
        Material.accent: "white"
        Repeater {
            model: [qsTr("Description"), qsTr("Curriculum"), qsTr("Reviews")]
            TabButton {
                objectName: "detailsTab" + index
                text: modelData
                hoverEnabled: true
                font.pixelSize: 15
                font.family: Assets.fontFamily
                font.weight: tabs.currentIndex === index ? Font.DemiBold : Font.Normal
                Material.foreground: tabs.currentIndex === index ? "white" : "#E0E0E0"
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                FocusRing { inset: 4; border.color: "white" }
            }
        }
    }

    // The collapsed header.
    Rectangle {
        objectName: "collapsedHeader"
        visible: flick.visible
        width: parent.width
        height: 56
        z: 3
        color: AppStyles.primary(page.dark)
        opacity: page.collapsed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300 } }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 8
            spacing: 8
            IconButton {
                anchors.verticalCenter: parent.verticalCenter
                enabled: page.collapsed
                tip: qsTr("Back")
                contentItem: VectorIcon { name: "back"; color: "white" }
                onClicked: Navigation.back()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72
                text: page.home ? page.home.courseTitle : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    // Each tab's content at reading width, centred.
    Component { id: descriptionTab; Item { implicitHeight: d.implicitHeight; DescriptionWidget { id: d; objectName: "descriptionColumn"; width: page.reading + 32; x: (flick.width - width) / 2 } } }
    Component { id: curriculumTab; Item { implicitHeight: c.implicitHeight; CurriculumWidget { id: c; width: page.reading + 32; x: (flick.width - width) / 2 } } }
    Component { id: reviewsTab; Item { implicitHeight: r.implicitHeight; ReviewWidget { id: r; width: page.reading + 32; x: (flick.width - width) / 2; onSheetRequested: reviewSheet.open() } } }

    // The action button, docked at the bottom centre of the description tab.
    Button {
        id: action
        readonly property int kind: page.home ? page.home.actionKind : 0
        objectName: kind === 2 ? "enrollButton" : kind === 3 ? "viewCartButton" : "enrollCourseButton"
        Accessible.name: actionLabel.text
        visible: flick.visible && tabs.currentIndex === 0 && kind !== 0
        // Off until the course asked for has loaded, and while its request runs (one press, one request).
        enabled: page.home ? page.home.actionsEnabled : false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        z: 4
        Material.background: AppStyles.primary(page.dark)
        Material.foreground: "white"
        icon.source: ""
        background: Rectangle { radius: 22; color: AppStyles.primary(page.dark); opacity: parent.enabled ? 1 : 0.5 }
        leftPadding: 24
        rightPadding: 24
        contentItem: Row {
            spacing: 8
            CatalogueIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                color: "white"
                name: action.kind === 2 ? "school" : "cart"
            }
            Text {
                id: actionLabel
                objectName: "actionLabel"
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                font.family: Assets.fontFamily
                font.pixelSize: 15
                font.bold: true
                text: action.kind === 3 ? qsTr("View On Cart")
                    : action.kind === 2 ? qsTr("Enroll the Course")
                    : qsTr("Enroll the Course") + (page.home.priceText !== "" ? " " + page.home.priceText : "")
            }
        }
        onClicked: page.home.pressAction()
        hoverEnabled: true
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { inset: -3; radius: 25 }
    }

    ReviewSheet {
        id: reviewSheet
    }
}
