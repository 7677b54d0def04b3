import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// Before a Jitsi meeting: audio only, audio muted, video muted (all checked at first), then "Watch now".
Page {
    id: page
    objectName: "jitsiMeetClass"
    readonly property var classes: Registry.get("ClassController")
    readonly property bool dark: ThemeService.dark
    background: null

    header: ToolBar {
        Material.background: AppStyles.primary(page.dark)
        Row {
            anchors.fill: parent
            spacing: 8
            ToolButton {
                objectName: "jitsiBack"
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: qsTr("Back")
                contentItem: VectorIcon { name: "back"; color: "white" }
                onClicked: Navigation.back()
            }
            Image {
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                fillMode: Image.PreserveAspectFit
                source: Assets.url("images/logo.png")
            }
        }
    }

    Column {
        width: LayoutRules.columnWidth(page.width, LayoutRules.listColumn)
        x: (page.width - width) / 2
        y: 16
        spacing: 4
        Text {
            objectName: "jitsiSubject"
            width: parent.width
            text: page.classes ? page.classes.jitsiSubject : ""
            wrapMode: Text.Wrap
            readonly property var style: CustomText.Texth1(page.dark)
            font: style.font
            color: style.color
        }
        CheckBox {
            id: audioOnly
            objectName: "jitsiAudioOnly"
            text: qsTr("Audio Only")
            checked: true
        }
        CheckBox {
            id: audioMuted
            objectName: "jitsiAudioMuted"
            text: qsTr("Audio Muted")
            checked: true
        }
        CheckBox {
            id: videoMuted
            objectName: "jitsiVideoMuted"
            text: qsTr("Video Muted")
            checked: true
        }
        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.5, 0.5, 0.5, 0.4) }
        Button {
            objectName: "jitsiWatchNow"
            width: parent.width
            height: 56
            enabled: !(page.classes && page.classes.joining)
            text: qsTr("Watch now")
            Material.background: AppStyles.primary(page.dark)
            Material.foreground: "white"
            onClicked: page.classes.watchNow(audioOnly.checked, audioMuted.checked, videoMuted.checked)
        }
    }
}
