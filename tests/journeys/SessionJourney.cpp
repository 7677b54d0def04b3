// Signing in, staying signed in across a restart, the drawer, signing out and registering, end to end
// against the demo server with the session's real credential store.
#include "support/Journey.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>

using namespace journey;

namespace {

// The "session-" prefix keeps these pictures apart from the other journeys' in the shared folder.
// The result of the screenshot is dropped, so a picture that cannot be taken fails no test.
void shot(Client& app, const QString& name) { app.screenshot(artifactsDir() + "/session-" + name + ".png"); }

// Each test creates the server itself before calling startAt, because startClient takes the origin
// from it. The test also owns the home folder, which lets a second program find what the first one
// stored.
class SessionJourney : public JourneyTest {
 protected:
  // Called twice with the same home, it stands for a restart on the same machine. The checks are
  // EXPECT because ASSERT returns without a value, which a function returning a reference cannot
  // do.
  Client& startAt(const QString& home) {
    Client::Options options;
    options.homeDir = home;
    Client& app = startClient(options);
    EXPECT_TRUE(app.connected()) << app.standardError().toStdString();
    EXPECT_TRUE(app.waitFor("mainNavigationPage", 15000));
    // The first reading of the translation table shows the shell as a spinner.
    EXPECT_TRUE(app.waitFor("shellTabBar", 15000));
    return app;
  }
  // Returns once Enter is sent, without waiting for the outcome, so the same steps serve a refused
  // and an accepted sign-in; the caller waits for the one it expects.
  void signIn(Client& app, const QString& email, const QString& password) {
    ASSERT_TRUE(press(app, "tabCart"));
    ASSERT_TRUE(app.waitFor("signInEmailInput"));
    ASSERT_TRUE(app.type("signInEmailInput", email));
    ASSERT_TRUE(app.type("signInPasswordInput", password));
    ASSERT_TRUE(app.key("Return")) << "Enter submits the form";
  }
};

}  // namespace

TEST_F(SessionJourney, WrongPasswordShowsTheServersMessageThenTheRightOneOpensTheTabAndSurvivesARestart) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  QTemporaryDir home;
  Client& app = startAt(home.path());

  // Signed out, the Cart tab is the sign-in form.
  ASSERT_TRUE(press(app, "tabCart"));
  ASSERT_TRUE(app.waitFor("signInPage"));
  EXPECT_FALSE(shown(app, "cartLoader"));
  shot(app, "signin");

  signIn(app, "student@vellora.test", "wrong-password");
  ASSERT_TRUE(app.waitForText("These credentials do not match our records."));
  EXPECT_EQ(app.property("snackbar", "color").toString().toLower(), "#ff5252") << "red-accent";
  EXPECT_TRUE(app.waitFor("signInPage"));
  EXPECT_FALSE(shown(app, "cartLoader"));

  // The right password: the tab swaps to its content in place, no screen opened.
  ASSERT_TRUE(app.command({{"cmd", "find"}, {"name", "signInPasswordInput"}}).value("found").toBool());
  // Typing nothing is for the focus, as in press, so that the Backspaces land in this field.
  // "wrong-password" has 14 characters: 20 presses empty the field and the other six find nothing
  // to delete.
  ASSERT_TRUE(app.type("signInPasswordInput", QString()));
  for (int i = 0; i < 20; ++i) app.key("Backspace");
  ASSERT_TRUE(app.type("signInPasswordInput", "student123"));
  ASSERT_TRUE(press(app, "signInButton"));
  ASSERT_TRUE(app.waitFor("cartLoader", 15000));
  EXPECT_TRUE(app.waitFor("signInPage", 5000, /*shown=*/false));
  EXPECT_EQ(app.property("navigator", "depth").toInt(), 1);

  // The drawer: the user's name and picture.
  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerName"));
  // A visible drawerName says nothing yet about its text, so the name and the picture's status are
  // polled.
  EXPECT_TRUE(waitUntil([&] { return app.property("drawerName", "text").toString() == "سارة بن علي"; }));
  EXPECT_TRUE(waitUntil([&] { return app.property("drawerAvatar", "status").toString() == "Ready"; })) << "picture ready";
  EXPECT_TRUE(app.property("drawerAvatar", "source").toString().endsWith("/uploads/avatars/student.png"));
  QThread::msleep(400);
  shot(app, "drawer-signed-in");
  ASSERT_TRUE(app.key("Esc")) << "Escape closes the drawer";
  EXPECT_TRUE(app.waitFor("drawerName", 3000, /*shown=*/false));
  EXPECT_TRUE(waitUntil([&] { return app.property("shellTabBar", "currentIndex").toInt() == 0; }))
      << "closing the drawer selects Home";
  // 0 is a normal exit; a crash or a timeout gives -1. The program has to be gone before the
  // restart, since both runs use the same automation socket path in this home.
  EXPECT_EQ(app.closeAndWait(), 0);

  // Restarted on the same machine: still signed in, and nobody asked the server whether the token holds.
  server->admin("DELETE", "/__admin/requests");
  Client& again = startAt(home.path());
  ASSERT_TRUE(press(again, "tabCart"));
  EXPECT_TRUE(again.waitFor("cartLoader"));
  EXPECT_FALSE(shown(again, "signInPage"));
  const QStringList paths = server->requestedPaths();
  EXPECT_FALSE(paths.contains("/api/login")) << paths.join(' ').toStdString();
  EXPECT_EQ(again.closeAndWait(), 0);
}

