import QtQuick
import Vellora

// Shows its content while the server can be reached; otherwise a full panel with the logo and the notice.
// Without content it is just the panel, laid over what it guards.
Item {
    id: checker
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
        visible: ConnectivityMonitor.online
    }

    Rectangle {
        objectName: "offlinePanel"
        anchors.fill: parent
        visible: !ConnectivityMonitor.online
        color: ThemeService.dark ? "#000000" : "#ffffff"
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 20
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: checker.width * 0.3
                fillMode: Image.PreserveAspectFit
                source: Assets.url("images/logo.png")
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "red"
                font.pixelSize: 25
                text: qsTr("Please check your Internet Connection")
            }
        }
    }
}
