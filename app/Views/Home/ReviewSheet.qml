import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The review sheet: a rating from 1 to 5 in half stars and the review text.
Popup {
    id: sheet
    objectName: "reviewSheet"
    readonly property var home: Registry.get("HomeController")
    readonly property var session: Registry.get("DashboardController")
    readonly property bool dark: ThemeService.dark
    property real rating: 5
    parent: Overlay.overlay
    modal: true
    width: parent ? parent.width : 400
    y: parent ? parent.height - height : 0
    padding: 20
    onAboutToShow: rating = 5

    Connections {
        target: sheet.home
        function onReviewAccepted() { sheet.close() }
    }

    background: Rectangle {
        radius: 16
        color: sheet.dark ? "#222222" : "white"
    }

    contentItem: Column {
        spacing: 12
        Rectangle {
            objectName: "sheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 60
            height: 6
            radius: 3
            color: "grey"
            TapHandler { onTapped: sheet.close() }
        }
        Text {
            text: qsTr("Rate the course")
            readonly property var style: CustomText.Texth1(sheet.dark)
            font: style.font
            color: style.color
        }
        Text {
            text: qsTr("Your rating")
            color: AppStyles.text(sheet.dark)
            font.family: Assets.fontFamily
        }
        Item {
            id: ratingInput
            objectName: "ratingInput"
            Accessible.role: Accessible.Slider
            Accessible.name: "ratingInput"
            property alias value: sheet.rating
            width: stars.width
            height: stars.height
            focus: true
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            StarCounter {
                id: stars
                rating: sheet.rating
                size: 32
                spacing: 4
                color: "#FFC107"
            }
            function pick(x) {
                const v = Math.ceil(x / (stars.width / 5) * 2) / 2;
                sheet.rating = Math.max(1, Math.min(5, v));
            }
            MouseArea {
                anchors.fill: parent
                onPressed: function(mouse) { ratingInput.pick(mouse.x) }
                onPositionChanged: function(mouse) { ratingInput.pick(mouse.x) }
            }
            Keys.onLeftPressed: sheet.rating = Math.max(1, sheet.rating - 0.5)
            Keys.onRightPressed: sheet.rating = Math.min(5, sheet.rating + 0.5)
        }
        Row {
            spacing: 12
            width: parent.width
            Rectangle {
                width: 40
                height: 40
                radius: 20
                clip: true
                color: Qt.rgba(0, 0, 0, 0.12)
                Image {
                    anchors.fill: parent
                    source: sheet.session && sheet.session.currentUser ? (sheet.session.currentUser.image || "") : ""
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 80
                }
            }
            ScrollView {
                width: parent.width - 52
                height: Math.min(140, Math.max(48, reviewField.implicitHeight))
                TextArea {
                    id: reviewField
                    objectName: "reviewField"
                    Accessible.name: "reviewField"
                    placeholderText: qsTr("Your Review")
                    wrapMode: TextEdit.Wrap
                    text: sheet.home ? sheet.home.reviewInput : ""
                    onTextChanged: if (sheet.home && sheet.home.reviewInput !== text) sheet.home.reviewInput = text
                }
            }
        }
        Button {
            objectName: "submitReview"
            background: Rectangle { radius: 8; color: AppStyles.primary(sheet.dark); opacity: parent.enabled ? 1 : 0.5 }
            Accessible.name: "submitReview"
            width: parent.width
            text: qsTr("Submit Review")
            Material.background: AppStyles.primary(sheet.dark)
            Material.foreground: "white"
            onClicked: sheet.home.startSubmitReview(sheet.rating)
        }
    }
}