TEST_F(SessionJourney, SignOutReturnsToTheSignedOutDrawerAndTabs) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  QTemporaryDir home;
  Client& app = startAt(home.path());
  signIn(app, "english@vellora.test", "student123");
  ASSERT_TRUE(app.waitFor("cartLoader", 15000));

  ASSERT_TRUE(press(app, "tabAccount"));
  ASSERT_TRUE(app.waitFor("drawerSignOut"));
  ASSERT_TRUE(press(app, "drawerSignOut"));
  ASSERT_TRUE(app.waitFor("drawerPleaseLogIn", 15000));
  EXPECT_FALSE(shown(app, "drawerSignOut"));
  EXPECT_TRUE(server->requestedPaths().contains("/api/logout"));
  shot(app, "drawer-signed-out");
  app.key("Esc");
  // Closing the drawer selects Home, so the Cart tab is pressed after the drawer has gone; pressed
  // earlier, its choice could be undone.
  ASSERT_TRUE(app.waitFor("drawerPleaseLogIn", 3000, /*shown=*/false));
  ASSERT_TRUE(press(app, "tabCart"));
  EXPECT_TRUE(app.waitFor("signInPage"));
  EXPECT_FALSE(shown(app, "cartLoader"));

  // The token is gone for good: a restart is signed out.
  EXPECT_EQ(app.closeAndWait(), 0);
  Client& again = startAt(home.path());
  ASSERT_TRUE(press(again, "tabDashboard"));
  EXPECT_TRUE(again.waitFor("signInPage"));
}

TEST_F(SessionJourney, ANewAccountRegistersAndIsSentBackToSignIn) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  QTemporaryDir home;
  Client& app = startAt(home.path());
  ASSERT_TRUE(press(app, "tabDashboard"));
  ASSERT_TRUE(app.waitFor("registerLink"));
  ASSERT_TRUE(press(app, "registerLink"));
  ASSERT_TRUE(app.waitFor("registerForm"));
  shot(app, "register");
  ASSERT_TRUE(app.type("registerNameInput", "Nour Test"));
  ASSERT_TRUE(app.type("registerEmailInput", "nour@vellora.test"));
  ASSERT_TRUE(app.type("registerPasswordInput", "nour12345"));
  ASSERT_TRUE(app.type("registerConfirmInput", "nour12345"));
  ASSERT_TRUE(press(app, "registerButton"));

  ASSERT_TRUE(app.waitFor("signInForm", 15000));
  EXPECT_TRUE(app.waitForText("Registration successful. You can now sign in."));
  EXPECT_EQ(app.property("signInEmailInput", "text").toString(), "nour@vellora.test")
      << "the new account's e-mail waits in the sign-in form";
  // Opening the form again is how its cleared texts are seen; coming back through loginLink then
  // also shows that the e-mail in the sign-in form survives the detour.
  ASSERT_TRUE(press(app, "registerLink"));
  ASSERT_TRUE(app.waitFor("registerForm"));
  EXPECT_EQ(app.property("registerEmailInput", "text").toString(), "") << "the five texts are cleared";
  ASSERT_TRUE(press(app, "loginLink"));

  // And the new account signs in: only its password is typed.
  ASSERT_EQ(app.property("signInEmailInput", "text").toString(), "nour@vellora.test");
  ASSERT_TRUE(app.type("signInPasswordInput", "nour12345"));
  ASSERT_TRUE(press(app, "signInButton"));
  // The test began on the Dashboard tab, so this tab's own content taking the form's place is the
  // proof of the sign-in.
  EXPECT_TRUE(app.waitFor("courseAndClass", 15000));
}
