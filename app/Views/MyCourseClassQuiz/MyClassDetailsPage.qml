import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One of the student's live classes: the course header, then the schedule, instructor and reviews tabs.
Page {
    id: page
    objectName: "myClassDetailsPage"
    readonly property var classes: Registry.get("ClassController")
    readonly property bool dark: ThemeService.dark
    readonly property bool collapsed: flick.contentY > 280 - 56
    readonly property bool busy: classes ? classes.classBusy : false
    readonly property bool failed: classes ? classes.detailsState.failed : false
    // A failed load with no class to show.
    readonly property bool blank: failed && !(classes && classes.hasClass)
    // Meeting pages opened from here and not yet ended.
    readonly property int openMeetingViews: classes ? classes.meetingViews : 0
    background: null

    ScreenKeys {
        onRefresh: page.classes.retryDetails()
    }

    Spinner {
        objectName: "classDetailsBusy"
        anchors.centerIn: parent
        running: page.busy
        visible: running
    }
    Item {
        objectName: "classDetailsFailure"
        anchors.fill: parent
        visible: page.blank && !page.busy
        ToolButton {
            objectName: "classDetailsFailureBack"
            x: 8
            y: 8
            Accessible.name: qsTr("Back")
            contentItem: VectorIcon { name: "back"; color: AppStyles.text(page.dark) }
            onClicked: Navigation.back()
        }
        LoadErrorState {
            anchors.fill: parent
            load: page.classes ? page.classes.detailsState : null
        }
    }

    Flickable {
        id: flick
        objectName: "classDetailsFlick"
        visible: !page.busy && !page.blank
        anchors.fill: parent
        contentHeight: body.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: flick.width
            CourseDetailsFlexilbleSpaceBar {
                width: parent.width
                home: page.classes
            }
            Item {
                width: parent.width
                height: tabs.height
            }
            Loader {
                width: parent.width
                sourceComponent: tabs.currentIndex === 0 ? scheduleTab : tabs.currentIndex === 1 ? instructorTab : reviewsTab
            }
        }
    }

    // ClassDetailsTabController: Schedule, Instructor, Reviews. Only the tab bar switches tabs.
    TabBar {
        id: tabs
        objectName: "ClassDetailsTabController"
        visible: flick.visible
        width: parent.width
        y: Math.max(280 - flick.contentY, page.collapsed ? 56 : 0)
        z: 2
        currentIndex: page.classes ? page.classes.detailsTab : 0
        onCurrentIndexChanged: if (page.classes) page.classes.detailsTab = currentIndex
        Material.background: AppStyles.primary(page.dark)
        Material.accent: "white"
        Repeater {
            model: [qsTr("Schedule"), qsTr("Instructor"), qsTr("Reviews")]
            TabButton {
                objectName: "classDetailsTab" + index
                text: modelData
                Material.foreground: tabs.currentIndex === index ? "white" : "#BDBDBD"
            }
        }
    }

    // The collapsed header: back and the title (at most two lines).
    Rectangle {
        objectName: "classCollapsedHeader"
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
            ToolButton {
                anchors.verticalCenter: parent.verticalCenter
                enabled: page.collapsed
                contentItem: VectorIcon { name: "back"; color: "white" }
                onClicked: Navigation.back()
            }
            Text {
                objectName: "classCollapsedTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72
                text: page.classes ? page.classes.courseTitle : ""
                color: "white"
                font.pixelSize: 16
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    ReviewSheet {
        id: reviewSheet
        home: page.classes
        spinnerWhileSending: true
    }

    Component { id: scheduleTab; ScheduleWidget { width: flick.width } }
    Component { id: instructorTab; InstructorWidget { width: flick.width } }
    Component {
        id: reviewsTab
        Column {
            objectName: "classReviewWidget"
            width: flick.width
            padding: 16
            spacing: 10
            ItemDelegate {
                objectName: "rateClass"
                Accessible.name: qsTr("Rate the course")
                width: flick.width - 32
                hoverEnabled: true
                contentItem: Text {
                    text: qsTr("Rate the course") + "  +"
                    readonly property var style: CustomText.Texth1(page.dark)
                    font: style.font
                    color: style.color
                }
                onClicked: if (page.classes.rateCourse()) reviewSheet.open()
            }
            Text {
                objectName: "classNoReview"
                visible: page.classes ? page.classes.reviews.length === 0 : true
                text: qsTr("No Review Found")
                readonly property var style: CustomText.Texth1(page.dark)
                font: style.font
                color: style.color
            }
            Repeater {
                model: page.classes ? page.classes.reviews : []
                Row {
                    objectName: "classReview" + index
                    width: flick.width - 32
                    spacing: 10
                    RoundPicture {
                        width: 40
                        height: 40
                        source: modelData.userImage
                    }
                    Column {
                        width: parent.width - 50
                        spacing: 4
                        Text {
                            text: modelData.userName
                            font.family: Assets.fontFamily
                            font.bold: true
                            color: AppStyles.text(page.dark)
                        }
                        StarCounter { rating: modelData.star; size: 12 }
                        Text {
                            width: parent.width
                            text: modelData.comment
                            wrapMode: Text.Wrap
                            font.family: Assets.fontFamily
                            color: AppStyles.secondaryText(page.dark)
                        }
                    }
                }
            }
        }
    }
}
