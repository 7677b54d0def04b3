import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The details page's header, expanded: the picture under a dark layer with the back link, the title and the
// rating.
Item {
    id: bar
    objectName: "courseDetailsFlexilbleSpaceBar"
    readonly property var home: Registry.get("HomeController")
    height: 280

    Image {
        id: picture
        anchors.fill: parent
        source: bar.home ? bar.home.courseImage : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
    Image {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        source: Assets.url("images/fcimg_class.png")
        fillMode: Image.PreserveAspectCrop
    }
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.7)
    }
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        Row {
            objectName: "detailsBack"
            anchors.left: parent.left
            spacing: 4
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back")
            VectorIcon { name: "back"; color: "white"; width: 22; height: 22; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: qsTr("Back")
                color: "white"
                font.pixelSize: 15
                font.family: Assets.fontFamily
                anchors.verticalCenter: parent.verticalCenter
            }
            TapHandler { onTapped: Navigation.back() }
        }
        Item { width: 1; height: 30 }
        Text {
            objectName: "detailsTitle"
            readonly property var style: CustomText.courseDescriptionTitle()
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: bar.home ? bar.home.courseTitle : ""
            textFormat: Text.PlainText
            font: style.font
            color: style.color
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        StarCounter {
            objectName: "detailsStars"
            anchors.left: parent.left
            rating: bar.home ? bar.home.courseRating : 0
            size: 14
            color: "#FFCF23"
        }
        Text {
            objectName: "detailsRatingLine"
            readonly property var style: CustomText.courseDescriptionPublisher()
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            text: bar.home ? bar.home.courseRatingText : ""
            font: style.font
            color: style.color
            wrapMode: Text.Wrap
        }
    }
}
