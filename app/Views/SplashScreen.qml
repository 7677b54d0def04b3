import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The first screen: the splash picture over the whole window and a small spinner 30 above the bottom edge.
// After three seconds it hands over to the navigation shell, with no way back.
Item {
    id: splash
    objectName: "splashScreen"
    signal finished()

    // The picture's own field colour is the first frame; the picture is decoded off the UI thread, once, at
    // the size the window draws it, and shows when ready.
    Rectangle {
        anchors.fill: parent
        color: "#0680AF"
    }

    Image {
        objectName: "splashImage"
        anchors.fill: parent
        // asked for once the size it is drawn at is known (this binding reads it, so it follows it), so it is
        // read once
        source: sourceSize.width > 0 && sourceSize.height > 0 ? "image://splash/picture" : ""
        // the window's size; Qt asks the picture for it in device pixels (the size the start's window had
        // until this item is in the window, so that attaching it does not change the size: see Boot.qml)
        sourceSize: splash.Window.width > 0 && splash.Window.height > 0 ? Qt.size(splash.Window.width, splash.Window.height)
                                                                        : windowSizeAtStart
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    Spinner {
        objectName: "splashSpinner"
        // white on the picture's blue field (the theme's accent would vanish into it)
        Material.accent: "#FFFFFF"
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
