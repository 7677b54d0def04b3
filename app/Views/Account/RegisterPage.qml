import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The registration form, shown in place of the sign-in form while the session is in register mode. There
// is no phone field: the request carries an empty phone.
Flickable {
    id: flick
    objectName: "registerPage"
    readonly property var session: Registry.get("DashboardController")
    contentHeight: form.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // Drag-scrolling only when the form does not fit.
    interactive: contentHeight > height
    ScrollBar.vertical: ScrollBar {}

    function submit() {
        if (!session || session.busy) return;
        session.startFetchUserRegister();
    }

    Column {
        id: form
        objectName: "registerForm"
        width: LayoutRules.columnWidth(flick.width, LayoutRules.formColumn)
        x: (flick.width - width) / 2
        y: 24
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 70
            height: 70
            source: Assets.url("images/signin_img.png")
            sourceSize.width: 140
            sourceSize.height: 140
            fillMode: Image.PreserveAspectFit
        }
        Label {
            objectName: "registerTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Register")
            font.pixelSize: 24
            font.family: Assets.fontFamily
            font.weight: Font.DemiBold
        }
        AuthTextField {
            objectName: "registerName"
            width: parent.width
            hint: qsTr("Name")
            iconName: "person"
            text: flick.session ? flick.session.registerName : ""
            onEdited: (t) => flick.session.registerName = t
            onSubmitted: flick.submit()
        }
        AuthTextField {
            objectName: "registerEmail"
            width: parent.width
            hint: qsTr("Email")
            iconName: "mail"
            text: flick.session ? flick.session.registerEmail : ""
            onEdited: (t) => flick.session.registerEmail = t
            onSubmitted: flick.submit()
            field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        }
        AuthTextField {
            objectName: "registerPassword"
            width: parent.width
            hint: qsTr("Password")
            hidden: flick.session ? flick.session.hideRegisterPassword : true
            iconTappable: true
            text: flick.session ? flick.session.registerPassword : ""
            onEdited: (t) => flick.session.registerPassword = t
            onIconTapped: flick.session.toggleHideRegisterPassword()
            onSubmitted: flick.submit()
        }
        AuthTextField {
            objectName: "registerConfirm"
            width: parent.width
            hint: qsTr("Confirm Password")
            hidden: flick.session ? flick.session.hideRegisterConfirm : true
            iconTappable: true
            text: flick.session ? flick.session.registerConfirmPassword : ""
            onEdited: (t) => flick.session.registerConfirmPassword = t
            onIconTapped: flick.session.toggleHideRegisterConfirm()
            onSubmitted: flick.submit()
        }
        FormButton {
            objectName: "registerButton"
            width: parent.width
            text: qsTr("Register")
            onClicked: flick.submit()
        }
        FormLink {
            objectName: "loginLink"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            text: qsTr("Already have an account? Login now")
            onClicked: flick.session.showRegisterScreen()
        }
    }
}
