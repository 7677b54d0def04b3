import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// The review sheet: a rating from 1 to 5 in half stars and the review text.
Popup {
    id: sheet
    objectName: "reviewSheet"
    // The controller whose review this is: the catalogue's course, or another with the same review fields.
    property var home: Registry.get("HomeController")
    // A spinner in the button while the review is on its way (the class form).
    property bool spinnerWhileSending: false
    readonly property var session: Registry.get("DashboardController")
    readonly property bool dark: ThemeService.dark
    readonly property var site: Registry.get("SiteController")
    property real rating: 5
    parent: Overlay.overlay
    modal: true
    // Takes the keyboard when open, so Escape closes it.
    focus: true
    // A bottom sheet at the width of a form, centred on a wide window.
    width: parent ? Math.min(parent.width, LayoutRules.formColumn + 2 * padding) : 400
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 20
    // The sheet sits on the window's overlay, outside the screens: it takes the theme and direction itself.
    Material.theme: dark ? Material.Dark : Material.Light
    // The same dimming behind it in both themes.
    Overlay.modal: Rectangle { color: AppStyles.dimmer(ThemeService.dark) }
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
        objectName: "reviewSheetContent"
        LayoutMirroring.enabled: sheet.site ? sheet.site.layoutRtl : false
        LayoutMirroring.childrenInherit: true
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
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            readonly property var style: CustomText.Texth1(sheet.dark)
            font: style.font
            color: style.color
        }
        Text {
            text: qsTr("Your rating")
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            color: AppStyles.text(sheet.dark)
            font.family: Assets.fontFamily
        }
        Item {
            id: ratingInput
            objectName: "ratingInput"
            Accessible.role: Accessible.Slider
            Accessible.name: qsTr("Your rating")
            property alias value: sheet.rating
            anchors.left: parent.left
            width: stars.width
            height: stars.height
            focus: true
            StarCounter {
                id: stars
                rating: sheet.rating
                size: 32
                spacing: 4
                color: "#FFC107"
            }
            function pick(x) {
                sheet.rating = CatalogueRules.pickedRating(x, stars.width, LayoutMirroring.enabled);
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onPressed: function(mouse) { ratingInput.pick(mouse.x) }
                onPositionChanged: function(mouse) { ratingInput.pick(mouse.x) }
            }
            // The arrow towards the row's end adds half a star.
            Keys.onLeftPressed: sheet.rating = CatalogueRules.steppedRating(sheet.rating, LayoutMirroring.enabled ? 1 : -1)
            Keys.onRightPressed: sheet.rating = CatalogueRules.steppedRating(sheet.rating, LayoutMirroring.enabled ? -1 : 1)
        }
        Row {
            spacing: 12
            width: parent.width
            RoundPicture {
                width: 40
                height: 40
                source: sheet.session && sheet.session.currentUser ? (sheet.session.currentUser.image || "") : ""
            }
            ScrollView {
                width: parent.width - 52
                height: Math.min(140, Math.max(48, reviewField.implicitHeight))
                TextArea {
                    id: reviewField
                    objectName: "reviewField"
                    Accessible.name: placeholderText
                    placeholderText: qsTr("Your Review")
                    placeholderTextColor: AppStyles.secondaryText(sheet.dark)
                    wrapMode: TextEdit.Wrap
                    text: sheet.home ? sheet.home.reviewInput : ""
                    onTextChanged: if (sheet.home && sheet.home.reviewInput !== text) sheet.home.reviewInput = text
                }
            }
        }
        Button {
            objectName: "submitReview"
            background: Rectangle { radius: 8; color: AppStyles.primary(sheet.dark); opacity: parent.enabled ? 1 : 0.5 }
            width: parent.width
            // The class form's label is fixed; the course form's is translated.
            text: !sheet.spinnerWhileSending ? qsTr("Submit Review")
                  : sheet.home && sheet.home.reviewRunning ? "" : "Submit Review"
            enabled: !(sheet.home && sheet.home.reviewRunning)
            Spinner {
                objectName: "reviewSending"
                anchors.centerIn: parent
                width: 24
                height: 24
                running: sheet.spinnerWhileSending && sheet.home ? sheet.home.reviewRunning : false
                visible: running
                Material.accent: "white"
            }
            Material.background: AppStyles.primary(sheet.dark)
            Material.foreground: "white"
            onClicked: sheet.home.startSubmitReview(sheet.rating)
        }
    }
}
