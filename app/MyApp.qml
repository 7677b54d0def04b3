import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The root of the screen tree: themes, the interface direction, the navigation stack starting with the
// splash.
Item {
    id: root
    objectName: "myApp"
    readonly property string title: "فيلورا"
    readonly property var site: Registry.get("SiteController")
    readonly property bool dark: ThemeService.dark

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    Material.background: dark ? "#000000" : "#ffffff"

    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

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
        initialItem: SplashScreen {
            onFinished: navigator.replace(null, Qt.resolvedUrl("Views/MainNavigationPage.qml"), {},
                                          StackView.Immediate)
        }
    }
}
