import QtQuick
import QtQuick.Controls
import Vellora

// The first screen: the splash picture over the whole window and a small spinner 30 above the bottom edge.
// After three seconds it hands over to the navigation shell, with no way back.
Item {
    id: splash
    objectName: "splashScreen"
    signal finished()

    Image {
        objectName: "splashImage"
        anchors.fill: parent
        source: Assets.url("images/Splash.png")
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
    }

    BusyIndicator {
        objectName: "splashSpinner"
        width: 32
        height: 32
        running: true
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
    }

    Timer {
        interval: 3000
        running: true
        onTriggered: splash.finished()
    }
}
