import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Vellora

// A video lesson: the loading panel while the streams are asked for, then the picture with its controls,
// the moving watermark and the settings strip (quality and speed sheets). The desktop keys (Space/K, J/L,
// arrows, F, Escape) and a double click on the picture act on it; full screen keeps the watermark. Closing
// stops the player.
Page {
    id: page
    objectName: "videoPlayerPage"
    property string address
    property string lessonTitle
    property string watermark
    property string language: "ar"
    readonly property bool dark: ThemeService.dark
    readonly property var site: Registry.get("SiteController")
    // The sheets are drawn in the window's overlay: they take the text's direction themselves.
    readonly property bool rtl: site ? site.layoutRtl : false
    readonly property alias videoState: playerState
    readonly property alias player: video.player
    // What the player is doing (automation reads these).
    readonly property int frames: video.player.frames
    readonly property real position: video.player.position
    readonly property int videoHeight: video.player.videoHeight
    readonly property real coreSpeed: video.player.coreSpeed
    readonly property bool fullScreen: playerState.fullScreen
    readonly property string playerName: playerState.playerName
    readonly property int selectedHeight: playerState.selectedHeight
    readonly property int displayHeight: playerState.displayHeight
    background: Rectangle { color: "black" }
    focus: true
    // How the window was shown before it went full screen.
    property int windowedVisibility: Window.Windowed

    Keys.onPressed: (event) => { event.accepted = playerState.handleKey(event.key) }
    // The window's back step (Escape, Alt+Left) leaves full screen before it closes the player.
    function takeBackStep() { return playerState.leaveFullScreen() }

    Connections {
        target: playerState
        function onFullScreenChanged() {
            const w = page.Window.window;
            if (!w) return;
            if (playerState.fullScreen) {
                page.windowedVisibility = w.visibility === Window.FullScreen ? Window.Windowed : w.visibility;
                w.visibility = Window.FullScreen;
            } else {
                w.visibility = page.windowedVisibility;
            }
        }
    }

    YQPlayerState {
        id: playerState
        objectName: "videoPlayerState"
        player: video.player
        screenSize: Qt.size(page.width, page.height)
        watermarkWidth: watermarkText.implicitWidth
        displayHeight: Math.round(Screen.height * Screen.devicePixelRatio)
    }
    Component.onCompleted: {
        playerState.open(page.address, page.lessonTitle, page.watermark);
        page.forceActiveFocus();
    }
    Component.onDestruction: {
        if (playerState.fullScreen && page.Window.window) page.Window.window.visibility = page.windowedVisibility;
        playerState.close();
    }

    header: ToolBar {
        objectName: "videoTitleBar"
        visible: !playerState.fullScreen
        background: Rectangle { color: page.dark ? "#1e1e1e" : AppStyles.appThemeColor }
        implicitHeight: Math.max(56, titleText.implicitHeight + 16)
        IconButton {
            objectName: "videoBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            tip: qsTr("Back")
            contentItem: VectorIcon { name: "back"; color: "white" }
            onClicked: Navigation.back()
        }
        Text {
            id: titleText
            objectName: "videoTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, page.width * 0.7)
            text: playerState.videoTitle
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            font.family: Assets.fontFamily
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // Loading: a black panel of the picture's proportions with a spinner.
    Rectangle {
        objectName: "videoLoading"
        anchors.top: parent.top
        width: parent.width
        height: parent.width * 9 / 16
        color: "black"
        visible: playerState.isLoadingStreams
        Spinner {
            anchors.centerIn: parent
            width: 48
            height: 48
            running: parent.visible
        }
    }

    LoadErrorState {
        objectName: "videoFailure"
        anchors.fill: parent
        load: playerState.load
        dark: true  // on the player's black in either theme
    }

    Item {
        id: stage
        objectName: "videoStage"
        anchors.fill: parent
        visible: !playerState.isLoadingStreams && !playerState.load.failed

        MpvVideo {
            id: video
            objectName: "videoView"
            anchors.fill: parent
            TapHandler {
                onSingleTapped: playerState.togglePause()
                onDoubleTapped: playerState.fullScreen = !playerState.fullScreen
            }
        }

        // Busy while the stream opens and while the picture waits for data.
        Spinner {
            objectName: "videoBuffering"
            anchors.centerIn: parent
            width: 48
            height: 48
            visible: video.player.buffering
            running: visible
        }

        Text {
            id: watermarkText
            objectName: "videoWatermark"
            x: playerState.watermarkPosition.x
            y: playerState.watermarkPosition.y
            text: playerState.watermarkText
            color: "pink"
            font.pixelSize: 10
            font.bold: true
            font.family: Assets.fontFamily
        }

        // The settings strip along the top.
        Rectangle {
            objectName: "videoTopStrip"
            anchors.top: parent.top
            width: parent.width
            height: 40
            color: Qt.rgba(0, 0, 0, 0.5)
            IconButton {
                objectName: "videoSettings"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                tip: "الإعدادات"
                contentItem: CatalogueIcon { name: "more"; color: "white" }
                onClicked: settingsSheet.open()
            }
        }

        // Taken up where the student left this lesson: the offer to start from the beginning.
        Button {
            objectName: "videoStartOver"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            anchors.bottomMargin: 52
            visible: playerState.resumedFrom > 0
            focusPolicy: Qt.NoFocus
            text: qsTr("Start over")
            font.family: Assets.fontFamily
            onClicked: playerState.startOver()
        }

        // The standard controls: play/pause and ten seconds back and on.
        Rectangle {
            objectName: "videoControls"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 44
            color: Qt.rgba(0, 0, 0, 0.5)
            Row {
                anchors.centerIn: parent
                spacing: 16
                // Time runs left to right whichever way the text runs: back stays on the left.
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Repeater {
                    model: [{ label: "−10", step: -10 }, { label: "⏯", step: 0 }, { label: "+10", step: 10 }]
                    delegate: ToolButton {
                        objectName: "videoControl" + index
                        text: modelData.label
                        focusPolicy: Qt.NoFocus
                        Material.foreground: "white"
                        onClicked: modelData.step === 0 ? playerState.togglePause() : video.player.seekBy(modelData.step)
                    }
                }
            }
        }
    }

    // A row of a sheet: its icon (if any) and label at the start, a value at the end, the selected one shaded.
    component SheetRow: ItemDelegate {
        id: row
        property string glyph
        property string trailing
        property color shade: "transparent"
        readonly property color ink: shade.a > 0 ? "black" : AppStyles.text(page.dark)
        width: parent ? parent.width : 0
        font.family: Assets.fontFamily
        font.pixelSize: 16
        background: Rectangle { color: row.shade }
        contentItem: Item {
            implicitHeight: Math.max(label.implicitHeight, 24)
            CatalogueIcon {
                id: rowIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                visible: row.glyph !== ""
                name: row.glyph
                color: row.ink
            }
            Text {
                id: label
                anchors.left: rowIcon.visible ? rowIcon.right : parent.left
                anchors.leftMargin: rowIcon.visible ? 16 : 0
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                font: row.font
                color: row.ink
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.trailing
                font: row.font
                color: row.ink
                opacity: 0.7
            }
        }
    }

    Drawer {
        id: settingsSheet
        background: Rectangle { color: page.dark ? "#1E1E1E" : "white" }
        onClosed: page.forceActiveFocus()  // the keys come back to the player
        objectName: "videoSettingsSheet"
        edge: Qt.BottomEdge
        width: page.width
        height: settingsColumn.implicitHeight + 16
        Column {
            id: settingsColumn
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            width: parent.width
            SheetRow {
                objectName: "videoQualityRow"
                glyph: "hd"
                text: "جودة الفيديو"
                trailing: playerState.selectedHeight > 0 ? String(playerState.selectedHeight) : ""
                onClicked: { settingsSheet.close(); qualitySheet.open(); }
            }
            SheetRow {
                objectName: "videoSpeedRow"
                glyph: "speed"
                text: "سرعة الفيديو"
                trailing: playerState.speedLabel
                onClicked: { settingsSheet.close(); speedSheet.open(); }
            }
        }
    }

    Drawer {
        id: qualitySheet
        background: Rectangle { color: page.dark ? "#1E1E1E" : "white" }
        onClosed: page.forceActiveFocus()  // the keys come back to the player
        objectName: "videoQualitySheet"
        edge: Qt.BottomEdge
        width: page.width
        height: Math.min(page.height * 0.7, qualityColumn.implicitHeight + 16)
        Flickable {
            anchors.fill: parent
            contentHeight: qualityColumn.implicitHeight
            clip: true
            Column {
                id: qualityColumn
                LayoutMirroring.enabled: page.rtl
                LayoutMirroring.childrenInherit: true
                width: parent.width
                Repeater {
                    model: playerState.videoQualities
                    delegate: SheetRow {
                        objectName: "videoQuality_" + modelData.height
                        text: modelData.label
                        shade: index === playerState.selectedIndex ? "#e0e0e0" : "transparent"
                        onClicked: { playerState.changeVideoQuality(index); qualitySheet.close(); }
                    }
                }
            }
        }
    }

    Drawer {
        id: speedSheet
        background: Rectangle { color: page.dark ? "#1E1E1E" : "white" }
        onClosed: page.forceActiveFocus()  // the keys come back to the player
        objectName: "videoSpeedSheet"
        edge: Qt.BottomEdge
        width: page.width
        height: Math.min(page.height * 0.7, speedColumn.implicitHeight + 16)
        Column {
            id: speedColumn
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            width: parent.width
            Repeater {
                model: playerState.speeds
                delegate: SheetRow {
                    objectName: "videoSpeed_" + modelData.label
                    text: modelData.label
                    shade: modelData.value === playerState.speed ? "#bbdefb" : "transparent"
                    onClicked: { playerState.setSpeed(modelData.value); speedSheet.close(); }
                }
            }
        }
    }
}
