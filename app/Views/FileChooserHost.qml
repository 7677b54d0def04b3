import QtQuick
import QtQuick.Dialogs
import Vellora

// The window's file dialog: it opens when the app asks FileChooser for a file, to open or to save, and gives
// the answer back (a chosen file, or nothing when cancelled).
Item {
    id: host
    objectName: "fileChooserHost"

    FileDialog {
        id: dialog
        objectName: "fileChooserDialog"
        fileMode: FileChooser.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        nameFilters: FileChooser.nameFilters
        onAccepted: FileChooser.answer(selectedFile)
        onRejected: FileChooser.cancel()
    }
    Connections {
        target: FileChooser
        function onRequested() {
            if (FileChooser.saving) dialog.selectedFile = FileChooser.suggestedFile;
            dialog.open();
        }
    }
}
