import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Draws the snackbar that CustomSnackBar is showing: a toast of a readable width, centred at the top or the
// bottom edge, in the window's top layer, above drawers, sheets, dialogs and the loading overlay. The host
// stays where it is declared and lends the toast its colours and direction.
Item {
    id: host
    objectName: "snackBarHost"

    readonly property bool atTop: CustomSnackBar.position === CustomSnackBar.Top
    readonly property int margin: 16

    Item {
        id: layer
        objectName: "snackBarLayer"
        parent: host.Overlay.overlay
        anchors.fill: parent
        z: 1000000
        LayoutMirroring.enabled: host.LayoutMirroring.enabled
        LayoutMirroring.childrenInherit: true

    Rectangle {
        id: bar
        objectName: "snackbar"
        readonly property bool showing: CustomSnackBar.visible
        property real slide: showing ? 0 : 24

        visible: opacity > 0
        opacity: showing ? 1 : 0
        width: LayoutRules.toastWidth(layer.width)
        x: (layer.width - width) / 2
        height: texts.implicitHeight + 28
        y: host.atTop ? host.margin - slide : layer.height - height - host.margin + slide
        radius: CustomSnackBar.radius
        color: CustomSnackBar.primaryColored ? host.Material.primary : CustomSnackBar.color

        Behavior on opacity { NumberAnimation { duration: 200 } }
        Behavior on slide { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        // The shadow of a raised bar.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: "#40000000"
        }

        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 4

            Text {
                objectName: "snackbarTitle"
                width: parent.width
                text: CustomSnackBar.title
                textFormat: Text.PlainText
                visible: text.length > 0
                color: CustomSnackBar.textColor
                font.family: Assets.fontFamily
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "snackbarMessage"
                width: parent.width
                text: CustomSnackBar.message
                textFormat: Text.PlainText
                visible: text.length > 0
                color: CustomSnackBar.textColor
                font.family: Assets.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            // The bar's one action, when it offers one ("Try again").
            Button {
                objectName: "snackbarAction"
                visible: SnackBarAction.label.length > 0
                text: SnackBarAction.label
                flat: true
                padding: 4
                Material.foreground: CustomSnackBar.textColor
                font.family: Assets.fontFamily
                font.bold: true
                onClicked: SnackBarAction.run()
            }
        }
    }
}
}
