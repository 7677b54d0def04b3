import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The sign-in and registration input: a filled field with a thin outline and an icon at its end. With
// `iconTappable` the icon is a lock (closed while the text is hidden) and a tap on it emits iconTapped.
Item {
    id: root
    property alias text: field.text
    property string hint: ""
    property bool hidden: false
    property string iconName: "mail"
    property bool iconTappable: false
    // Optional: a function of the text giving an error text ("" when valid); checked as the user types.
    property var validator: null
    readonly property string error: validator ? validator(field.text) : ""
    property alias field: field
    readonly property bool dark: ThemeService.dark

    signal edited(string text)
    signal iconTapped()
    signal submitted()

    implicitWidth: 320
    implicitHeight: field.implicitHeight + (errorLabel.visible ? errorLabel.implicitHeight + 4 : 0)

    TextField {
        id: field
        objectName: root.objectName + "Input"
        width: parent.width
        echoMode: root.hidden ? TextInput.Password : TextInput.Normal
        placeholderText: root.hint
        placeholderTextColor: AppStyles.secondaryText(root.dark)
        font.pixelSize: 14
        font.family: Assets.fontFamily
        color: root.dark ? "white" : "black"
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText | (root.hidden ? Qt.ImhSensitiveData : Qt.ImhNone)
        topPadding: 14
        bottomPadding: 14
        // The icon's side takes the wider padding (mirrored right to left).
        leftPadding: LayoutMirroring.enabled ? 44 : 14
        rightPadding: LayoutMirroring.enabled ? 14 : 44
        hoverEnabled: true
        Accessible.name: root.hint
        background: Rectangle {
            implicitHeight: 48
            radius: 5
            color: root.dark ? "#303030" : "#fafafa"
            // Thicker and in the focus colour while the field has the keyboard; darker under the pointer.
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? AppStyles.focusRing(root.dark)
                        : field.hovered ? Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.9)
                        : Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.4)
        }
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        // The icon; with iconTappable a button of its own (reachable by Tab, pressed with Space or Enter).
        Item {
            id: iconButton
            objectName: root.objectName + "Eye"
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 6
            activeFocusOnTab: root.iconTappable
            Accessible.role: root.iconTappable ? Accessible.Button : Accessible.Graphic
            Accessible.name: tip.text
            Keys.onSpacePressed: if (root.iconTappable) root.iconTapped()
            Keys.onReturnPressed: if (root.iconTappable) root.iconTapped()
            Keys.onEnterPressed: if (root.iconTappable) root.iconTapped()
            ToolTip {
                id: tip
                text: root.hidden ? qsTr("Show password") : qsTr("Hide password")
                visible: root.iconTappable && (iconHover.hovered || iconButton.activeFocus)
                delay: 600
            }
            Glyph {
                id: icon
                objectName: root.objectName + "Icon"
                width: 16
                height: 16
                anchors.centerIn: parent
                name: root.iconTappable ? (root.hidden ? "lock" : "unlock") : root.iconName
                color: root.iconTappable && iconHover.hovered ? AppStyles.secondaryText(root.dark)
                                                               : Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.7)
            }
            HoverHandler {
                id: iconHover
                enabled: root.iconTappable
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                enabled: root.iconTappable
                onTapped: root.iconTapped()
            }
            FocusRing { inset: 0; radius: 16 }
        }
    }

    Label {
        id: errorLabel
        anchors.top: field.bottom
        anchors.topMargin: 4
        visible: root.error !== ""
        text: root.error
        color: "#BC2020"
        font.pixelSize: 12
    }
}
