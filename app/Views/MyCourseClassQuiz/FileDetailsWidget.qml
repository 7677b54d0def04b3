import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The course's files, one row each (a download icon when the file has a name, and the name); a tap opens
// the local copy or offers the download. Drawing the tab makes the download controller.
Column {
    id: tab
    objectName: "filesWidget"
    readonly property var mine: Registry.get("MyCourseController")
    readonly property var downloads: Registry.get("DownloadController")
    readonly property var site: Registry.get("SiteController")
    readonly property bool dark: ThemeService.dark
    spacing: 4
    padding: 12
    Repeater {
        model: tab.mine ? tab.mine.files : []
        Column {
            width: tab.width - 24
            ItemDelegate {
                objectName: "fileRow" + index
                Accessible.name: modelData.fileName
                width: parent.width
                height: 48
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                onClicked: if (tab.downloads) tab.downloads.openOrDownload(modelData)
                contentItem: Row {
                    spacing: 12
                    CatalogueIcon {
                        objectName: "fileDownloadIcon" + index
                        anchors.verticalCenter: parent.verticalCenter
                        visible: modelData.fileName.length > 0
                        width: 22
                        height: 22
                        name: "download"
                        color: AppStyles.primary(tab.dark)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: tab.width - 80
                        horizontalAlignment: Text.AlignLeft
                        text: modelData.fileName
                        color: AppStyles.text(tab.dark)
                        font.family: Assets.fontFamily
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: AppStyles.hover(!tab.dark) }
        }
    }

    // "Would you like to download this file?": not closed by a tap outside.
    Dialog {
        id: question
        objectName: "downloadQuestion"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: tab.downloads ? tab.downloads.questionOpen : false
        Material.theme: Material.Light
        Overlay.modal: Rectangle { color: AppStyles.dimmer(tab.dark) }
        background: Rectangle { radius: 8; color: "white" }
        contentItem: Column {
            spacing: 12
            LayoutMirroring.enabled: tab.site ? tab.site.layoutRtl : false
            LayoutMirroring.childrenInherit: true
            Text {
                objectName: "downloadQuestionTitle"
                width: question.availableWidth
                horizontalAlignment: Text.AlignLeft
                text: tab.downloads ? tab.downloads.questionTitle : ""
                color: "black"
                font.pixelSize: 16
                font.bold: true
                font.family: Assets.fontFamily
                wrapMode: Text.Wrap
            }
            Text {
                width: question.availableWidth
                horizontalAlignment: Text.AlignLeft
                text: qsTr("Would you like to download this file?")
                color: "black"
                wrapMode: Text.Wrap
                font.family: Assets.fontFamily
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                Button {
                    objectName: "downloadNo"
                    text: qsTr("No")
                    flat: true
                    font.family: Assets.fontFamily
                    onClicked: tab.downloads.answerQuestion(false)
                }
                Button {
                    objectName: "downloadYes"
                    text: qsTr("Download")
                    Accessible.name: text
                    background: Rectangle { implicitWidth: 96; implicitHeight: 40; radius: 4; color: AppStyles.primary(false) }
                    contentItem: Text {
                        text: parent.text
                        color: "white"
                        font.family: Assets.fontFamily
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: tab.downloads.answerQuestion(true)
                }
            }
        }
    }

    ProgressDialog { id: idle }
    ProgressDialogView {
        objectName: "downloadProgress"
        dialog: tab.downloads ? tab.downloads.dialog : idle
    }
}
