import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One course the student is enrolled in: header, then the curriculum, files and questions tabs.
Page {
    id: page
    objectName: "myCourseDetailsView"
    readonly property var mine: Registry.get("MyCourseController")
    readonly property var session: Registry.get("DashboardController")
    readonly property bool dark: ThemeService.dark
    readonly property bool collapsed: flick.contentY > 280 - 56
    readonly property bool qaTab: tabs.currentIndex === 2
    readonly property bool busy: mine ? mine.isLoadingDetails : false
    readonly property bool failed: mine ? mine.detailsState.failed : false
    // A failed load with no course to show (another course's record is never shown in its place).
    readonly property bool blank: failed && !(mine && mine.hasCourse)
    background: null

    Component.onCompleted: if (mine) mine.askStoragePermission()
    Component.onDestruction: if (mine) mine.closeView()

    ScreenKeys {
        onRefresh: page.mine.retryDetails()
    }

    Connections {
        target: page.mine
        function onQuizDialogRequested() { quizDialog.open() }
        // The field follows the controller's text (emptied after a question is posted, or when the view closes).
        function onCommentTextChanged() {
            if (field.text !== page.mine.commentText)
                field.text = page.mine.commentText;
        }
    }

    Spinner {
        objectName: "myDetailsBusy"
        anchors.centerIn: parent
        running: page.mine ? page.mine.isLoadingDetails : false
        visible: running
    }
    Item {
        objectName: "myDetailsFailure"
        anchors.fill: parent
        visible: page.blank && !page.busy
        ToolButton {
            objectName: "myDetailsFailureBack"
            x: 8
            y: 8
            Accessible.name: qsTr("Back")
            contentItem: VectorIcon { name: "back"; color: AppStyles.text(page.dark) }
            onClicked: Navigation.back()
        }
        LoadErrorState {
            anchors.fill: parent
            load: page.mine ? page.mine.detailsState : null
        }
    }
    // The course held is the one asked for: it stays, and a strip says why it did not refresh.
    Rectangle {
        objectName: "myDetailsStale"
        z: 4
        visible: page.failed && !page.blank && !page.busy
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.qaTab ? composer.height : 0
        height: staleColumn.implicitHeight + 8
        color: page.dark ? "#2a2a2a" : "#ffffff"
        Column {
            id: staleColumn
            anchors.centerIn: parent
            width: parent.width
            Text {
                objectName: "detailsSavedNotice"
                visible: page.mine ? page.mine.detailsSaved : false
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Shown from the saved copy")
                color: AppStyles.secondaryText(page.dark)
                font.family: Assets.fontFamily
                font.pixelSize: 13
            }
            LoadErrorState {
                id: staleState
                objectName: "myDetailsStaleState"
                width: parent.width
                height: implicitHeight
                compact: true
                load: page.mine ? page.mine.detailsState : null
            }
        }
    }

    Flickable {
        id: flick
        objectName: "myDetailsFlick"
        visible: !page.busy && !page.blank
        anchors.fill: parent
        anchors.bottomMargin: page.qaTab ? composer.height : 0
        contentHeight: body.height + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: body
            width: flick.width
            CourseDetailsFlexilbleSpaceBar {
                width: parent.width
                home: page.mine
            }
            Item {
                width: parent.width
                height: tabs.height
            }
            Loader {
                width: parent.width
                sourceComponent: tabs.currentIndex === 0 ? curriculumTab : tabs.currentIndex === 1 ? filesTab : qaTabBody
            }
        }
    }

    // The tab set, kept under the collapsed header while the view scrolls. Only the tab bar switches tabs.
    TabBar {
        id: tabs
        objectName: "MyCourseDetailsTabController"
        visible: flick.visible
        width: parent.width
        y: Math.max(280 - flick.contentY, page.collapsed ? 56 : 0)
        z: 2
        currentIndex: page.mine ? page.mine.detailsTab : 0
        onCurrentIndexChanged: if (page.mine) page.mine.detailsTab = currentIndex
        Material.background: AppStyles.primary(page.dark)
        Material.accent: "white"
        Repeater {
            model: [qsTr("Curriculum"), qsTr("Files"), qsTr("Q/A")]
            TabButton {
                objectName: "myDetailsTab" + index
                text: modelData
                Material.foreground: tabs.currentIndex === index ? "white" : "#BDBDBD"
            }
        }
    }

    // The collapsed header: back and the title.
    Rectangle {
        objectName: "myCollapsedHeader"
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
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 72
                text: page.mine ? page.mine.courseTitle : ""
                color: "white"
                font.pixelSize: 16
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    Component { id: curriculumTab; EnrolledCurriculum { width: flick.width } }
    Component { id: filesTab; FileDetailsWidget { width: flick.width } }
    Component { id: qaTabBody; QuestionsAnswerWidget { width: flick.width } }

    // The question being written, docked at the bottom of the Q/A tab.
    Rectangle {
        id: composer
        objectName: "commentComposer"
        visible: page.qaTab && flick.visible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(64, field.implicitHeight + 20)
        z: 4
        color: AppStyles.card(page.dark)
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.5, 0.5, 0.5, 0.3) }
        Row {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
            Avatar {
                anchors.verticalCenter: parent.verticalCenter
                source: page.session && page.session.currentUser ? (page.session.currentUser.image || "") : ""
            }
            ScrollView {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 110
                height: Math.min(field.implicitHeight, field.font.pixelSize * 1.5 * 10 + 16)
                TextArea {
                    id: field
                    objectName: "commentField"
                    placeholderText: qsTr("Add Comment")
                    Accessible.name: placeholderText
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: Text.AlignLeft
                    font.family: Assets.fontFamily
                    Component.onCompleted: text = page.mine ? page.mine.commentText : ""
                    onTextChanged: if (page.mine && page.mine.commentText !== text) page.mine.commentText = text
                    Keys.onPressed: (event) => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && (event.modifiers & Qt.ControlModifier)) {
                            page.mine.send();
                            event.accepted = true;
                        }
                    }
                }
            }
            RoundButton {
                id: sendButton
                objectName: "sendComment"
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 48
                enabled: page.mine ? page.mine.canSend : false
                Accessible.name: qsTr("Add Comment")
                Material.background: AppStyles.primary(page.dark)
                contentItem: Item {
                    CatalogueIcon {
                        anchors.centerIn: parent
                        visible: !(page.mine && page.mine.isSubmittingComment)
                        width: 22
                        height: 22
                        name: "send"
                        color: "white"
                    }
                    Spinner {
                        objectName: "sendingComment"
                        anchors.centerIn: parent
                        width: 30
                        height: 30
                        visible: page.mine ? page.mine.isSubmittingComment : false
                        running: visible
                        Material.accent: "white"
                    }
                }
                onClicked: page.mine.send()
            }
        }
    }

    QuizStartDialog {
        id: quizDialog
    }
}
