import QtQuick
import Vellora

// The rating row: five stars, full, half or empty by the rating.
Row {
    id: counter
    objectName: "starCounter"
    property real rating: 0
    property real size: 10
    property color color: "#FFCF23"
    readonly property var states: CatalogueRules.starStates(rating)
    spacing: 2

    Repeater {
        model: 5
        CatalogueIcon {
            objectName: "star" + index
            readonly property int state: counter.states[index]
            width: counter.size
            height: counter.size
            color: counter.color
            // Right to left, a half star fills its right half.
            name: state === 2 ? "star" : state === 1 ? (counter.LayoutMirroring.enabled ? "star_half_rtl" : "star_half") : "star_border"
        }
    }
}
