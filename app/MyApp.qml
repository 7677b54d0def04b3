import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The root of the screen tree: themes, the interface direction, the navigation stack starting with the
// splash, the snackbars and the loading overlay.
Item {
    id: root
    objectName: "myApp"
    readonly property string title: "فيلورا"
    readonly property var site: Registry.get("SiteController")
    readonly property bool dark: ThemeService.dark
    readonly property bool rightToLeft: LayoutMirroring.enabled

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    Material.background: dark ? "#000000" : "#ffffff"

    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

    // The smallest window at which the screens still lay out without overlapping.
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "minimumWidth"
        value: LayoutRules.minimumWindowWidth
    }
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "minimumHeight"
        value: LayoutRules.minimumWindowHeight
    }

    Rectangle {
        anchors.fill: parent
        color: root.dark ? "#000000" : "#ffffff"
        Rectangle {
            anchors.fill: parent
            color: AppStyles.background(root.dark)
        }
    }

    StackView {
        id: navigator
        objectName: "navigator"
        anchors.fill: parent
        focus: true

        function pushScreen(url, props) { push(url, props || {}) }
        // A screen that answers the back step itself (the quiz asks before it is left) keeps it.
        function popScreen() {
            if (currentItem && currentItem.keepsBack === true) currentItem.backStep();
            else pop();
        }
        function popScreens(count) {
            const target = get(Math.max(0, depth - 1 - count));
            if (target) pop(target);
        }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }

        // Made by the stack from a component, so that the stack destroys it once the shell replaces it (an item
        // given as it is would stay, hidden, with its picture, for as long as the app runs).
        initialItem: Component {
            SplashScreen {
                onFinished: navigator.clearAndPush(Qt.resolvedUrl("Views/MainNavigationPage.qml"), {})
            }
        }
        Component.onCompleted: Navigation.attach(navigator)

        // Back: Escape or Alt+Left (the desktop's Back).
        Shortcut {
            sequences: [StandardKey.Back, "Esc"]
            onActivated: Navigation.back()
        }
        // Settings: Ctrl+, from anywhere past the splash (once: not over the settings themselves).
        Shortcut {
            objectName: "settingsShortcut"
            sequence: "Ctrl+,"
            enabled: navigator.currentItem !== null && navigator.currentItem.objectName !== "splashScreen"
                     && navigator.currentItem.objectName !== "settingsPage"
            onActivated: Navigation.push(Qt.resolvedUrl("Views/Account/SettingsPage.qml"))
        }
    }

    // While the server cannot be reached, the connectivity panel covers the whole window (the tab bar and
    // any screen opened over the shell); the splash alone stays as it is.
    ConnectionChecker {
        objectName: "connectionChecker"
        anchors.fill: parent
        visible: !ConnectivityMonitor.online && navigator.currentItem !== null
                 && navigator.currentItem.objectName !== "splashScreen"
    }

    ConnectivityNotice {}
    LoginAlertHost {}
    FileChooserHost {}
    // Messages: drawn in the window's top layer, above the drawers, dialogs and the loading overlay.
    SnackBarHost {}

    // Covers the window while a screen prepares the next one.
    Rectangle {
        objectName: "loadingOverlay"
        anchors.fill: parent
        visible: Navigation.loading
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent; hoverEnabled: true }
        Spinner { anchors.centerIn: parent; running: parent.visible }
    }
}
