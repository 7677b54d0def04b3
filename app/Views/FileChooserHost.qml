import QtQuick
import QtQuick.Dialogs
import Vellora

// The window's file dialog: it opens when the app asks FileChooser for a file and gives the answer back
// (a chosen file, or nothing when cancelled).
Item {
    id: host
    objectName: "fileChooserHost"

    FileDialog {
        id: dialog
        objectName: "fileChooserDialog"
        fileMode: FileDialog.OpenFile
        nameFilters: FileChooser.nameFilters
        onAccepted: FileChooser.answer(selectedFile)
        onRejected: FileChooser.cancel()
    }
    Connections {
        target: FileChooser
        function onRequested() { dialog.open() }
    }
}
