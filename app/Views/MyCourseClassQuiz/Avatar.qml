import QtQuick
import Vellora

// A round 40 × 40 picture of a person: "images/profile.jpg" when there is none or it does not load.
Rectangle {
    id: avatar
    property string source
    // The picture shown when there is none or it does not load.
    property url fallback: Assets.url("images/profile.jpg")
    width: 40
    height: 40
    radius: 20
    clip: true
    color: Qt.rgba(0, 0, 0, 0.12)
    Image {
        id: picture
        anchors.fill: parent
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 80
        visible: status === Image.Ready
    }
    Image {
        objectName: "defaultAvatar"
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        source: avatar.fallback
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 80
    }
}
