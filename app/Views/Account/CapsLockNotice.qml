import QtQuick
import QtQuick.Controls
import Vellora

// "Caps Lock is on", under a password field while it has the keyboard and Caps Lock is on.
Label {
    id: notice
    property Item field: null
    visible: field !== null && field.activeFocus && CapsLock.on
    text: qsTr("Caps Lock is on")
    color: AppStyles.secondaryText(ThemeService.dark)
    font.pixelSize: 12
    font.family: Assets.fontFamily
    Accessible.role: Accessible.StaticText
}
