import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The class's meetings: date, start and end times, length and state; a meeting that is on joins on a tap.
// Above them, "Save to calendar".
Column {
    id: tab
    objectName: "scheduleWidget"
    readonly property var classes: Registry.get("ClassController")
    readonly property bool dark: ThemeService.dark
    readonly property bool zoom: classes ? classes.provider === "zoom" : false
    padding: 12
    spacing: zoom ? 5 : 0

    // The meetings as a calendar file (the save dialog), at the reading side's start above the rows.
    Item {
        width: tab.width - 24
        height: saveButton.height
        visible: tab.classes ? tab.classes.schedule.length > 0 : false
        Button {
            id: saveButton
            objectName: "saveToCalendar"
            anchors.left: parent.left
            enabled: !(tab.classes && tab.classes.exporting)
            flat: true
            text: qsTr("Save to calendar")
            font.family: Assets.fontFamily
            font.capitalization: Font.MixedCase
            Material.foreground: AppStyles.primary(tab.dark)
            Accessible.name: text
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            onClicked: tab.classes.saveToCalendar()
        }
    }

    Repeater {
        model: tab.classes ? tab.classes.schedule : []
        ItemDelegate {
            id: row
            objectName: "meetingRow" + index
            readonly property string state: modelData.state
            width: tab.width - 24
            height: Math.max(64, cells.implicitHeight + 20)
            enabled: state === "live" && !(tab.classes && tab.classes.joining)
            hoverEnabled: true
            Accessible.name: modelData.topic + " " + modelData.date + " " + modelData.times
            background: Rectangle {
                radius: 10
                color: modelData.color
                border.width: row.visualFocus ? 2 : 0
                border.color: AppStyles.focusRing(tab.dark)
            }
            HoverHandler { cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
            onClicked: tab.classes.join(modelData.index)
            contentItem: Row {
                id: cells
                spacing: 12
                Repeater {
                    model: [[qsTr("Start Date"), modelData.date], [qsTr("Time (Start-End)"), modelData.times],
                            [qsTr("Duration"), modelData.duration]]
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: index === 1 ? (cells.width - 40) * 0.44 : (cells.width - 40) * 0.28 - 12
                        spacing: 4
                        Text {
                            width: parent.width
                            text: modelData[0]
                            elide: Text.ElideRight
                            font.family: Assets.fontFamily
                            font.pixelSize: 12
                            color: AppStyles.secondaryText(tab.dark)
                        }
                        Text {
                            objectName: row.objectName + "Cell" + index
                            width: parent.width
                            // The times hold Arabic day marks: the cell keeps the page's reading side, and its
                            // line runs in the page's direction (a leading mark of that direction).
                            text: (index === 1 && modelData[1] !== ""
                                   ? (row.LayoutMirroring.enabled ? "\u200F" : "\u200E") : "") + modelData[1]
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            font.family: Assets.fontFamily
                            font.pixelSize: 13
                            font.bold: true
                            color: AppStyles.text(tab.dark)
                        }
                    }
                }
                CatalogueIcon {
                    objectName: row.objectName + "Icon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    name: modelData.icon
                    color: AppStyles.text(tab.dark)
                }
            }
        }
    }
}
