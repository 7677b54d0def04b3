import QtQuick
import QtQuick.Controls
import Vellora

// A labelled single-line field of the billing form; Enter moves on to the next field.
TextField {
    id: field
    property string label
    property string value
    signal edited(string text)
    text: value
    placeholderText: label
    placeholderTextColor: AppStyles.secondaryText(ThemeService.dark)
    Accessible.name: label
    selectByMouse: true
    onTextEdited: edited(text)
    Keys.onReturnPressed: nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason)
    Keys.onEnterPressed: nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason)
}
