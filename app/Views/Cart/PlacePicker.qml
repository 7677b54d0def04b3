import QtQuick
import QtQuick.Controls
import Vellora

// A country, state or city drop-down: a small activity indicator until its list has arrived.
Item {
    id: picker
    property string label
    property var places: []
    property int current: -1
    property bool loading: false
    signal picked(int index)
    height: 56
    Accessible.name: label
    ComboBox {
        id: box
        objectName: picker.objectName + "Box"
        anchors.fill: parent
        visible: !picker.loading
        model: picker.places
        textRole: "name"
        currentIndex: picker.current
        displayText: currentIndex < 0 ? picker.label : currentText
        Accessible.name: picker.label
        // The pick is the controller's; the box follows it again after the student's choice.
        onActivated: (index) => {
            picker.picked(index)
            currentIndex = Qt.binding(() => picker.current)
        }
        FocusRing {}
    }
    Spinner {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        running: picker.loading
        visible: running
    }
}
