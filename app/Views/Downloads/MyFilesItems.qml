import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// One entry of the downloads browser: in selection mode a check box, the kind's icon, the name with its
// time under it, a forward arrow for a folder. A tap activates it; sliding it sideways (or the Delete key)
// reveals "Delete".
SwipeDelegate {
    id: row
    property var entry: ({})
    property int position: 0
    property bool selectionMode: false
    property bool dark: false
    property bool rtl: false
    signal activated()
    signal deleteRequested()

    objectName: "myFilesItem" + position
    Accessible.name: entry.name
    width: ListView.view ? ListView.view.width : 400
    height: 64
    padding: 0
    hoverEnabled: true
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    onClicked: if (swipe.position === 0) row.activated()
    Keys.onDeletePressed: swipe.open(SwipeDelegate.Right)
    Keys.onReturnPressed: row.activated()
    FocusRing { inset: 2; radius: 4 }

    // Opaque: the Delete action lies under the row until the row slides.
    background: Rectangle {
        color: row.dark ? "#121212" : "white"
        Rectangle { anchors.fill: parent; color: row.hovered ? AppStyles.hover(row.dark) : "transparent" }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppStyles.hover(!row.dark) }
    }

    contentItem: Item {
        Row {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            Rectangle {
                objectName: "myFilesCheck" + row.position
                visible: row.selectionMode
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 2
                color: row.entry.selected ? AppStyles.primary(row.dark) : "white"
                border.width: 1.5
                border.color: row.entry.selected ? AppStyles.primary(row.dark) : AppStyles.secondaryText(row.dark)
                FileKindIcon { anchors.fill: parent; name: "check"; color: "white"; visible: row.entry.selected === true }
            }
            FileKindIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                name: row.entry.isFolder ? "folder" : (row.entry.isArchive ? "attach" : "document")
                color: row.entry.isFolder ? "#F2B33D" : AppStyles.secondaryText(row.dark)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 120
                spacing: 2
                Text {
                    objectName: "myFilesName" + row.position
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.entry.name
                    textFormat: Text.PlainText
                    color: AppStyles.text(row.dark)
                    font.family: Assets.fontFamily
                    font.pixelSize: 15
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: row.entry.time
                    color: AppStyles.secondaryText(row.dark)
                    font.family: Assets.fontFamily
                    font.pixelSize: 11
                }
            }
        }
        FileKindIcon {
            visible: row.entry.isFolder === true
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 16
            width: 20
            height: 20
            name: "forward"
            mirrored: row.rtl
            color: AppStyles.secondaryText(row.dark)
        }
    }

    swipe.right: swipeAction
    Component {
        id: swipeAction
        Rectangle {
            objectName: "swipeDelete" + row.position
            width: 120
            height: row.height
            // The content slides to the left in both directions: the action stays at the right edge.
            LayoutMirroring.enabled: false
            anchors.right: parent.right
            color: SwipeDelegate.pressed ? "#D32F2F" : "#F44336"
            Accessible.role: Accessible.Button
            Accessible.name: "Delete"
            SwipeDelegate.onClicked: {
                row.swipe.close();
                row.deleteRequested();
            }
            Row {
                spacing: 6
                anchors.centerIn: parent
                FileKindIcon { width: 20; height: 20; name: "delete"; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Delete"
                    color: "white"
                    font.family: Assets.fontFamily
                    font.bold: true
                }
            }
        }
    }
}
