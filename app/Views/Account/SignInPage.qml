import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vellora

// The sign-in form (or, in register mode, the registration form): a pure view of the session controller.
// It has no route of its own: the shell shows it in the guarded tabs while nobody is signed in.
Page {
    id: page
    objectName: "signInPage"
    readonly property var session: Registry.get("DashboardController")
    readonly property bool busy: session ? session.busy : false
    readonly property bool registerMode: session ? session.registerMode : false
    readonly property bool dark: ThemeService.dark

    background: Item {}
    header: AppHeaderBar {
        onMenuRequested: Navigation.openDrawer()
    }

    function submit() {
        if (!session || busy) return;
        session.hideSignInPassword = true;
        session.startFetchUserLogin();
    }

    Spinner {
        objectName: "signInSpinner"
        anchors.centerIn: parent
        visible: page.busy
        running: visible
    }

    RegisterPage {
        anchors.fill: parent
        visible: !page.busy && page.registerMode
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !page.busy && !page.registerMode
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Drag-scrolling only when the form does not fit.
        interactive: contentHeight > height
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: form
            objectName: "signInForm"
            width: LayoutRules.columnWidth(flick.width, LayoutRules.formColumn)
            x: (flick.width - width) / 2
            y: 24
            spacing: 16

            Image {
                objectName: "signInPicture"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 70
                height: 70
                source: Assets.url("images/signin_img.png")
                sourceSize.width: 140
                sourceSize.height: 140
                fillMode: Image.PreserveAspectFit
            }
            Label {
                objectName: "signInTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Sign In")
                font.pixelSize: 24
                font.family: Assets.fontFamily
                font.weight: Font.DemiBold
            }
            AuthTextField {
                objectName: "signInEmail"
                width: parent.width
                hint: qsTr("Enter Your Email")
                iconName: "mail"
                text: page.session ? page.session.signInEmail : ""
                onEdited: (t) => page.session.signInEmail = t
                onSubmitted: page.submit()
                field.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            }
            AuthTextField {
                objectName: "signInPassword"
                width: parent.width
                hint: qsTr("Password")
                hidden: page.session ? page.session.hideSignInPassword : true
                iconTappable: true
                text: page.session ? page.session.signInPassword : ""
                onEdited: (t) => page.session.signInPassword = t
                onIconTapped: page.session.toggleHideSignInPassword()
                onSubmitted: page.submit()
            }
            Label {
                objectName: "signInStatus"
                width: parent.width
                visible: text !== ""
                text: page.session ? page.session.statusText : ""
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppStyles.secondaryText(page.dark)
                font.pixelSize: 14
                font.family: Assets.fontFamily
            }
            FormButton {
                objectName: "signInButton"
                width: parent.width
                text: qsTr("Sign In")
                onClicked: page.submit()
            }
            FormLink {
                objectName: "registerLink"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                text: qsTr("Don't have an Account? Register now")
                onClicked: page.session.showRegisterScreen()
            }
        }
    }
}
