import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A card whose header toggles a list below it. Collapsed: a plain header with the arrow in the primary
// colour, the content not built. Expanded: the header filled with the primary colour, white text and
// arrow, the content shown. The change takes 200 ms.
Item {
    id: card
    objectName: "expansionTileCard"
    property string title
    // Optional: a header row of its own instead of the title text. It may read `expanded` and `textColor`.
    property Component titleRow: null
    // The children, built only while shown.
    property Component content: null
    property bool expanded: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color textColor: expanded ? "white" : Material.foreground
    readonly property int duration: 200
    // Reports each change with the new state.
    signal expansionChanged(bool isExpanded)

    function toggle() {
        expanded = !expanded;
        expansionChanged(expanded);
    }

    property real elevation: expanded ? 2 : 0
    property real bottomGap: expanded ? 6 : 0
    Behavior on elevation { NumberAnimation { duration: card.duration } }
    Behavior on bottomGap { NumberAnimation { duration: card.duration } }

    implicitWidth: 300
    implicitHeight: surface.height + bottomGap

    Rectangle {
        // Shadow, grows with the elevation.
        anchors.fill: surface
        anchors.topMargin: card.elevation
        anchors.bottomMargin: -card.elevation
        radius: surface.radius
        color: "#000000"
        opacity: card.elevation * 0.08
    }

    Rectangle {
        id: surface
        width: parent.width
        height: header.height + body.height
        radius: 8
        clip: true
        color: AppStyles.card(card.dark)

        Rectangle {
            id: header
            objectName: "expansionHeader"
            width: parent.width
            height: Math.max(48, headerContent.implicitHeight + 24)
            radius: 8
            color: card.expanded ? card.Material.primary : "transparent"
            Behavior on color { ColorAnimation { duration: card.duration } }
            // Square lower corners while the list hangs below.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.radius
                color: parent.color
                visible: card.expanded
            }

            Loader {
                id: headerContent
                anchors.left: parent.left
                anchors.right: arrow.left
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: card.titleRow ? card.titleRow : titleText
            }
            Component {
                id: titleText
                Text {
                    objectName: "expansionTitle"
                    text: card.title
                    textFormat: Text.PlainText
                    color: card.textColor
                    font.family: Assets.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    wrapMode: Text.Wrap
                }
            }

            VectorIcon {
                id: arrow
                objectName: "expansionArrow"
                name: "expand"
                width: 24
                height: 24
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                color: card.expanded ? "white" : card.Material.primary
                rotation: card.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: card.duration } }
            }

            MouseArea {
                objectName: "expansionHeaderArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                hoverEnabled: true
                onClicked: card.toggle()
                // A light tint under the pointer while collapsed.
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    visible: parent.containsMouse && !card.expanded
                    color: AppStyles.hover(ThemeService.dark)
                }
            }
            // The header on the keyboard's path: Space or Enter toggles it.
            activeFocusOnTab: true
            Keys.onSpacePressed: card.toggle()
            Keys.onReturnPressed: card.toggle()
            Keys.onEnterPressed: card.toggle()
            FocusRing { inset: 0; radius: 8 }
        }

        Item {
            id: body
            anchors.top: header.bottom
            width: parent.width
            clip: true
            height: card.expanded ? children_.implicitHeight : 0
            Behavior on height { NumberAnimation { duration: card.duration; easing.type: Easing.OutCubic } }

            Loader {
                id: children_
                objectName: "expansionContent"
                width: parent.width
                // Stays built while the list shrinks away.
                active: card.content !== null && (card.expanded || body.height > 0)
                sourceComponent: card.content
            }
        }
    }
}
