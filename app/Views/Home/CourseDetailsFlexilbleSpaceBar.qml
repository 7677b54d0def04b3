import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The details page's header, expanded: the picture under a dark layer with the back link, the title and the
// rating.
Item {
    id: bar
    objectName: "courseDetailsFlexilbleSpaceBar"
    // What the header shows: the catalogue's course, or another controller with the same course fields.
    property var home: Registry.get("HomeController")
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
    // The texts keep to the page's content column.
    Column {
        y: 16
        height: parent.height - 32
        width: LayoutRules.columnWidth(bar.width, LayoutRules.listColumn)
        x: (bar.width - width) / 2
        spacing: 10
        Item {
            id: back
            objectName: "detailsBack"
            anchors.left: parent.left
            width: backRow.implicitWidth
            height: backRow.implicitHeight
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Back")
            Keys.onReturnPressed: Navigation.back()
            Keys.onEnterPressed: Navigation.back()
            Keys.onSpacePressed: Navigation.back()
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: Navigation.back() }
            FocusRing { border.color: "white" }
            Row {
                id: backRow
                spacing: 4
                VectorIcon { name: "back"; color: "white"; width: 22; height: 22; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: qsTr("Back")
                    color: "white"
                    font.pixelSize: 15
                    font.family: Assets.fontFamily
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
        Item { width: 1; height: 30 }
        Text {
            objectName: "detailsTitle"
            readonly property var style: CustomText.courseDescriptionTitle()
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
