import QtQuick
import QtQuick.Controls
import Vellora

// The root of the screen tree: the navigation stack, starting with the splash.
Item {
    id: root
    objectName: "myApp"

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
