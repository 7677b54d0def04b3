import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A load that failed with nothing to show: its reason and "Retry" (F5 does the same).
Column {
    id: failure
    property string reason
    signal retry()
    spacing: 12
    Text {
        objectName: "failureReason"
        anchors.horizontalCenter: parent.horizontalCenter
        text: failure.reason
        color: AppStyles.text(ThemeService.dark)
        font.family: Assets.fontFamily
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
    }
    Button {
        objectName: "retryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Retry")
        Accessible.name: text
        background: Rectangle {
            implicitWidth: 120
            implicitHeight: 40
            radius: 20
            color: AppStyles.primary(ThemeService.dark)
        }
        contentItem: Text {
            text: parent.text
            color: "white"
            font.family: Assets.fontFamily
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        onClicked: failure.retry()
    }
}
