import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The header bar of most screens: back arrow, logo and (signed out) the drawer button; optionally a search
// field with a filter icon.
Item {
    id: bar
    objectName: "appHeaderBar"
    property bool showSearch: false
    // The field takes no input: a tap opens the all-courses screen.
    property bool goToSearch: false
    property bool showBack: false
    property bool showFilter: false

    readonly property var session: Registry.get("DashboardController")
    readonly property var site: Registry.get("SiteController")
    property bool signedIn: session ? session.signedIn : false
    property string localeCode: site ? site.localeCode : ""
    readonly property bool dark: ThemeService.dark
    readonly property bool filterAtLeft: HeaderRules.filterAtLeft(localeCode)
    property alias searchText: field.text

    // Puts the cursor in a searching field, its text selected (Ctrl+F).
    function focusSearch() {
        field.forceActiveFocus();
        field.selectAll();
    }

    // The back arrow: the screen holding the bar closes itself.
    signal backRequested()
    // The drawer button (signed out).
    signal menuRequested()
    // A tap on a go-to-search field, or on the filter icon of one: the all-courses screen.
    signal searchScreenRequested()
    // The filter icon of a searching field: the home screen's filter panel.
    signal filterRequested()
    // Every change of the typed search text.
    signal searchEdited(string text)

    implicitWidth: 400
    implicitHeight: HeaderRules.headerHeight(showSearch)

    // The rows sit in the page's content column: centred, no wider than a list.
    Column {
        id: rows
        width: LayoutRules.columnWidth(bar.width, LayoutRules.listColumn)
        x: (bar.width - width) / 2
        height: parent.height
        spacing: 0

        Item {
            width: parent.width
            height: 56

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                IconButton {
                    objectName: "headerBack"
                    visible: bar.showBack
                    anchors.verticalCenter: parent.verticalCenter
                    tip: qsTr("Back")
                    contentItem: VectorIcon { name: "back"; color: AppStyles.icon(bar.dark) }
                    onClicked: bar.backRequested()
                }
                Image {
                    objectName: "headerLogo"
                    width: 80
                    height: 30
                    anchors.verticalCenter: parent.verticalCenter
                    source: Assets.url("images/logo.png")
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 240
                    sourceSize.height: 90
                }
            }
            IconButton {
                objectName: "headerMenu"
                visible: !bar.signedIn
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                tip: qsTr("Menu")
                contentItem: VectorIcon { name: "menu"; color: AppStyles.icon(bar.dark) }
                onClicked: bar.menuRequested()
            }
        }

        TextField {
            id: field
            objectName: "headerSearch"
            visible: bar.showSearch
            width: parent.width
            height: 48
            readOnly: bar.goToSearch
            // The search text takes the direction of its own script.
            placeholderText: qsTr("What do you want to learn?")
            placeholderTextColor: AppStyles.secondaryText(bar.dark)
            font.family: Assets.fontFamily
            hoverEnabled: true
            // The filter icon takes the end the locale gives it; the search icon the other end.
            leftPadding: 44
            rightPadding: 44
            onTextEdited: bar.searchEdited(text)
            Keys.onReturnPressed: if (bar.goToSearch) bar.searchScreenRequested()
            Keys.onEnterPressed: if (bar.goToSearch) bar.searchScreenRequested()
            FocusRing { visible: field.activeFocus && bar.goToSearch; inset: -2 }

            VectorIcon {
                objectName: "headerSearchIcon"
                name: "search"
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                x: bar.filterAtLeft || !bar.showFilter ? parent.width - width - 12 : 12
                color: AppStyles.icon(bar.dark)
                LayoutMirroring.enabled: false
            }

            MouseArea {
                objectName: "headerSearchTap"
                anchors.fill: parent
                enabled: bar.goToSearch
                visible: enabled
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.searchScreenRequested()
            }

            // Drawn in the theme's icon colour, so it shows on a dark header too.
            IconButton {
                id: filterButton
                objectName: "headerFilter"
                tip: qsTr("Filter Courses")
                visible: bar.showFilter
                width: 40
                height: 40
                padding: 9
                anchors.verticalCenter: parent.verticalCenter
                x: bar.filterAtLeft ? 4 : parent.width - width - 4
                LayoutMirroring.enabled: false
                contentItem: VectorIcon { name: "filter"; color: AppStyles.icon(bar.dark) }
                onClicked: {
                    if (bar.goToSearch) {
                        bar.searchScreenRequested();
                    } else {
                        field.focus = false;
                        bar.forceActiveFocus();
                        bar.filterRequested();
                    }
                }
            }
        }
    }
}
