import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The navigation shell: four tabs (Home, Cart, Dashboard, Account) with a bottom bar, and the side drawer.
// What the guarded tabs show follows the session's signed-in flag at every redraw; while the session is
// busy the whole shell is a spinner.
Page {
    id: shell
    objectName: "mainNavigationPage"
    readonly property var session: Registry.get("DashboardController")
    readonly property bool signedIn: session ? session.signedIn : false
    readonly property bool busy: session ? session.busy : false
    readonly property int tabIndex: session ? session.tabIndex : 0
    readonly property int page: session ? session.pageForTab(tabIndex, signedIn) : DashboardController.HomePage
    readonly property bool dark: ThemeService.dark
    property alias drawer: drawer
    focus: true
    background: Item {}

    function selectTab(index) {
        shell.forceActiveFocus();
        // Account while signed in: the home screen with the drawer open.
        if (index === 3 && shell.signedIn) drawer.open();
        if (session) session.changeTabIndex(index);
    }

    Connections {
        target: Navigation
        function onTabRequested(index) { shell.selectTab(index) }
        function onDrawerRequested() { drawer.open() }
    }
    Connections {
        target: CustomAlertBox
        // The sign-in prompt's button: close the screen under it and one more, then the Account tab.
        function onLoginRequested() {
            for (let i = 0; i < 2 && Navigation.depth > 1; ++i) Navigation.back();
            shell.selectTab(3);
        }
    }

    // Ctrl+1 … Ctrl+4 select the tabs.
    Repeater {
        model: 4
        Item {
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: shell.visible
                onActivated: shell.selectTab(index)
            }
        }
    }

    // A tab's content, faded in and out over 200 ms.
    component TabContent: Item {
        property bool current: false
        anchors.fill: parent
        opacity: current ? 1 : 0
        visible: opacity > 0
        // While it fades out, the tab being left stays under the new one and takes no pointer or keys.
        enabled: current
        z: current ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
    }
    // A screen of another part of the app, loaded by address; a plain notice while it is not there.
    component ScreenLoader: Loader {
        id: loader
        property string fallbackName: ""
        property string fallbackText: ""
        anchors.fill: parent
        asynchronous: false
        Label {
            objectName: loader.fallbackName
            anchors.centerIn: parent
            visible: loader.status === Loader.Error
            text: loader.fallbackText
            color: "#8E99B7"
            font.pixelSize: 18
            font.family: Assets.fontFamily
        }
    }

    Item {
        id: content
        objectName: "shellContent"
        anchors.fill: parent
        visible: !shell.busy

        TabContent {
            objectName: "homeTab"
            current: shell.page === DashboardController.HomePage
            ScreenLoader {
                objectName: "homeLoader"
                source: Qt.resolvedUrl("Home/HomePage.qml")
                fallbackName: "homePlaceholder"
                fallbackText: qsTr("Home")
            }
        }
        TabContent {
            objectName: "cartTab"
            current: shell.page === DashboardController.CartPage
            ScreenLoader {
                objectName: "cartLoader"
                active: shell.signedIn
                source: Qt.resolvedUrl("Cart/CartPage.qml")
                fallbackName: "cartPlaceholder"
                fallbackText: qsTr("Cart")
            }
        }
        TabContent {
            objectName: "dashboardTab"
            current: shell.page === DashboardController.LearningPage
            ScreenLoader {
                objectName: "dashboardLoader"
                active: shell.signedIn
                source: Qt.resolvedUrl("MyCourseClassQuiz/CourseAndClass.qml")
                fallbackName: "dashboardPlaceholder"
                fallbackText: qsTr("Dashboard")
            }
        }
        TabContent {
            objectName: "signInTab"
            current: shell.page === DashboardController.SignInPage
            Loader {
                anchors.fill: parent
                active: !shell.signedIn
                sourceComponent: SignInPage {}
            }
        }

        // A press outside the field that has the keyboard takes the focus away from it.
        MouseArea {
            anchors.fill: parent
            z: 100
            acceptedButtons: Qt.LeftButton
            onPressed: (mouse) => {
                const f = shell.Window.activeFocusItem;
                if (f && f.cursorPosition !== undefined) {
                    const p = mapToItem(f, mouse.x, mouse.y);
                    if (!f.contains(p)) shell.forceActiveFocus();
                }
                mouse.accepted = false;
            }
        }
    }

    Spinner {
        objectName: "shellSpinner"
        anchors.centerIn: parent
        visible: shell.busy
        running: visible
    }

    // The bottom bar: four fixed tabs (no scrolling strip), reachable by Tab and pressed with Space or Enter.
    footer: Pane {
        id: bar
        objectName: "shellTabBar"
        visible: !shell.busy
        padding: 0
        readonly property int currentIndex: shell.tabIndex
        Material.background: AppStyles.card(shell.dark)
        Material.elevation: 8
        Accessible.role: Accessible.PageTabList
        Accessible.name: "Tabs"
        implicitHeight: 64

        // On a wide window the tabs stay together in the middle rather than a quarter of the width apart.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            Repeater {
                model: [
                    { name: "tabHome", key: "Home", icon: "home" },
                    { name: "tabCart", key: "Cart", icon: "cart" },
                    { name: "tabDashboard", key: "Dashboard", icon: "course" },
                    { name: "tabAccount", key: "Account", icon: "account" }
                ]
                TabButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    readonly property bool active: bar.currentIndex === index
                    objectName: modelData.name
                    width: Math.min(bar.width / 4, 180)
                    height: bar.height
                    checkable: false
                    checked: active
                    text: qsTr(modelData.key)
                    display: AbstractButton.TextUnderIcon
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    font.pixelSize: 13
                    font.weight: active ? Font.Bold : Font.Normal
                    font.family: Assets.fontFamily
                    font.capitalization: Font.MixedCase
                    icon.source: Assets.url("images/icon_" + modelData.icon + (active ? "_active" : "_inactive") + ".svg")
                    icon.width: 24
                    icon.height: 24
                    icon.color: active ? AppStyles.bottomNavigationActiveColor : AppStyles.bottomNavigationInActiveColor
                    Material.foreground: active ? AppStyles.bottomNavigationActiveColor : AppStyles.bottomNavigationInActiveColor
                    Material.accent: AppStyles.bottomNavigationActiveColor
                    Accessible.role: Accessible.PageTab
                    Accessible.name: text
                    onClicked: shell.selectTab(index)
                    Keys.onReturnPressed: shell.selectTab(index)
                    Keys.onEnterPressed: shell.selectTab(index)
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    FocusRing { inset: 4 }
                    // The selected tab: a bar in the theme's primary colour on its top edge and a soft pill
                    // behind its icon.
                    Rectangle {
                        objectName: "tabIndicator"
                        visible: tabButton.active
                        anchors.top: parent.top
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 24, 64)
                        height: 3
                        radius: 1.5
                        color: AppStyles.primary(shell.dark)
                    }
                    Rectangle {
                        readonly property color tint: AppStyles.primary(shell.dark)
                        visible: tabButton.active
                        z: -1
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 8
                        width: 56
                        height: 30
                        radius: 15
                        color: Qt.rgba(tint.r, tint.g, tint.b, shell.dark ? 0.3 : 0.14)
                    }
                }
            }
        }
    }

    CustomDrawer {
        id: drawer
        parent: Overlay.overlay
        rtl: shell.LayoutMirroring.enabled
        Material.theme: shell.Material.theme
        Material.primary: shell.Material.primary
        Material.accent: shell.Material.accent
        Material.foreground: shell.Material.foreground
        onClosed: if (shell.session) shell.session.drawerClosed()
    }
}
