import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// What a screen shows in place of a list or a page that failed to load: the reason, and "Retry" (F5 on
// the screen does the same). Shown only while the load it watches has failed; a real empty answer keeps
// the screen's own empty text.
Item {
    id: errorState
    objectName: "loadErrorState"
    // Its parts are named after it: "<name>Reason", "<name>Retry".
    // The LoadState of the load shown here.
    property var load: null
    // One line with a "Retry" link, for a strip inside a page; otherwise a centred block.
    property bool compact: false
    // The colours for a dark ground (a screen that is dark whatever the theme sets it).
    property bool dark: ThemeService.dark
    readonly property bool shown: load !== null && load.failed
    signal retryRequested()

    visible: shown
    implicitWidth: compact ? line.implicitWidth : block.implicitWidth
    implicitHeight: compact ? line.implicitHeight : block.implicitHeight

    function retry() {
        errorState.retryRequested();
        if (errorState.load) errorState.load.retry();
    }

    Row {
        id: line
        visible: errorState.compact
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: errorState.objectName + "Reason"
            anchors.verticalCenter: parent.verticalCenter
            text: errorState.load ? errorState.load.reasonText : ""
            textFormat: Text.PlainText
            color: AppStyles.errorText(errorState.dark)
            font.family: Assets.fontFamily
            font.pixelSize: 14
        }
        Button {
            objectName: errorState.objectName + "Retry"
            anchors.verticalCenter: parent.verticalCenter
            flat: true
            Material.foreground: AppStyles.primary(errorState.dark)
            text: qsTr("Retry")
            font.family: Assets.fontFamily
            Accessible.name: text
            onClicked: errorState.retry()
        }
    }

    Column {
        id: block
        visible: !errorState.compact
        anchors.centerIn: parent
        width: Math.min(errorState.width - 32, 420)
        spacing: 12
        VectorIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            name: "alert"
            color: AppStyles.errorText(errorState.dark)
        }
        Text {
            objectName: errorState.objectName + "Reason"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: errorState.load ? errorState.load.reasonText : ""
            textFormat: Text.PlainText
            color: AppStyles.text(errorState.dark)
            font.family: Assets.fontFamily
            font.pixelSize: 16
        }
        Button {
            objectName: errorState.objectName + "Retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Retry")
            font.family: Assets.fontFamily
            highlighted: true
            Material.accent: AppStyles.primary(errorState.dark)
            Accessible.name: text
            onClicked: errorState.retry()
        }
    }
}
