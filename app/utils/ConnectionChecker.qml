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
        // What lies under the panel takes no pointer input while it shows.
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons }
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
                objectName: "offlineText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "red"
                font.pixelSize: 25
                // A refused certificate is not a missing connection: it says so.
                text: qsTr(ConnectivityMonitor.reasonKey)
            }
        }
    }
}
