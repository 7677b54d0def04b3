import QtQuick
import Vellora

// The keyboard-focus mark of a control: an outline around its parent while the parent has the focus from
// the keyboard (a control's visual focus; a plain item's active focus).
Rectangle {
    id: ring
    objectName: "focusRing"
    property Item target: parent
    property real inset: -3
    readonly property bool shown: target ? (target.visualFocus !== undefined ? target.visualFocus : target.activeFocus) : false
    anchors.fill: target
    anchors.margins: inset
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: AppStyles.focusRing(ThemeService.dark)
    visible: shown
    z: 100
}
