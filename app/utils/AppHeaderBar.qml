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
    property real windowHeight: Window.height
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
    implicitHeight: HeaderRules.headerHeight(windowHeight, showSearch)

    Column {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 6

        Item {
            width: parent.width
            height: showSearch ? (bar.height - 6) / 2 : bar.height

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                ToolButton {
                    objectName: "headerBack"
                    visible: bar.showBack
                    anchors.verticalCenter: parent.verticalCenter
                    contentItem: VectorIcon { name: "back"; color: bar.Material.foreground }
                    onClicked: bar.backRequested()
                }
                Image {
                    objectName: "headerLogo"
                    width: 80
                    height: 30
                    anchors.verticalCenter: parent.verticalCenter
                    source: Assets.url("images/logo.png")
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: 160
                    sourceSize.height: 60
                }
            }
            ToolButton {
                objectName: "headerMenu"
                visible: !bar.signedIn
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: VectorIcon { name: "menu"; color: bar.Material.foreground }
                onClicked: bar.menuRequested()
            }
        }

        TextField {
            id: field
            objectName: "headerSearch"
            visible: bar.showSearch
            width: parent.width
            readOnly: bar.goToSearch
            // Typed text starts where the layout starts, whatever its script.
            horizontalAlignment: TextInput.AlignLeft
            placeholderText: qsTr("What do you want to learn?")
            font.family: Assets.fontFamily
            // The filter icon takes the end the locale gives it; the search icon the other end.
            leftPadding: 44
            rightPadding: 44
            onTextEdited: bar.searchEdited(text)

            VectorIcon {
                objectName: "headerSearchIcon"
                name: "search"
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                x: bar.filterAtLeft || !bar.showFilter ? parent.width - width - 12 : 12
                color: bar.Material.hintTextColor
                LayoutMirroring.enabled: false
            }

            MouseArea {
                objectName: "headerSearchTap"
                anchors.fill: parent
                enabled: bar.goToSearch
                visible: enabled
                onClicked: bar.searchScreenRequested()
            }

            // Drawn in the theme's text colour, so it shows on a dark header too.
            VectorIcon {
                objectName: "headerFilter"
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Filter Courses")
                name: "filter"
                visible: bar.showFilter
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                x: bar.filterAtLeft ? 12 : parent.width - width - 12
                color: bar.Material.foreground
                LayoutMirroring.enabled: false
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler {
                    onTapped: {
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
}
