import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vellora

// The downloads browser over one folder: the app bar (back, logo, "Delete"/"Complete"), the title band,
// the entries newest first, selection mode with its buttons, and the deletion questions.
Page {
    id: page
    objectName: "downloadsFolder"
    property string folderPath
    // The title (Page.title) is given by the opener; "" when none.
    readonly property bool dark: ThemeService.dark
    readonly property var site: Registry.get("SiteController")
    readonly property bool rtl: site ? site.layoutRtl : false
    readonly property bool hasEntries: folder.entries.length > 0
    background: Rectangle { color: page.dark ? "#121212" : "white" }

    DownloadsFolderModel {
        id: folder
        folderPath: page.folderPath
    }

    ScreenKeys {
        anchors.fill: parent
        onRefresh: folder.relist()
    }

    header: Column {
        width: page.width
        ToolBar {
            width: parent.width
            Material.background: page.dark ? "#1E1E1E" : "white"
            Material.elevation: 0
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                IconButton {
                    objectName: "downloadsBack"
                    tip: qsTr("Back")
                    contentItem: VectorIcon { name: "back"; implicitWidth: 24; implicitHeight: 24; color: AppStyles.text(page.dark) }
                    onClicked: Navigation.back()
                }
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: Assets.url("images/logo.png")
                    sourceSize: Qt.size(80, 30)
                    width: 80
                    height: 30
                    fillMode: Image.PreserveAspectFit
                }
            }
            Spinner {
                objectName: "downloadsListingBar"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                width: 32
                visible: folder.listing
                running: visible
            }
            ToolButton {
                objectName: "downloadsModeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !folder.listing && page.hasEntries
                text: folder.selectionMode ? qsTr("Complete") : qsTr("Delete")
                font.family: Assets.fontFamily
                font.bold: true
                Material.foreground: AppStyles.primary(page.dark)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: folder.toggleSelectionMode()
            }
        }
        Rectangle {
            objectName: "downloadsTitleBand"
            width: parent.width
            height: 44
            color: AppStyles.primary(page.dark)
            Text {
                objectName: "downloadsTitle"
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: page.title
                color: "white"
                font.family: Assets.fontFamily
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    Spinner {
        objectName: "downloadsListing"
        anchors.centerIn: parent
        visible: folder.listing && !page.hasEntries
        running: visible
    }

    Text {
        objectName: "downloadsError"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !folder.listing && folder.error.length > 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: folder.error
        color: AppStyles.errorText(page.dark)
        font.family: Assets.fontFamily
    }

    FileKindIcon {
        objectName: "downloadsEmpty"
        anchors.centerIn: parent
        visible: !folder.listing && folder.error.length === 0 && !page.hasEntries
        width: 120
        height: 120
        name: "folder_open"
        color: "#9E9E9E"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: page.hasEntries
        ListView {
            id: list
            objectName: "downloadsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: folder.entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: MyFilesItems {
                entry: modelData
                position: index
                selectionMode: folder.selectionMode
                dark: page.dark
                rtl: page.rtl
                onActivated: folder.activate(modelData.path)
                onDeleteRequested: {
                    itemDialog.path = modelData.path;
                    itemDialog.isFolder = modelData.isFolder;
                    itemDialog.open();
                }
            }
        }
        ButtonShare {
            objectName: "buttonShare"
            visible: folder.selectionMode
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 12
            anySelected: folder.anySelected
            onDeleteSelected: selectedDialog.open()
            onCancel: folder.leaveSelectionMode()
            onDeleteAll: allDialog.open()
        }
    }

    // The deletion questions: not closed by a tap outside.
    component Question: Dialog {
        id: q
        property string heading
        property string text
        property var actions: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        Material.theme: Material.Light
        Overlay.modal: Rectangle { color: AppStyles.dimmer(page.dark) }
        background: Rectangle { radius: 8; color: "white" }
        contentItem: Column {
            spacing: 12
            LayoutMirroring.enabled: page.rtl
            LayoutMirroring.childrenInherit: true
            Text {
                visible: text.length > 0
                width: q.availableWidth
                horizontalAlignment: Text.AlignLeft
                text: q.heading
                color: "black"
                font.pixelSize: 16
                font.bold: true
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
            }
            Text {
                objectName: q.objectName + "Text"
                visible: text.length > 0
                width: q.availableWidth
                horizontalAlignment: Text.AlignLeft
                text: q.text
                textFormat: Text.PlainText
                color: "black"
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Repeater {
                    model: q.actions
                    Button {
                        objectName: q.objectName + "Button" + index
                        text: modelData.text
                        flat: true
                        font.family: Assets.fontFamily
                        Material.foreground: modelData.color !== undefined ? modelData.color : AppStyles.primary(false)
                        onClicked: {
                            q.close();
                            modelData.action();
                        }
                    }
                }
            }
        }
    }

    Question {
        id: itemDialog
        objectName: "myFilesDialog"
        property string path
        property bool isFolder: false
        text: isFolder ? "delete folder" : "delete file"
        actions: [
            { text: "cancel", action: function() {} },
            { text: "delete", color: "#F44336", action: function() { folder.deleteEntry(itemDialog.path); } }
        ]
    }
    Question {
        id: selectedDialog
        objectName: "deleteSelectedDialog"
        heading: qsTr("Do you want to delete?")
        text: folder.selectedNames
        actions: [
            { text: qsTr("Cancel"), action: function() {} },
            { text: qsTr("Delete"), color: "#F44336", action: function() { folder.deleteSelected(); } }
        ]
    }
    Question {
        id: allDialog
        objectName: "deleteAllDialog"
        heading: qsTr("Do you want to delete all files/folders in this directory?")
        actions: [
            { text: qsTr("Cancel"), action: function() {} },
            { text: qsTr("Delete"), color: "#F44336", action: function() { folder.deleteAll(); } }
        ]
    }
}
