// The account end to end against the demo server: the profile and its picture, the password, the
// account's deletion, the interface language and the video player from Settings.
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

using namespace journey;

namespace {

// The name becomes part of the file name, so "english" is written as account-english.png in
// artifactsDir(); two shots in this file need different names to keep both pictures. It asserts
// nothing about the picture.
void shot(Client& app, const QString& name) { app.screenshot(artifactsDir() + "/account-" + name + ".png"); }

// Drives the real client against a demo server, one fresh pair for each test. A test calls start()
// first, which launches both and signs in, then works through named interface items and checks the
// outcome on screen or in the stored file. The client and the helpers meet in home_: chooseNext()
// writes the file that the client's chooser reads, and store() reads what the client saved. Tests
// change the password and delete the account, so they cannot share a server: the others sign in
// with the seeded password.
class AccountJourney : public JourneyTest {
 protected:
  // A client whose file chooser answers with the first line of `choice` (see FileChooser).
  Client& start(const QString& email = "student@vellora.test", const QString& password = "student123") {
    // EXPECT is used in this method because gtest's ASSERT macros return without a value and so
    // compile only in void functions. A failed start is therefore recorded, but the test body
    // still runs with the returned client.
    server = std::make_unique<Devserver>();
    EXPECT_TRUE(server->running());
    Client::Options options;
    options.homeDir = home_.path();
    // The environment fixes only the path of the choice file at launch. Its content can change
    // while the client runs, which is how one test gives a different answer to each opening of the
    // chooser.
    options.environment.insert("VELLORA_AUTOMATION_FILE_CHOICE", choiceFile());
    Client& app = startClient(options);
    EXPECT_TRUE(app.connected()) << app.standardError().toStdString();
    EXPECT_TRUE(app.waitFor("shellTabBar", 15000));
    signIn(app, email, password);
    // signIn() only submits the form, so the cart's appearance is what shows that the server
    // accepted the credentials.
    EXPECT_TRUE(app.waitFor("cartLoader", 15000)) << "signed in";
    return app;
  }
  // Fills in and submits the form without judging the answer, so that tests can also use it for
  // credentials that must be refused. The caller has to wait for the cart or for the refusal
  // message. A failed ASSERT in here leaves only this helper, not the test that called it.
  void signIn(Client& app, const QString& email, const QString& password) {
    // After a sign-out the shell is laid out anew: the tab is pressed once it is there.
    ASSERT_TRUE(app.waitFor("tabCart", 15000));
    ASSERT_TRUE(press(app, "tabCart"));
    ASSERT_TRUE(app.waitFor("signInEmailInput"));
    ASSERT_TRUE(app.type("signInEmailInput", QString()));
    for (int i = 0; i < 40; ++i) app.key("Backspace");
    ASSERT_TRUE(app.type("signInEmailInput", email));
    ASSERT_TRUE(app.type("signInPasswordInput", QString()));
    for (int i = 0; i < 40; ++i) app.key("Backspace");
    ASSERT_TRUE(app.type("signInPasswordInput", password));
    ASSERT_TRUE(app.key("Return"));
  }
  // Clears a field and types into it.
  void retype(Client& app, const QString& name, const QString& text) {
    // The empty type() addresses the field first, since the two key presses carry no name.
    // Selecting everything makes one Backspace enough whatever the length of the old text.
    ASSERT_TRUE(app.type(name, QString()));
    ASSERT_TRUE(app.key("Ctrl+A"));
    ASSERT_TRUE(app.key("Backspace"));
    ASSERT_TRUE(app.type(name, text));
  }
  QString choiceFile() const { return home_.filePath("file-choice.txt"); }
  // Sets the answer for the next opening of the chooser and must run before the button is pressed.
  // Truncating drops the previous answer. An empty path leaves a file holding just a line break,
  // so its first line is empty, which the picture test uses as a cancelled choice. The file is
  // closed when f goes out of scope, so the text is written out before the method returns.
  void chooseNext(const QString& path) {
    QFile f(choiceFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(path.toUtf8() + "\n");
  }
  // Reads the file anew on each call, so a test sees what is on disk at that moment. A file that
  // cannot be opened and text that is not a JSON object both give an empty object.
  QJsonObject store() {
    QFile f(home_.filePath("data/vellora/store.json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
  }
  // Waits for the delete button as well as the page, so that the settings entries are there before
  // a test presses one.
  void openSettings(Client& app) {
    ASSERT_TRUE(app.key("Ctrl+,")) << "Ctrl+, opens the settings";
    ASSERT_TRUE(app.waitFor("settingsPage"));
    ASSERT_TRUE(app.waitFor("settingsDelete"));
  }
  // Belongs to the fixture object, which gtest makes anew for each test, so no stored sign-in,
  // player or file choice carries over. The folder is removed with the fixture.
  QTemporaryDir home_;
};

}  // namespace

TEST_F(AccountJourney, ANewNameAndAChosenPictureComeBackFromTheServer) {
  Client& app = start();
  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerEditProfile"));
  ASSERT_TRUE(press(app, "drawerEditProfile"));
  ASSERT_TRUE(app.waitFor("profileName", 15000));
  EXPECT_EQ(app.property("profileName", "text").toString(), "سارة بن علي");

  // A cancelled chooser says so and keeps the server's picture.
  chooseNext(QString());
  ASSERT_TRUE(press(app, "profileChooseImage"));
  EXPECT_TRUE(app.waitForText("لم يتم اختيار أي صورة"));
  EXPECT_FALSE(app.property("profileAvatarRing", "visible").toBool());

  // One of the app's own pictures, chosen: shown in its ring, then sent with the new name.
  const QString picture = binDir() + "/data/assets/images/signin_img.png";
  // Checked first so that a missing asset fails here, and not later as a ring that never appears.
  ASSERT_TRUE(QFile::exists(picture));
  chooseNext(picture);
  ASSERT_TRUE(press(app, "profileChooseImage"));
  ASSERT_TRUE(waitUntil([&] { return app.property("profileAvatarRing", "visible").toBool(); }));
  retype(app, "profileName", "سارة الجديدة");
  shot(app, "profile-picked");
  ASSERT_TRUE(press(app, "profileUpdate"));
  ASSERT_TRUE(app.waitForText("Profile updated successfully", 15000));
  // The ring marks a picture that is chosen but not yet sent. Waiting for it to go comes before
  // reading the source below, which should by then be the server's address and not the local file.
  EXPECT_TRUE(waitUntil([&] { return !app.property("profileAvatarRing", "visible").toBool(); }));
  const QString avatar = app.property("profileAvatarPicture", "source").toString();
  EXPECT_TRUE(avatar.startsWith(server->origin() + "/uploads/avatars/")) << avatar.toStdString();
  EXPECT_FALSE(avatar.contains("signin_img")) << "the server names the stored picture";
  // An address alone does not prove that the picture can be fetched; the Ready status of the image
  // means it has loaded.
  EXPECT_TRUE(waitUntil([&] { return app.property("profileAvatarPicture", "status").toString() == "Ready"; }));
  shot(app, "profile-updated");

  // The drawer follows: the new name and the server's picture.
  ASSERT_TRUE(press(app, "profileCancel"));
  ASSERT_TRUE(app.waitFor("editProfilePage", 5000, /*shown=*/false));
  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerName"));
  EXPECT_TRUE(waitUntil([&] { return app.property("drawerName", "text").toString() == "سارة الجديدة"; }));
  EXPECT_EQ(app.property("drawerAvatar", "source").toString(), avatar);
}

TEST_F(AccountJourney, AWrongOldPasswordIsRefusedTheRightOneChangesItAndTheNewOneSignsIn) {
  Client& app = start();
  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerChangePassword"));
  ASSERT_TRUE(press(app, "drawerChangePassword"));
  ASSERT_TRUE(app.waitFor("oldPasswordFieldInput"));
  ASSERT_TRUE(app.type("oldPasswordFieldInput", "not-my-password"));
  ASSERT_TRUE(app.type("newPasswordFieldInput", "brand-new-9"));
  ASSERT_TRUE(app.type("confirmPasswordFieldInput", "brand-new-9"));
  ASSERT_TRUE(press(app, "updatePassword"));
  ASSERT_TRUE(app.waitForText("Old password does not match.", 15000));
  EXPECT_EQ(app.property("newPasswordFieldInput", "text").toString(), "brand-new-9") << "what was typed stays";
  shot(app, "password-refused");

  // Only the old password is typed again. The new one and its confirmation are still in their
  // fields from the refused attempt, so this submission also relies on the form having kept them.
  retype(app, "oldPasswordFieldInput", "student123");
  ASSERT_TRUE(press(app, "updatePassword"));
  ASSERT_TRUE(app.waitForText("Password updated successfully", 15000));
  EXPECT_EQ(app.property("oldPasswordFieldInput", "text").toString(), "");
  EXPECT_EQ(app.property("confirmPasswordFieldInput", "text").toString(), "");

  // Signed out, the old password no longer opens the account and the new one does.
  ASSERT_TRUE(press(app, "changePasswordBack"));
  ASSERT_TRUE(app.waitFor("changePasswordPage", 5000, /*shown=*/false));
  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerSignOut"));
  ASSERT_TRUE(press(app, "drawerSignOut"));
  ASSERT_TRUE(app.waitFor("drawerPleaseLogIn", 15000));
  app.key("Esc");
  ASSERT_TRUE(app.waitFor("drawerPleaseLogIn", 5000, /*shown=*/false)) << "the drawer closes before the tab is pressed";
  signIn(app, "student@vellora.test", "student123");
  // This message has to appear before the next signIn() starts, otherwise the second attempt could
  // overwrite the form while the first is still being answered.
  ASSERT_TRUE(app.waitForText("These credentials do not match our records.", 15000));
  signIn(app, "student@vellora.test", "brand-new-9");
  EXPECT_TRUE(app.waitFor("cartLoader", 15000));
}

TEST_F(AccountJourney, AWrongPasswordKeepsTheDeletionDialogTheRightOneSignsOutAtOnce) {
  Client& app = start();
  ASSERT_TRUE(app.key("Ctrl+1"));
  openSettings(app);
  ASSERT_TRUE(press(app, "settingsDelete"));
  ASSERT_TRUE(app.waitFor("deleteDialogQuestion"));
  EXPECT_FALSE(app.command({{"cmd", "find"}, {"name", "deleteSubmit"}}).value("enabled").toBool())
      << "Submit waits for a password";
  ASSERT_TRUE(app.type("deletePasswordInput", "wrong-password"));
  shot(app, "delete-dialog");
  ASSERT_TRUE(app.key("Return")) << "Enter in the password field submits";
  ASSERT_TRUE(app.waitForText("The password is incorrect.", 15000));
  EXPECT_TRUE(shown(app, "deleteDialogQuestion")) << "refused: the dialog stays";

  // The refused password is still in the field, so it has to be cleared and not merely added to.
  retype(app, "deletePasswordInput", "student123");
  ASSERT_TRUE(app.click("deleteSubmit"));
  ASSERT_TRUE(app.waitFor("settingsPage", 15000, /*shown=*/false)) << "confirmed: the settings close";
  // A single look without waiting is enough, because the line above has already waited for the
  // settings to close.
  EXPECT_FALSE(shown(app, "deleteDialogQuestion"));
  // Signed out now, not at the next tab change: the drawer's menu button (signed out only) is there.
  EXPECT_TRUE(app.waitFor("headerMenu", 5000));
  // Read after the signed-out menu button has shown up. Nothing may remain in the store, neither
  // the sign-in nor any preference; a removed file passes as well.
  EXPECT_TRUE(store().isEmpty()) << QJsonDocument(store()).toJson().toStdString();

  // The account is gone: its credentials open nothing.
  signIn(app, "student@vellora.test", "student123");
  EXPECT_TRUE(app.waitForText("These credentials do not match our records.", 15000));
}

TEST_F(AccountJourney, EnglishThenArabicFromTheSettings) {
  Client& app = start();
  EXPECT_TRUE(app.property("myApp", "rightToLeft").toBool());
  openSettings(app);
  ASSERT_TRUE(press(app, "settingsLanguage"));
  ASSERT_TRUE(app.waitFor("languageChoice"));
  // The choices are waited for before the current text is read: two entries, Arabic and English.
  ASSERT_TRUE(waitUntil([&] { return app.property("languageChoice", "count").toInt() == 2; }));
  EXPECT_TRUE(waitForProperty(app, "languageChoice", "currentText", "العربية")) << "the current language is chosen";
  shot(app, "language-sheet");
  ASSERT_TRUE(app.click("languageChoice"));
  // The list's rows are made while its popup opens, and take a click once it has opened.
  QThread::msleep(400);
  // clickText() is repeated until it reports success, so a row that is not there yet costs another
  // try and not a failure.
  ASSERT_TRUE(waitUntil([&] { return app.clickText("English"); }));
  ASSERT_TRUE(waitUntil([&] { return app.property("languageChoice", "currentText").toString() == "English"; }));
  ASSERT_TRUE(press(app, "languageConfirm"));
  // The tree starts anew (splash, then the shell) in English, left to right, still signed in.
  ASSERT_TRUE(app.waitFor("shellTabBar", 20000));
  EXPECT_TRUE(waitUntil([&] { return !app.property("myApp", "rightToLeft").toBool(); }));
  EXPECT_TRUE(app.waitForText("Home", 10000));
  ASSERT_TRUE(press(app, "tabCart"));
  // The cart is the same sign that start() takes for a successful sign-in, so seeing it here shows
  // that the session outlived the restart of the interface.
  EXPECT_TRUE(app.waitFor("cartLoader", 15000));
  shot(app, "english");

  openSettings(app);
  ASSERT_TRUE(press(app, "settingsLanguage"));
  ASSERT_TRUE(waitUntil([&] { return app.property("languageChoice", "currentText").toString() == "English"; }));
  ASSERT_TRUE(app.click("languageChoice"));
  QThread::msleep(400);
  ASSERT_TRUE(waitUntil([&] { return app.clickText("العربية"); }));
  ASSERT_TRUE(press(app, "languageConfirm"));
  ASSERT_TRUE(app.waitFor("shellTabBar", 20000));
  EXPECT_TRUE(waitUntil([&] { return app.property("myApp", "rightToLeft").toBool(); }));
  EXPECT_TRUE(app.waitForText("الرئيسية", 10000));
}

TEST_F(AccountJourney, APlayerChosenIsStoredAndACancelledOneIsNot) {
  Client& app = start();
  openSettings(app);
  ASSERT_TRUE(press(app, "settingsPlayer"));
  ASSERT_TRUE(app.waitFor("playerChoice"));
  ASSERT_TRUE(app.click("playerChoice"));
  ASSERT_TRUE(app.waitFor("playerOption1"));
  ASSERT_TRUE(app.click("playerOption1"));
  // Indexes count from zero while the names count from one: option 1 has index 1 and is stored as
  // "مشغل 2".
  ASSERT_TRUE(waitUntil([&] { return app.property("playerChoice", "currentIndex").toInt() == 1; }));
  shot(app, "player-sheet");
  ASSERT_TRUE(press(app, "playerConfirm"));
  ASSERT_TRUE(app.waitForText("تم اختيار مشغل 2"));
  EXPECT_EQ(store().value("selectedVideoPlayer").toString(), "مشغل 2");

  // The sheet must be gone before it is opened again, or the waits below could be met by the old
  // one.
  ASSERT_TRUE(app.waitFor("playerNote", 5000, /*shown=*/false));
  ASSERT_TRUE(app.click("settingsPlayer"));
  ASSERT_TRUE(app.waitFor("playerChoice"));
  EXPECT_EQ(app.property("playerChoice", "currentIndex").toInt(), 1) << "the chooser opens on the stored player";
  shot(app, "player-reopened");
  ASSERT_TRUE(app.click("playerChoice"));
  ASSERT_TRUE(app.waitFor("playerOption2"));
  ASSERT_TRUE(app.click("playerOption2"));
  // Makes sure the selection really moved from 1 to 2 before Cancel is pressed; otherwise the
  // unchanged store would prove nothing.
  ASSERT_TRUE(waitUntil([&] { return app.property("playerChoice", "currentIndex").toInt() == 2; }));
  ASSERT_TRUE(press(app, "playerCancel"));
  ASSERT_TRUE(app.waitFor("playerNote", 5000, /*shown=*/false));
  EXPECT_EQ(store().value("selectedVideoPlayer").toString(), "مشغل 2") << "cancelled: nothing stored";
  ASSERT_TRUE(app.click("settingsPlayer"));
  ASSERT_TRUE(app.waitFor("playerChoice"));
  EXPECT_EQ(app.property("playerChoice", "currentIndex").toInt(), 1) << "and the chooser shows the stored one";
}
