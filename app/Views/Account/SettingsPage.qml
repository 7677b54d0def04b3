import QtQuick
import Vellora

// The settings screen, opened from the drawer.
PlaceholderPage {
    objectName: "settingsPage"
    heading: qsTr("Settings")
}
