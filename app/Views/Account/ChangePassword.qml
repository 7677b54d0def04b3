import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The change-password screen: the old, the new and the repeated password (hidden, with their messages as
// the student types; they never block the button) and "Update Password".
Page {
    id: page
    objectName: "changePasswordPage"
    readonly property var passwords: Registry.use("ChangePasswordController", page)
    readonly property bool busy: passwords !== null && passwords.busy
    readonly property bool dark: ThemeService.dark
    background: null

    Component.onDestruction: Registry.leave("ChangePasswordController", page)

    function submit() {
        if (passwords && !busy) passwords.startUpdatePassword();
    }

    header: ToolBar {
        Material.background: "transparent"
        Material.elevation: 0
        Row {
            anchors.fill: parent
            spacing: 4
            IconButton {
                objectName: "changePasswordBack"
                tip: qsTr("Back")
                contentItem: Glyph { name: "back"; implicitWidth: 24; implicitHeight: 24; color: page.Material.foreground }
                onClicked: Navigation.closeScreen()
            }
            Label {
                objectName: "changePasswordTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Change Password")
                font.pixelSize: 20
                font.family: Assets.fontFamily
                font.weight: Font.DemiBold
            }
        }
    }

    Spinner {
        objectName: "changePasswordSpinner"
        anchors.centerIn: parent
        running: page.busy
        visible: running
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !page.busy
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            objectName: "changePasswordForm"
            width: LayoutRules.columnWidth(flick.width, LayoutRules.formColumn)
            x: (flick.width - width) / 2
            y: 24
            spacing: 16

            // A password input of this screen: hidden, a lock at its end, its message once typed into.
            component PasswordInput: Column {
                id: input
                property alias hint: auth.hint
                property alias text: auth.text
                property alias field: auth.field
                property bool touched: false
                property var message: null
                signal edited(string text)
                width: parent ? parent.width : 320
                // Cleared after a change went through: no message until typed into again.
                Connections {
                    target: page.passwords
                    function onCleared() { input.touched = false }
                }
                spacing: 4
                AuthTextField {
                    id: auth
                    objectName: input.objectName + "Field"
                    width: parent.width
                    hidden: true
                    iconName: "lock"
                    validator: input.touched && input.message ? (t) => qsTr(input.message(t)) : null
                    onEdited: (t) => { input.touched = true; input.edited(t); }
                    onSubmitted: page.submit()
                }
                CapsLockNotice {
                    objectName: input.objectName + "CapsLock"
                    field: auth.field
                }
            }

            PasswordInput {
                objectName: "oldPassword"
                hint: qsTr("Old Password")
                text: page.passwords ? page.passwords.oldPassword : ""
                message: (t) => page.passwords.passwordMessage(t)
                onEdited: (t) => page.passwords.oldPassword = t
            }
            PasswordInput {
                objectName: "newPassword"
                hint: qsTr("New Password")
                text: page.passwords ? page.passwords.newPassword : ""
                message: (t) => page.passwords.passwordMessage(t)
                onEdited: (t) => page.passwords.newPassword = t
            }
            PasswordInput {
                objectName: "confirmPassword"
                hint: qsTr("Confirm Password")
                text: page.passwords ? page.passwords.confirmPassword : ""
                message: (t) => page.passwords.confirmationMessage(t, page.passwords.newPassword)
                onEdited: (t) => page.passwords.confirmPassword = t
            }
            FormButton {
                objectName: "updatePassword"
                width: parent.width
                text: qsTr("Update Password")
                onClicked: page.submit()
            }
            FormLink {
                objectName: "changePasswordCancel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Cancel")
                onClicked: Navigation.closeScreen()
            }
        }
    }
    WheelScroll {
        anchors.fill: parent
        view: flick
    }
}
