import QtQuick
import QtQuick.Controls
import Vellora

// One of the course grid's chips: outlined, filled with the theme's colour when chosen.
Button {
    id: chip
    readonly property bool dark: ThemeService.dark
    font.family: Assets.fontFamily
    font.pixelSize: 13
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 32
        radius: 16
        color: chip.checked ? AppStyles.primary(chip.dark) : "transparent"
        border.width: 1
        border.color: chip.checked ? AppStyles.primary(chip.dark) : AppStyles.secondaryText(chip.dark)
    }
    FocusRing { radius: 18 }
    contentItem: Text {
        leftPadding: 6
        rightPadding: 6
        text: chip.text
        font: chip.font
        color: chip.checked ? "white" : AppStyles.text(chip.dark)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
