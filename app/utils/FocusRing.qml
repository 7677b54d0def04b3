import QtQuick
import Vellora

// The keyboard-focus mark of a control: an outline around its parent while the parent has the active focus
// and the student works with the keyboard (`FocusVisible`: from a key press until the next click).
Rectangle {
    id: ring
    objectName: "focusRing"
    property Item target: parent
    property real inset: -3
    readonly property bool shown: FocusVisible.keyboard && target !== null && target.activeFocus
    anchors.fill: target
    anchors.margins: inset
    radius: 6
    color: "transparent"
    border.width: 2
    border.color: AppStyles.focusRing(ThemeService.dark)
    visible: shown
    z: 100
}
