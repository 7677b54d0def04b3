import QtQuick
import Vellora

// A short notice at the top centre when the connection is lost or comes back (fade and slide).
Item {
    id: notice
    anchors.fill: parent
    property bool showing: false
    property bool wasOnline: true

    Connections {
        target: ConnectivityMonitor
        function onOnlineChanged() {
            notice.showing = true
            hideTimer.restart()
        }
    }
    Timer { id: hideTimer; interval: 3000; onTriggered: notice.showing = false }

    Rectangle {
        objectName: "connectivityNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        y: notice.showing ? 12 : -height
        opacity: notice.showing ? 1 : 0
        visible: opacity > 0
        width: label.implicitWidth + 32
        height: 36
        radius: 18
        color: ConnectivityMonitor.online ? "#2E7D32" : "#C62828"
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
        Text {
            id: label
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 14
            text: ConnectivityMonitor.online ? qsTr("Back online") : qsTr(ConnectivityMonitor.reasonKey)
        }
    }
}
