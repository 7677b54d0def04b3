import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Vellora

// The account screens over the demo server, signed in as the demo student, with pictures of each screen,
// sheet and dialog.
Item {
    id: root
    width: 1000
    height: 760
    readonly property var site: Registry.get("SiteController")
    readonly property var session: Registry.get("DashboardController")
    readonly property bool dark: ThemeService.dark

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppStyles.primary(dark)
    Material.accent: AppStyles.primary(dark)
    Material.foreground: AppStyles.text(dark)
    LayoutMirroring.enabled: site ? site.layoutRtl : false
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: root.dark ? "#000000" : "#ffffff"
        Rectangle { anchors.fill: parent; color: AppStyles.background(root.dark) }
    }
    StackView {
        id: navigator
        anchors.fill: parent
        function pushScreen(url, props) { push(url, props || {}, StackView.Immediate) }
        function popScreen() { pop(StackView.Immediate) }
        function clearAndPush(url, props) { replace(null, url, props || {}, StackView.Immediate) }
        Component.onCompleted: Navigation.attach(navigator)
    }
    SnackBarHost {}
    Component {
        id: shellStandIn
        Item { objectName: "shellStandIn" }
    }

    TestCase {
        id: test
        name: "Account"
        when: windowShown

        function picture(name) {
            if (screenshotDir === "")
                return;
            wait(300);
            grabImage(root).save(screenshotDir + "/" + name + ".png");
        }
        function current() { return navigator.currentItem }
        function open(file) {
            navigator.clear(StackView.Immediate);
            // The shell's place under the screen (a back step never closes the last one).
            navigator.push(shellStandIn, {}, StackView.Immediate);
            CustomSnackBar.dismiss();
            navigator.push(Qt.resolvedUrl("qrc:/Vellora/Views/Account/" + file), {}, StackView.Immediate);
            // Laid out before anything is clicked.
            waitForRendering(navigator);
            return current();
        }
        function typeInto(field, text) {
            mouseClick(field);
            tryVerify(() => field.activeFocus);
            field.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        function initTestCase() {
            if (wantDark !== ThemeService.dark)
                ThemeService.switchTheme();
            tryVerify(() => root.site.currentCode !== "", 10000);
            tryVerify(() => root.session.signedIn, 10000);
        }

        function test_1_edit_profile() {
            const page = open("EditProfile.qml");
            compare(page.objectName, "editProfilePage");
            const profile = page.profile;
            verify(profile);
            tryVerify(() => profile.loadState.loaded && !profile.loading, 10000);
            const name = findChild(page, "profileName");
            compare(name.text, "سارة بن علي");
            compare(findChild(page, "profileEmail").text, "student@vellora.test");
            compare(findChild(page, "profilePhone").text, "+213555010203");
            compare(profile.countryName, "Algeria");
            compare(profile.cityName, "Algiers");
            tryVerify(() => findChild(page, "profileAvatarPicture").status === Image.Ready, 10000);
            const choose = findChild(page, "profileChooseImage");
            // "Choose Image" is 40 % of the window wide.
            verify(Math.abs(choose.width - root.width * 0.4) < 1, "Choose Image " + choose.width + " of " + root.width);
            picture("edit-profile");

            // A picture chosen (one of the app's own): shown in its black ring until the server has it.
            profile.pickDroppedFile(Assets.url("images/signin_img.png"));
            verify(profile.hasPickedImage);
            verify(findChild(page, "profileAvatarRing").visible);
            picture("edit-profile-picked");

            typeInto(name, "Sara Ben Ali");
            mouseClick(findChild(page, "profileUpdate"));
            tryVerify(() => !profile.updating && CustomSnackBar.visible && CustomSnackBar.title === root.site.lookup("Success"), 10000);
            compare(root.session.userName, "Sara Ben Ali");
            verify(!profile.hasPickedImage);
            verify(String(profile.imageAddress).indexOf("uploads/avatars/") > 0);
            verify(String(profile.imageAddress).indexOf("signin_img") < 0, "the server names the picture itself");
            tryVerify(() => findChild(page, "profileAvatarPicture").status === Image.Ready, 10000);
            compare(profile.countryName, "Algeria");

            // A name of blanks is refused before anything is sent.
            typeInto(name, "   ");
            mouseClick(findChild(page, "profileUpdate"));
            tryCompare(CustomSnackBar, "message", "Name and email must be filled");
            compare(name.text, "   ");
            picture("edit-profile-refused");
        }

        function test_2_change_password() {
            const page = open("ChangePassword.qml");
            compare(page.objectName, "changePasswordPage");
            const passwords = page.passwords;
            const newField = findChild(page, "newPasswordField");
            const confirmField = findChild(page, "confirmPasswordField");
            verify(newField && confirmField);
            verify(newField.field.echoMode === TextInput.Password);
            // No message before typing; then the length and the match, never blocking the button.
            compare(newField.error, "");
            typeInto(newField.field, "1234567");
            compare(newField.error, root.site.lookup("Password must be at-least 8 characters"));
            typeInto(confirmField.field, "12345678");
            compare(confirmField.error, root.site.lookup("New Password and Confirm Password is not same"));
            verify(findChild(page, "updatePassword").enabled);
            picture("change-password");
            compare(passwords.newPassword, "1234567");
        }

        function test_3_settings_sheets() {
            const page = open("SettingsPage.qml");
            compare(page.objectName, "settingsPage");
            verify(findChild(page, "settingsLanguage").visible, "signed in: the language row shows");
            verify(findChild(page, "settingsPlayer").visible);
            verify(findChild(page, "settingsDelete").visible);
            picture("settings");

            mouseClick(findChild(page, "settingsLanguage"));
            const languageSheet = findChild(page, "languageSheet");
            tryVerify(() => languageSheet.opened, 3000);
            const choice = findChild(languageSheet.contentItem, "languageChoice");
            tryVerify(() => choice.count === 2, 10000);
            compare(choice.currentText, testLang === "ar" ? "العربية" : "English");
            picture("settings-language");
            languageSheet.close();
            tryVerify(() => !languageSheet.visible, 3000);

            mouseClick(findChild(page, "settingsPlayer"));
            const playerSheet = findChild(page, "playerSheet");
            tryVerify(() => playerSheet.opened, 3000);
            const players = findChild(playerSheet.contentItem, "playerChoice");
            players.activated(1);
            compare(findChild(playerSheet.contentItem, "playerDescription").text, "مشغل 2: مشغل جيد مع إمكانية تغيير الجودة يدويًا.");
            picture("settings-player");
            players.popup.open();
            tryVerify(() => players.popup.opened, 3000);
            picture("settings-player-list");
            players.popup.close();
            mouseClick(findChild(playerSheet.contentItem, "playerCancel"));
            tryVerify(() => !playerSheet.visible, 3000);
            compare(players.currentIndex, 0, "cancelled: the player of the opening");

            mouseClick(findChild(page, "settingsDelete"));
            const dialog = findChild(page, "deleteDialog");
            tryVerify(() => dialog.opened, 3000);
            const submit = findChild(dialog.footer, "deleteSubmit");
            verify(!submit.enabled, "nothing typed: Submit is off");
            compare(findChild(dialog.contentItem, "deleteDialogAccount").text, "student@vellora.test");
            picture("settings-delete");
            const password = findChild(dialog.contentItem, "deletePassword");
            typeInto(password.field, "student123");
            verify(submit.enabled);
            picture("settings-delete-typed");
            mouseClick(findChild(dialog.footer, "deleteCancel"));
            tryVerify(() => !dialog.visible, 3000);
            compare(page.profile.deletePassword, "", "the password goes with the dialog");
        }

        function test_4_delete_account() {
            const page = open("SettingsPage.qml");
            mouseClick(findChild(page, "settingsDelete"));
            const dialog = findChild(page, "deleteDialog");
            tryVerify(() => dialog.opened, 3000);
            const password = findChild(dialog.contentItem, "deletePassword");
            typeInto(password.field, "wrong-password");
            mouseClick(findChild(dialog.footer, "deleteSubmit"));
            tryVerify(() => CustomSnackBar.visible && CustomSnackBar.title === root.site.lookup("Error"), 10000);
            verify(dialog.visible, "refused: the dialog stays");
            verify(root.session.signedIn);
            picture("settings-delete-refused");

            typeInto(password.field, "student123");
            mouseClick(findChild(dialog.footer, "deleteSubmit"));
            tryVerify(() => !root.session.signedIn, 10000);
            tryVerify(() => !dialog.visible, 3000);
            tryVerify(() => current().objectName === "shellStandIn", 3000);
            verify(!ThemeService.dark, "the store is empty: the light theme");
        }
    }
}
