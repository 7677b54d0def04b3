import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The selection mode's buttons under the list: "Delete" (only with a selection), "Cancel", "Delete All".
Row {
    id: bar
    property bool anySelected: false
    signal deleteSelected()
    signal cancel()
    signal deleteAll()
    spacing: 12

    component BarButton: Button {
        id: b
        property color fill: "#F44336"
        font.family: Assets.fontFamily
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Rectangle { implicitWidth: 110; implicitHeight: 40; radius: 6; color: b.fill; opacity: b.down ? 0.8 : 1 }
        contentItem: Text {
            text: b.text
            color: "white"
            font.family: Assets.fontFamily
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    BarButton {
        objectName: "buttonShareDelete"
        visible: bar.anySelected
        text: qsTr("Delete")
        onClicked: bar.deleteSelected()
    }
    BarButton {
        objectName: "buttonShareCancel"
        text: qsTr("Cancel")
        fill: "#607D8B"
        onClicked: bar.cancel()
    }
    BarButton {
        objectName: "buttonShareDeleteAll"
        text: qsTr("Delete All")
        onClicked: bar.deleteAll()
    }
}
