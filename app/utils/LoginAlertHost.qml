import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The sign-in prompt of CustomAlertBox, drawn over the window. The button closes it and hands over to the
// shell through CustomAlertBox.loginRequested.
Dialog {
    id: dialog
    objectName: "loginAlertDialog"
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 320, 400)
    modal: true
    // Darkens the page behind it in both themes.
    Overlay.modal: Rectangle { color: AppStyles.dimmer(ThemeService.dark) }
    // Popups live in the window's overlay: they take the direction of the place that declares them.
    readonly property bool rtl: parent ? parent.LayoutMirroring.enabled : false
    // ... and its colours.
    Material.primary: parent ? parent.Material.primary : Material.Blue
    Material.accent: parent ? parent.Material.accent : Material.Pink
    background: Rectangle {
        radius: 4
        color: dialog.Material.dialogColor
        // The raised card's shadow.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: -6
            anchors.leftMargin: -2
            anchors.rightMargin: -2
            radius: 6
            color: "#40000000"
        }
    }
    // Only its button closes it.
    closePolicy: Popup.NoAutoClose
    visible: CustomAlertBox.shown
    // Black texts on a light card, in both themes.
    Material.theme: Material.Light
    Material.background: "white"

    header: Label {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        objectName: "loginAlertTitle"
        text: CustomAlertBox.title
        textFormat: Text.PlainText
        color: "black"
        font.family: Assets.fontFamily
        font.pixelSize: 18
        font.bold: true
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
    }

    contentItem: Label {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        objectName: "loginAlertMessage"
        text: CustomAlertBox.message
        textFormat: Text.PlainText
        color: "black"
        font.family: Assets.fontFamily
        font.pixelSize: 16
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        background: null
        alignment: Qt.AlignRight
        Button {
            objectName: "loginAlertButton"
            text: CustomAlertBox.buttonLabel
            flat: true
            font.family: Assets.fontFamily
            onClicked: CustomAlertBox.accept()
        }
    }
}
