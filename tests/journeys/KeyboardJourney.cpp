// The keyboard alone, end to end against the demo server: signing in, the home screen, a course and the
// cart, every step by Tab, Shift+Tab, Space, Enter and the shell's shortcuts. Each control that Tab reaches
// shows its focus ring.
#include "support/Journey.h"

#include <QDirIterator>
#include <QJsonObject>
#include <QThread>

using namespace journey;

namespace {

class KeyboardJourney : public JourneyTest {
 protected:
  // Presses Tab (or Shift+Tab) until the control with the keyboard focus is one whose name starts with
  // `prefix`; every control passed on the way that is not a text field shows a ring.
  bool tabTo(Client& app, const QString& prefix, int most = 40, const QString& key = "Tab") {
    for (int i = 0; i < most; ++i) {
      if (!app.key(key)) return false;
      const QJsonObject focus = app.focused();
      const QString name = focus.value("name").toString();
      if (!name.endsWith("Input") && !name.startsWith("headerSearch") && name != "couponField")
        EXPECT_TRUE(focus.value("ring").toBool()) << "no focus ring on " << name.toStdString();
      if (name.startsWith(prefix)) return true;
    }
    ADD_FAILURE() << "Tab never reached " << prefix.toStdString() << "; ended on "
                  << app.focused().value("name").toString().toStdString();
    return false;
  }
  QString focusedName(Client& app) { return app.focused().value("name").toString(); }
  void shot(Client& app, const QString& name) { app.screenshot(artifactsDir() + "/keyboard-" + name + ".png"); }
};

}  // namespace

TEST_F(KeyboardJourney, SignInHomeCourseAndCartByKeysAlone) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  Client::Options options;
  options.serverOrigin = server->origin();
  Client& app = startClient(options);
  ASSERT_TRUE(app.connected()) << app.standardError().toStdString();
  ASSERT_TRUE(app.waitFor("homePage", 15000));
  ASSERT_TRUE(app.waitFor("featuredCard0", 10000));

  // Signing in: Ctrl+2 (the cart) shows the form while signed out.
  ASSERT_TRUE(app.key("Ctrl+2"));
  ASSERT_TRUE(app.waitFor("signInEmailInput"));
  ASSERT_TRUE(tabTo(app, "signInEmailInput"));
  ASSERT_TRUE(app.type("", "student@vellora.test"));
  ASSERT_TRUE(tabTo(app, "signInPasswordInput", 1));
  ASSERT_TRUE(app.type("", "student123"));
  // The password's eye is on the way, with its ring; Shift+Tab goes back the same way.
  ASSERT_TRUE(tabTo(app, "signInPasswordEye", 1));
  shot(app, "sign-in-eye");
  ASSERT_TRUE(tabTo(app, "signInPasswordInput", 1, "Shift+Tab"));
  ASSERT_TRUE(app.key("Return")) << "Enter submits the form";
  ASSERT_TRUE(app.waitFor("signInPage", 10000, /*shown=*/false));
  ASSERT_TRUE(app.waitFor("cartPage", 10000));

  // Home: Tab reaches the featured cards; Enter opens one.
  ASSERT_TRUE(app.key("Ctrl+1"));
  ASSERT_TRUE(app.waitFor("featuredCard0"));
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
  ASSERT_TRUE(tabTo(app, "featuredCard"));
  shot(app, "home-card");
  ASSERT_TRUE(app.key("Return"));
  ASSERT_TRUE(app.waitFor("courseDetailsPage"));
  ASSERT_TRUE(app.waitFor("detailsTitle"));

  // The course: Tab reaches the action button; Space adds the course to the cart, and again opens the cart.
  ASSERT_TRUE(app.waitFor("enrollCourseButton"));
  ASSERT_TRUE(tabTo(app, "enrollCourseButton"));
  shot(app, "details-action");
  ASSERT_TRUE(app.key("Space"));
  ASSERT_TRUE(app.waitFor("viewCartButton", 10000));
  ASSERT_EQ(focusedName(app), "viewCartButton") << "the button keeps the keyboard as it changes";
  ASSERT_TRUE(app.key("Space"));
  ASSERT_TRUE(app.waitFor("courseDetailsPage", 10000, /*shown=*/false));

  // The cart: the entry is there; Tab reaches its menu and the checkout.
  ASSERT_TRUE(app.waitFor("cartEntry0", 10000));
  ASSERT_TRUE(tabTo(app, "proceedToCheckout"));
  shot(app, "cart-checkout");

  // The pictures seen on the way are kept in the cache folder, not with the student's data.
  int cached = 0;
  for (QDirIterator it(app.homeDir() + "/cache", QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
    ++cached;
  EXPECT_GT(cached, 0);
  EXPECT_FALSE(QDir(app.homeDir() + "/data/vellora/cache").exists());
}
