import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The forms' main button: a full-width bar 70 high in the theme's primary colour.
Button {
    id: button
    readonly property bool dark: ThemeService.dark
    implicitHeight: 70
    hoverEnabled: true
    Accessible.name: text
    font.pixelSize: 18
    font.family: Assets.fontFamily
    font.weight: Font.DemiBold
    contentItem: Label {
        text: button.text
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 5
        color: {
            const base = AppStyles.primary(button.dark);
            return button.down ? Qt.darker(base, 1.2) : button.hovered || button.visualFocus ? Qt.lighter(base, 1.1) : base;
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
    FocusRing {}
}
