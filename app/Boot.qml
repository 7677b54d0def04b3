import QtQuick
import QtQuick.Window
import Vellora

// The window's first content: the splash picture, drawn with Qt Quick alone while the start sequence runs
// (`screensReady`, set by the runtime) and the screens, with the Controls style they import, load behind
// it. The app's own splash takes over with the same picture (the decoded one, from the picture cache).
Item {
    id: boot
    objectName: "boot"

    Rectangle {
        anchors.fill: parent
        color: "#0680AF"
        visible: app.status !== Loader.Ready
    }

    Image {
        objectName: "bootSplashImage"
        anchors.fill: parent
        visible: app.status !== Loader.Ready
        // asked for once the window's size is known, so it is decoded once; let go once the screens show it
        source: boot.Window.width > 0 && app.status !== Loader.Ready ? "image://splash/picture" : ""
        sourceSize: Qt.size(Math.ceil(boot.Window.width * Screen.devicePixelRatio),
                            Math.ceil(boot.Window.height * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        onStatusChanged: if (status === Image.Ready) BenchMarks.markAtNextFrame("splash")
    }

    Loader {
        id: app
        anchors.fill: parent
        focus: true
        asynchronous: true
        source: screensReady ? Qt.resolvedUrl("MyApp.qml") : ""
    }
}
