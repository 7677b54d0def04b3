import QtQuick

// A picture cut to a circle (without shader effects: drawn through a round clip), its middle square when
// it is not square, over a plain disc while it loads or when it is missing.
Item {
    id: round
    property url source
    property color fill: Qt.rgba(0, 0, 0, 0.12)
    // The name of the picture itself, for tests that ask for its state.
    property string pictureName: ""
    readonly property int status: picture.status

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: round.fill
    }
    Image {
        id: picture
        objectName: round.pictureName
        anchors.fill: parent
        source: round.source
        sourceSize.width: width * 2
        sourceSize.height: height * 2
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: false
    }
    Canvas {
        anchors.fill: parent
        readonly property string loaded: picture.status === Image.Ready ? picture.source.toString() : ""
        onLoadedChanged: {
            if (loaded !== "") loadImage(loaded);
            requestPaint();
        }
        onImageLoaded: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (loaded === "" || !isImageLoaded(loaded)) return;
            ctx.save();
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, width / 2, 0, Math.PI * 2);
            ctx.closePath();
            ctx.clip();
            // The middle square of the picture, so a wide or tall picture is cut, not squeezed.
            const size = ctx.createImageData(loaded);
            const side = Math.min(size.width, size.height);
            if (side > 0)
                ctx.drawImage(loaded, (size.width - side) / 2, (size.height - side) / 2, side, side, 0, 0, width, height);
            else
                ctx.drawImage(loaded, 0, 0, width, height);
            ctx.restore();
        }
    }
}
