import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Pdf
import Vellora

// A PDF lesson: the document fetched from its address under the loading circle, then its pages, with
// page steps and zoom. The offline panel of the window covers it while the server cannot be reached.
Page {
    id: page
    objectName: "pdfViewPage"
    property string address
    property string lessonTitle
    readonly property bool dark: ThemeService.dark
    readonly property bool ready: pdf.status === PdfDocument.Ready && viewer.load.loaded
    // The local copy shown (removed when the viewer closes).
    readonly property url documentFile: viewer.document
    background: Rectangle { color: page.dark ? "#121212" : "#eeeeee" }

    PdfViewController {
        id: viewer
        objectName: "pdfViewer"
        address: page.address
    }
    Component.onCompleted: viewer.start()
    Component.onDestruction: {
        // The document stays as it is (its source no longer follows the viewer) and outlives the page
        // for a moment: a page image may still be drawn from it on the image reader's thread.
        pdf.source = pdf.source;
        viewer.retireDocument(pdf);
        viewer.close();
    }

    PdfDocument {
        id: pdf
        source: viewer.document
        // Only the fetched file counts: an empty source reports an error too.
        onStatusChanged: if (pdf.status === PdfDocument.Error && viewer.document.toString() !== "") Qt.callLater(viewer.documentFailed)
    }

    header: ToolBar {
        objectName: "pdfTitleBar"
        background: Rectangle { color: page.dark ? "#1e1e1e" : AppStyles.appThemeColor }
        implicitHeight: Math.max(56, titleText.implicitHeight + 16)
        IconButton {
            objectName: "pdfBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            tip: qsTr("Back")
            contentItem: VectorIcon { name: "back"; color: "white" }
            onClicked: Navigation.back()
        }
        IconButton {
            objectName: "pdfSave"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            tip: qsTr("Download")
            enabled: !viewer.saving
            contentItem: VectorIcon { name: "download"; color: "white"; opacity: parent.enabled ? 1 : 0.5 }
            onClicked: viewer.save(page.lessonTitle)
        }
        Text {
            id: titleText
            objectName: "pdfTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width * 0.7)
            text: page.lessonTitle
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            font.family: Assets.fontFamily
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // Loading: a circle filled to the part received, spinning while the size is unknown.
    Item {
        objectName: "pdfLoading"
        anchors.centerIn: parent
        width: 64
        height: 64
        visible: viewer.load.loading
        Spinner {
            objectName: "pdfSpinner"
            anchors.fill: parent
            running: parent.visible && viewer.progress < 0
            visible: running
        }
        Canvas {
            id: ring
            objectName: "pdfProgress"
            anchors.fill: parent
            visible: viewer.progress >= 0
            property real fraction: Math.max(0, viewer.progress)
            onFractionChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.lineWidth = 5;
                ctx.strokeStyle = page.dark ? "#333333" : "#d0d0d0";
                ctx.beginPath(); ctx.arc(width / 2, height / 2, width / 2 - 4, 0, 2 * Math.PI); ctx.stroke();
                ctx.strokeStyle = AppStyles.primary(page.dark);
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, width / 2 - 4, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * fraction);
                ctx.stroke();
            }
        }
    }

    LoadErrorState {
        objectName: "pdfFailure"
        anchors.fill: parent
        load: viewer.load
    }

    PdfMultiPageView {
        id: pages
        objectName: "pdfPages"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        visible: page.ready
        document: pdf
    }
    // The view sets its own scale too (on load); the zoom steps put theirs back whenever they change.
    Binding { target: pages; property: "renderScale"; value: viewer.zoom }

    // Page steps and zoom.
    Rectangle {
        id: bar
        objectName: "pdfBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: page.ready ? 48 : 0
        visible: page.ready
        color: page.dark ? "#1e1e1e" : "#ffffff"
        Row {
            anchors.centerIn: parent
            spacing: 8
            LayoutMirroring.enabled: false
            IconButton {
                objectName: "pdfPreviousPage"
                tip: qsTr("Previous page")
                enabled: pages.currentPage > 0
                text: "‹"
                font.pixelSize: 22
                onClicked: pages.goToPage(PlayerRules.movePage(pages.currentPage, -1, pdf.pageCount))
            }
            Text {
                objectName: "pdfPageLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerRules.pageLabel(pages.currentPage, pdf.pageCount)
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
                font.pixelSize: 15
            }
            IconButton {
                objectName: "pdfNextPage"
                tip: qsTr("Next page")
                enabled: pages.currentPage < pdf.pageCount - 1
                text: "›"
                font.pixelSize: 22
                onClicked: pages.goToPage(PlayerRules.movePage(pages.currentPage, 1, pdf.pageCount))
            }
            Item { width: 24; height: 1 }
            IconButton {
                objectName: "pdfZoomOut"
                tip: qsTr("Zoom out")
                enabled: PlayerRules.canZoom(viewer.zoom, -1)
                text: "−"
                font.pixelSize: 20
                onClicked: viewer.zoomBy(-1)
            }
            Text {
                objectName: "pdfZoomLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: Math.round(viewer.zoom * 100) + "%"
                color: AppStyles.text(page.dark)
                font.family: Assets.fontFamily
                font.pixelSize: 15
            }
            IconButton {
                objectName: "pdfZoomIn"
                tip: qsTr("Zoom in")
                enabled: PlayerRules.canZoom(viewer.zoom, 1)
                text: "+"
                font.pixelSize: 20
                onClicked: viewer.zoomBy(1)
            }
        }
    }

    Shortcut { sequences: [StandardKey.ZoomIn, "Ctrl+="]; enabled: page.ready; onActivated: viewer.zoomBy(1) }
    Shortcut { sequence: StandardKey.ZoomOut; enabled: page.ready; onActivated: viewer.zoomBy(-1) }
    Shortcut { sequence: "Ctrl+0"; enabled: page.ready; onActivated: viewer.resetZoom() }
    Shortcut {
        sequence: "PgDown"
        enabled: page.ready
        onActivated: pages.goToPage(PlayerRules.movePage(pages.currentPage, 1, pdf.pageCount))
    }
    Shortcut {
        sequence: "PgUp"
        enabled: page.ready
        onActivated: pages.goToPage(PlayerRules.movePage(pages.currentPage, -1, pdf.pageCount))
    }
    ScreenKeys {
        canRefresh: viewer.load.failed
        onRefresh: viewer.load.retry()
    }
}
