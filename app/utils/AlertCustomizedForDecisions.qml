import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A dialog with a given content and a given row of action buttons, no title. Each action is
// { text: "...", action: function() {...}, color: optional }; a button closes the dialog, then runs it.
Dialog {
    id: dialog
    objectName: "decisionsDialog"
    property string text
    property var actions: []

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

    contentItem: Label {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        objectName: "decisionsContent"
        text: dialog.text
        wrapMode: Text.Wrap
        font.family: Assets.fontFamily
        font.pixelSize: 14
    }

    footer: Item {
        LayoutMirroring.enabled: dialog.rtl
        LayoutMirroring.childrenInherit: true
        implicitHeight: buttons.implicitHeight + 16
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Repeater {
                model: dialog.actions
                Button {
                    objectName: "decisionButton" + index
                    text: modelData.text
                    flat: true
                    font.family: Assets.fontFamily
                    Material.foreground: modelData.color !== undefined ? modelData.color : dialog.Material.accent
                    onClicked: {
                        dialog.close();
                        if (typeof modelData.action === "function")
                            modelData.action();
                    }
                }
            }
        }
    }
}
