import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A country, state or city drop-down that filters as the student types: the field shows the picked place;
// typing lists the places that hold the text (the controller's rule: no case, accents or Arabic marks told
// apart); Up and Down move in the list, Enter takes the marked place (the first at first) and moves on to the
// next field, Escape or leaving the field puts the picked place back. A small activity indicator shows until
// the list has arrived.
Item {
    id: picker
    property string label
    property var places: []
    property int current: -1
    property bool loading: false
    signal picked(int index)
    height: 56
    Accessible.name: label

    readonly property string pickedName: current >= 0 && current < places.length ? places[current].name : ""
    // What the student typed since the last pick ("" while the field shows the pick: the whole list).
    property string typed: ""
    property bool typing: false
    readonly property var payment: Registry.get("PaymentController")
    readonly property var matches: payment ? payment.placeMatches(places, typing ? typed : "") : []
    // (The list opens with a short transition; it counts as shown from its start.)
    readonly property bool listShown: list.visible
    // The list lives in the window's overlay, outside the layout's direction: it is given the field's.
    readonly property bool mirrored: LayoutMirroring.enabled

    function take(entry) {
        list.close()
        typing = false
        typed = ""
        field.text = Qt.binding(() => picker.pickedName)
        if (entry && entry.index !== current)
            picked(entry.index)
    }
    function putBack() { take(null) }

    TextField {
        id: field
        objectName: picker.objectName + "Box"
        anchors.fill: parent
        // Room for the arrow (or the indicator) at the field's end.
        leftPadding: LayoutMirroring.enabled ? 30 : 0
        rightPadding: LayoutMirroring.enabled ? 0 : 30
        // Names start where the layout starts, whatever their script (the arrow is at the other end).
        horizontalAlignment: TextInput.AlignLeft
        text: picker.pickedName
        readOnly: picker.loading
        placeholderText: picker.label
        placeholderTextColor: AppStyles.secondaryText(ThemeService.dark)
        Accessible.name: picker.label
        Accessible.role: Accessible.ComboBox
        selectByMouse: true
        onTextEdited: {
            picker.typed = text
            picker.typing = true
            choices.currentIndex = 0
            list.open()
        }
        // Typing replaces the pick shown: the whole text is selected when the field is entered or pressed.
        onPressed: {
            picker.openAll()
            Qt.callLater(field.selectAll)
        }
        onActiveFocusChanged: activeFocus ? selectAll() : picker.putBack()
        // (Also when the pick arrives while the field has the keyboard: its list was still loading.)
        onTextChanged: if (activeFocus && !picker.typing && text === picker.pickedName) selectAll()
        Keys.onDownPressed: list.visible ? choices.incrementCurrentIndex() : picker.openAll()
        Keys.onUpPressed: choices.decrementCurrentIndex()
        Keys.onReturnPressed: picker.enter()
        Keys.onEnterPressed: picker.enter()
        // Escape closes the list rather than the screen while the list is open.
        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && list.visible
        Keys.onEscapePressed: picker.putBack()
        FocusRing {}

        VectorIcon {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: !picker.loading
            name: "expand"
            width: 16
            height: 16
            color: AppStyles.secondaryText(ThemeService.dark)
        }
        Spinner {
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            running: picker.loading
            visible: running
        }
    }

    // The whole list, the pick marked.
    function openAll() {
        if (list.visible || loading)
            return
        choices.currentIndex = Math.max(current, 0)
        list.open()
    }
    // Enter: the marked place when the list shows, then the next field.
    function enter() {
        take(list.visible && choices.currentIndex >= 0 && choices.currentIndex < matches.length
                 ? matches[choices.currentIndex] : null)
        field.nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason)
    }

    Popup {
        id: list
        objectName: picker.objectName + "List"
        y: field.height
        width: field.width
        height: Math.max(Math.min(choices.contentHeight, 240), 40) + topPadding + bottomPadding
        padding: 4
        // The field keeps the keyboard: typing goes on while the list shows.
        focus: false
        Material.theme: ThemeService.dark ? Material.Dark : Material.Light
        closePolicy: Popup.CloseOnPressOutsideParent
        onOpened: choices.positionViewAtIndex(Math.max(choices.currentIndex, 0), ListView.Contain)
        ListView {
            id: choices
            anchors.fill: parent
            LayoutMirroring.enabled: picker.mirrored
            LayoutMirroring.childrenInherit: true
            clip: true
            model: picker.matches
            currentIndex: 0
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                objectName: picker.objectName + "Choice" + index
                width: choices.width
                text: modelData.name
                highlighted: ListView.isCurrentItem
                hoverEnabled: true
                // The field keeps the keyboard (a click does not take it away and close the list).
                focusPolicy: Qt.NoFocus
                font.family: Assets.fontFamily
                onClicked: picker.take(modelData)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
        // Nothing holds the text.
        Text {
            visible: choices.count === 0
            anchors.centerIn: parent
            text: "—"
            color: AppStyles.secondaryText(ThemeService.dark)
        }
    }
}
