import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The course card: picture with the price badge, title and instructor. A tap runs the action.
Item {
    id: card
    objectName: "singleItemCard"
    property bool showPrice: true
    property string image
    property string title
    property string instructor
    property bool badgeFree: false
    property string badgeStruck
    property string badgeText
    readonly property bool dark: ThemeService.dark
    signal tapped()

    width: 174
    implicitHeight: column.implicitHeight + 12
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: card.tapped()
    Keys.onEnterPressed: card.tapped()
    Keys.onSpacePressed: card.tapped()

    Rectangle {
        // Soft shadow, deeper under the pointer.
        anchors.fill: surface
        anchors.topMargin: 2
        anchors.bottomMargin: look.lit ? -4 : -2
        radius: surface.radius
        color: AppStyles.shadow(card.dark)
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 10
        color: AppStyles.card(card.dark)
        clip: true
        // Under the pointer the card rises a little and its border shows.
        border.width: look.lit ? 1 : 0
        border.color: AppStyles.focusRing(card.dark)

        Column {
            id: column
            width: parent.width
            spacing: 4

            Item {
                width: parent.width
                height: width * 9 / 16
                clip: true
                Image {
                    id: picture
                    anchors.fill: parent
                    source: card.image
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 348
                    visible: status === Image.Ready
                }
                Image {
                    anchors.fill: parent
                    visible: picture.status === Image.Error || picture.source == ""
                    source: Assets.url("images/fcimg.png")
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 348
                }
                Spinner {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: picture.status === Image.Loading
                    visible: running
                }
                Rectangle {
                    objectName: "priceBadge"
                    visible: card.showPrice
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    radius: 4
                    color: "#D7598F"
                    width: badgeRow.implicitWidth + 10
                    height: badgeRow.implicitHeight + 4
                    LayoutMirroring.enabled: false
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 5
                        Text {
                            objectName: "badgeStruck"
                            visible: card.badgeStruck !== ""
                            text: card.badgeStruck
                            font.strikeout: true
                            font.pixelSize: 11
                            font.family: Assets.fontFamily
                            color: "white"
                        }
                        Text {
                            objectName: "badgeText"
                            text: card.badgeFree ? qsTr("Free") : card.badgeText
                            font.pixelSize: 11
                            font.bold: true
                            font.family: Assets.fontFamily
                            color: "white"
                        }
                    }
                }
            }
            // Server texts: each takes the direction of its own script.
            Text {
                readonly property var style: CustomText.courseTitle(card.dark)
                x: 8
                width: parent.width - 16
                text: card.title
                textFormat: Text.PlainText
                font: style.font
                color: style.color
                maximumLineCount: 3
                elide: Text.ElideRight
                wrapMode: Text.Wrap
            }
            Text {
                readonly property var style: CustomText.courseTPublisher(card.dark)
                x: 8
                width: parent.width - 16
                visible: text !== ""
                text: card.instructor
                textFormat: Text.PlainText
                font: style.font
                color: style.color
                elide: Text.ElideRight
            }
        }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    // The grid that holds the card hides while its list reloads: the look stays through that.
    ShownHover { id: look; item: card; hovered: hover.hovered }
    TapHandler { onTapped: card.tapped() }
    FocusRing { inset: 0; radius: 10 }
}
