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
        placeholderTextColor: "#8E99B7"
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
        Accessible.name: root.hint
        background: Rectangle {
            implicitHeight: 48
            radius: 5
            color: root.dark ? "#303030" : "#fafafa"
            border.width: 1
            border.color: Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.4)
        }
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()

        Glyph {
            id: icon
            objectName: root.objectName + "Icon"
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 14
            name: root.iconTappable ? (root.hidden ? "lock" : "unlock") : root.iconName
            color: Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.5)
            Accessible.role: root.iconTappable ? Accessible.Button : Accessible.Graphic
            Accessible.name: root.hidden ? "Show" : "Hide"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                enabled: root.iconTappable
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.IBeamCursor
                onClicked: root.iconTapped()
            }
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
