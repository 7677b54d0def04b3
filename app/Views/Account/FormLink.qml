import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A line of text that acts as a link (keyboard reachable, underlined on hover).
AbstractButton {
    id: link
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 8
    Accessible.role: Accessible.Link
    Accessible.name: text
    font.pixelSize: 16
    font.family: Assets.fontFamily
    contentItem: Label {
        text: link.text
        font.pixelSize: link.font.pixelSize
        font.family: link.font.family
        font.underline: link.hovered || link.visualFocus
        color: AppStyles.primary(ThemeService.dark)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing {}
}
