import QtQuick
import QtQuick.Controls
import Vellora

// The navigation shell.
Page {
    id: shell
    objectName: "mainNavigationPage"
}
