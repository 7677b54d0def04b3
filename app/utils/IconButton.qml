import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A button that shows only an icon: a tooltip names it (the same text as its accessible name), the pointer
// turns into a hand over it, and a ring marks it when it has the keyboard focus.
ToolButton {
    id: button
    property string tip: ""
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: tip
    ToolTip.text: tip
    ToolTip.visible: tip !== "" && (hovered || visualFocus)
    ToolTip.delay: 600
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing { inset: 2; radius: height / 2 }
}
