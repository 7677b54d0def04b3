import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The reviews tab: "Rate the course" and the course's reviews.
Column {
    id: tab
    objectName: "reviewWidget"
    readonly property var home: Registry.get("HomeController")
    readonly property bool dark: ThemeService.dark
    signal sheetRequested()
    spacing: 10
    padding: 16

    ItemDelegate {
        objectName: "rateCourse"
        Accessible.name: qsTr("Rate the course")
        width: tab.width - 32
        contentItem: Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Rate the course")
                readonly property var style: CustomText.Texth1(tab.dark)
                font: style.font
                color: style.color
            }
            CatalogueIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "plus"
                width: 20
                height: 20
                color: AppStyles.primary(tab.dark)
            }
        }
        hoverEnabled: true
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        FocusRing { inset: 1; radius: 4 }
        onClicked: if (tab.home.rateCourse()) tab.sheetRequested()
    }

    Text {
        objectName: "noReviews"
        width: tab.width - 32
        horizontalAlignment: Text.AlignLeft
        visible: tab.home ? (tab.home.reviewsListed && tab.home.reviews.length === 0) : false
        text: qsTr("No Review Found")
        color: AppStyles.text(tab.dark)
        font.family: Assets.fontFamily
    }

    Repeater {
        model: tab.home ? tab.home.reviews : []
        Row {
            objectName: "review" + index
            spacing: 12
            width: tab.width - 32
            RoundPicture {
                objectName: "reviewerPicture"
                width: 40
                height: 40
                source: modelData.userImage
            }
            Column {
                spacing: 4
                width: parent.width - 52
                Text {
                    width: parent.width
                    text: modelData.userName
                    textFormat: Text.PlainText
                    font.bold: true
                    color: AppStyles.text(tab.dark)
                    font.family: Assets.fontFamily
                }
                StarCounter { rating: modelData.star; color: "#FFCF23" }
                Text {
                    objectName: "reviewComment"
                    width: parent.width
                    text: modelData.comment
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppStyles.text(tab.dark)
                    font.family: Assets.fontFamily
                }
            }
        }
    }
}
