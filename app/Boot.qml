import QtQuick
import Vellora

// The window's first content: the splash picture, drawn with Qt Quick alone while the start sequence runs
// (`screensReady`, set by the runtime) and the screens, with the Controls style they import, load behind
// it. The app's own splash takes over with the same picture (the decoded one, from the picture cache).
Item {
    id: boot
    objectName: "boot"

    // The picture's field colour, until the picture covers it (drawing both would cost a software-rendered
    // first frame twice the pixels).
    Rectangle {
        anchors.fill: parent
        color: "#0680AF"
        visible: app.status !== Loader.Ready && picture.status !== Image.Ready
    }

    Image {
        id: picture
        objectName: "bootSplashImage"
        anchors.fill: parent
        visible: app.status !== Loader.Ready
        // asked for once the size it is drawn at is known (this binding reads it, so it follows it), so it is
        // read once; let go once the screens show it
        source: sourceSize.width > 0 && sourceSize.height > 0 && app.status !== Loader.Ready ? "image://splash/picture" : ""
        // the window's size; Qt asks the picture for it in device pixels. Known before this item is in the
        // window (the view's size when it was set up): the size is not changed when the window is attached, so
        // the picture is not asked for twice (a new size makes the image ask anew, after the new source has)
        sourceSize: boot.Window.width > 0 && boot.Window.height > 0 ? Qt.size(boot.Window.width, boot.Window.height)
                                                                    : windowSizeAtStart
        fillMode: Image.PreserveAspectCrop
        // drawn pixel for pixel (it is asked for at the drawn size): no filtering to pay for
        smooth: false
        // kept from an earlier start: read at once, so the first frame shows it
        asynchronous: !splashPictureAtHand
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
