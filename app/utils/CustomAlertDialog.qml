import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A centred dialog with a coloured title, a content and, when given, the "No"/"Yes" actions. A button
// closes the dialog and then runs its action. Set `text` for a plain message or replace contentItem.
Dialog {
    id: dialog
    objectName: "customAlertDialog"
    property color titleColor: Material.foreground
    property string text
    // Functions, or null for no button.
    property var yesAction: null
    property var noAction: null

    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 320, 400)
    modal: true
    // Darkens the page behind it in both themes.
    Overlay.modal: Rectangle { color: AppStyles.dimmer(ThemeService.dark) }
    // Popups live in the window's overlay: they take the direction of the place that declares them.
    readonly property bool rtl: parent ? parent.LayoutMirroring.enabled : false
    // ... and its colours.
    Material.theme: parent ? parent.Material.theme : Material.Light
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

    header: Label {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        objectName: "customAlertTitle"
        text: dialog.title
        textFormat: Text.PlainText
        visible: text.length > 0
        color: dialog.titleColor
        font.family: CustomText.dialogTitleFamily()
        font.pixelSize: 14
        font.bold: true
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
    }

    contentItem: Label {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        objectName: "customAlertContent"
        text: dialog.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Assets.fontFamily
        font.pixelSize: 14
    }

    footer: DialogButtonBox {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        background: null
        visible: dialog.noAction !== null || dialog.yesAction !== null
        alignment: Qt.AlignRight
        Button {
            objectName: "customAlertNo"
            text: qsTr("No")
            flat: true
            visible: dialog.noAction !== null
            font.family: Assets.fontFamily
            DialogButtonBox.buttonRole: DialogButtonBox.InvalidRole
            onClicked: dialog.run(dialog.noAction)
        }
        Button {
            objectName: "customAlertYes"
            text: qsTr("Yes")
            flat: true
            visible: dialog.yesAction !== null
            font.family: Assets.fontFamily
            DialogButtonBox.buttonRole: DialogButtonBox.InvalidRole
            onClicked: dialog.run(dialog.yesAction)
        }
    }

    function run(action) {
        close();
        if (typeof action === "function")
            action();
    }
}
