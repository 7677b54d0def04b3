import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// A single-line input in the medium title style, with an icon at its end and a light-blue outline while
// focused.
TextField {
    id: field
    property string hint: ""
    property string iconName: "person"
    readonly property bool dark: ThemeService.dark

    placeholderText: hint
    placeholderTextColor: AppStyles.secondaryText(field.dark)
    hoverEnabled: true
    font.pixelSize: 16
    font.weight: Font.Medium
    font.family: Assets.fontFamily
    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
    selectByMouse: true
    leftPadding: LayoutMirroring.enabled ? 42 : 14
    rightPadding: LayoutMirroring.enabled ? 14 : 42
    Accessible.name: hint
    background: Rectangle {
        implicitHeight: 48
        radius: 5
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? "#81D4FA" : Qt.rgba(0x8E / 255, 0x99 / 255, 0xB7 / 255, 0.4)
    }

    Glyph {
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 10
        name: field.iconName
        color: "#8E99B7"
    }
}
