import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The transfer dialog: a modal card over a shade that neither a tap outside nor the back step closes.
// Screens drive it through `dialog` (show / update / close).
Popup {
    id: view
    objectName: "progressDialog"
    property ProgressDialog dialog: ProgressDialog {}
    readonly property int elevation: 5

    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 320, 360)
    modal: true
    // Popups live in the window's overlay: they take the direction of the place that declares them.
    readonly property bool rtl: parent ? parent.LayoutMirroring.enabled : false
    closePolicy: Popup.NoAutoClose
    visible: dialog.open
    padding: 20

    Overlay.modal: Rectangle { color: view.dialog.shadeColor.valid ? view.dialog.shadeColor : "#80000000" }

    background: Item {
        Rectangle {
            // The card's shadow (elevation 5).
            anchors.fill: parent
            anchors.topMargin: view.elevation / 2
            anchors.bottomMargin: -view.elevation
            radius: 15
            color: "#33000000"
        }
        Rectangle {
            objectName: "progressCard"
            anchors.fill: parent
            radius: 15
            color: view.dialog.cardColor
        }
    }

    contentItem: ColumnLayout {
        LayoutMirroring.enabled: view.rtl
        LayoutMirroring.childrenInherit: true
        spacing: 12
        RowLayout {
            spacing: 16
            Layout.fillWidth: true
            Item {
                implicitWidth: 35
                implicitHeight: 35
                Spinner {
                    objectName: "progressBusy"
                    anchors.fill: parent
                    padding: 0
                    visible: view.dialog.indeterminate
                    running: visible
                    Material.accent: "white"
                }
                Canvas {
                    id: ring
                    objectName: "progressRing"
                    anchors.fill: parent
                    visible: !view.dialog.indeterminate
                    property real fraction: Math.min(view.dialog.progress, 100) / 100
                    onFractionChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.reset();
                        ctx.lineWidth = 4;
                        ctx.strokeStyle = "#55ffffff";
                        ctx.beginPath();
                        ctx.arc(width / 2, height / 2, width / 2 - 3, 0, 2 * Math.PI);
                        ctx.stroke();
                        ctx.strokeStyle = "white";
                        ctx.beginPath();
                        ctx.arc(width / 2, height / 2, width / 2 - 3, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fraction);
                        ctx.stroke();
                    }
                }
            }
            Text {
                objectName: "progressMessage"
                Layout.fillWidth: true
                text: view.dialog.message
                textFormat: Text.PlainText
                color: "white"
                font.family: Assets.fontFamily
                font.pixelSize: 17
                font.bold: true
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "progressCancel"
                text: "Cancel"
                flat: true
                Material.foreground: "white"
                font.family: Assets.fontFamily
                onClicked: view.dialog.cancel()
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "progressPercent"
                text: view.dialog.percentText
                visible: text.length > 0
                color: "white"
                font.family: Assets.fontFamily
                font.pixelSize: 15
                Layout.alignment: Qt.AlignBottom
            }
        }
    }
}
