// Sign-in, registration, sign-out and the session state, against a recording server on real sockets.
#include "ServiceTest.h"

#include "AppConfig.h"
#include "CustomSnackBar.h"
#include "DashboardController.h"
#include "Http.h"
#include "LocalStore.h"
#include "Navigation.h"
#include "Registry.h"
#include "RemoteServices.h"
#include "SiteController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace {

// Served for /api/get-lang. The keys are the English texts the controller shows, so an expected
// Arabic text in the tests below comes from here: "Not verified" becomes the status text of an
// unverified sign-in. A text with no entry, such as "Something went wrong", is expected in
// English.
const char* kTable = R"({"success":true,"message":"","data":{"rtl":1,"code":"ar","lang":{
  "Not verified":"غير مفعّل","Logged out":"تم تسجيل الخروج","Done":"تم","Error in Sign out":"خطأ في تسجيل الخروج",
  "Verify Your Email Address":"تحقق من بريدك"}}})";

// The name and the picture address are repeated in the checks on userName() and avatarSource(), so
// they have to change together.
const char* kUser = R"({"success":true,"message":"","data":{"id":1,"name":"سارة","image":"http://x/a.png"}})";

// `data` is pasted in as raw JSON, so pass an object or the bare word null. `message` goes between
// quotes without escaping and must hold no quote or backslash. loginAnswer("null", false, "Account
// blocked") gives {"success":false,"message":"Account blocked","data":null}.
std::string loginAnswer(const std::string& data, bool success = true, const std::string& message = "Login successful") {
  return std::string(R"({"success":)") + (success ? "true" : "false") + R"(,"message":")" + message +
         R"(","data":)" + data + "}";
}

// Gives a test a signed-out session with the Arabic table loaded, no snack showing and an empty
// request log. Requests go through the real controller to the recording server, and the tests
// compare what arrived there with what the controller, the store and the snack bar show
// afterwards.
class SessionTest : public ServiceTest {
 protected:
  // The answers have to be in place before the table is read. The log is cleared last, so that
  // this first read of /api/get-lang is not counted: the tests for a missing token and for
  // sign-out expect exactly one such request of their own.
  void SetUp() override {
    ServiceTest::SetUp();
    server.answer("/api/get-lang", 200, kTable);
    server.answer("/api/user", 200, kUser);
    QCoro::waitFor(site().getLanguage());
    CustomSnackBar::instance()->dismiss();
    server.clear();
  }
  void TearDown() override { Registry::resetForTests(); }

  // Looked up on each call instead of being kept, because a test may reset the registry halfway,
  // as the restart check does, and must then get the new controller.
  DashboardController& session() { return *Registry::find<DashboardController>(); }
  CustomSnackBar& snack() { return *CustomSnackBar::instance(); }
  std::vector<RecordedRequest> sent(const std::string& path) { return server.requestsTo(path); }
  // Lets requests started without waiting (the profile read) reach the server.
  bool spinUntil(const std::function<bool()>& done) {
    // Gives up after 5000 ms. The condition is tested before any event is handled, so one that
    // already holds returns at once, and it is tested again at the end, so the result is its state
    // on leaving. Callers that ignore the result rely on the next expectation to fail after a
    // timeout.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  // Signs in without a login request: the token goes straight into the store and checkToken()
  // finds it there. The profile request is awaited before the log is cleared, otherwise it could
  // arrive late and be counted among the caller's own requests.
  void signInWithToken(const QString& token) {
    LocalStore::instance().setToken(token);
    QCoro::waitFor(session().checkToken());
    spinUntil([&] { return !sent("/api/user").empty(); });
    server.clear();
  }
};

TEST_F(SessionTest, SignInAsSentOnTheWireAndItsBranches) {
  // `what` names the row in a failure message. `signedIn` selects which set of checks applies
  // after the call, and an empty `statusText` means that the status must really be empty.
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool signedIn;
    QString statusText;
    QColor snackColor;
    QString snackTitle;
  };
  const QColor green = CustomSnackBar::green, redAccent = CustomSnackBar::redAccent;
  // Together the rows fix the rule for signing in: is_verify must be present and not null,
  // whatever its value (0 passes like 1), and the token must be long enough to keep. An unverified
  // account and a refused one share the red accent but differ in title and status text.
  const std::vector<Case> cases = {
      {"verified", 200, loginAnswer(R"({"access_token":"tok-123456","is_verify":1})"), true, "Login successful",
       green, "Login successful"},
      {"is_verify 0 still signs in", 200, loginAnswer(R"({"access_token":"tok-123456","is_verify":0})"), true,
       "Login successful", green, "Login successful"},
      {"no is_verify", 200, loginAnswer(R"({"access_token":"tok-123456"})"), false, "غير مفعّل", redAccent,
       "تحقق من بريدك"},
      {"null is_verify", 200, loginAnswer(R"({"access_token":"tok-123456","is_verify":null})"), false, "غير مفعّل",
       redAccent, "تحقق من بريدك"},
      // A welcome without a token the session can keep is no sign-in, and says so.
      {"five-character token", 200, loginAnswer(R"({"access_token":"abcde","is_verify":1})"), false, "", redAccent,
       "Something went wrong"},
      {"no token at all", 200, loginAnswer(R"({"is_verify":1})"), false, "", redAccent, "Something went wrong"},
      {"a bare 401", 401, "{}", false, "", redAccent, "Something went wrong"},
      {"an error page", 500, "<html>oops</html>", false, "", redAccent, "Something went wrong"},
      {"wrong password", 401, loginAnswer("null", false, "Invalid email or password"), false, "", redAccent,
       "Invalid email or password"},
      {"200 without success", 200, loginAnswer("null", false, "Account blocked"), false, "", redAccent,
       "Account blocked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run again for each row, because the checks below expect a single login request, sent without
    // a token, and a row that signed in would otherwise leave its session to the next one.
    SetUp();
    server.answer("/api/login", c.status, c.body);
    // The leading space and the capital letters are there to show that the address is neither
    // trimmed nor lowercased on its way to the server.
    session().setSignInEmail(" Student@Vellora.test");
    session().setSignInPassword("p@ss word");
    QSignalSpy busy(&session(), &DashboardController::busyChanged);
    QCoro::waitFor(session().fetchUserLogin());
    // fetchUserLogin() does not wait for the profile read it starts. A row that expects a refusal
    // makes the condition true at once, so it costs no waiting.
    spinUntil([&] { return !c.signedIn || !sent("/api/user").empty(); });

    const auto login = sent("/api/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].body, R"({"email":" Student@Vellora.test","password":"p@ss word"})") << "sent as typed";
    // With no token stored the header is still sent, with the word null in the token's place.
    EXPECT_EQ(login[0].header("Authorization"), "Bearer null");
    EXPECT_EQ(login[0].header("ApiKey"), "TESTKEYABC");

    EXPECT_EQ(session().signedIn(), c.signedIn);
    EXPECT_FALSE(session().busy());
    // One change for going busy and one for coming back. busy() alone, read after the call, could
    // not show that it had ever been on.
    EXPECT_GE(busy.count(), 2);
    EXPECT_EQ(session().statusText(), c.statusText);
    EXPECT_EQ(snack().title(), c.snackTitle);
    EXPECT_EQ(snack().color(), c.snackColor);
    EXPECT_EQ(snack().position(), CustomSnackBar::Bottom);
    EXPECT_EQ(session().signInEmail(), " Student@Vellora.test") << "the form keeps its text";
    EXPECT_EQ(session().signInPassword().isEmpty(), c.signedIn) << "the password goes once it has signed in";
    // Picks out the unverified rows by their status text; the other red answers are not held to
    // the long duration.
    if (c.snackColor == redAccent && c.statusText == "غير مفعّل")
      EXPECT_EQ(snack().duration(), CustomSnackBar::longDuration);

    if (c.signedIn) {
      // The token is kept in two copies, and a sign-in has to write both: loadUserToken() treats a
      // missing preference copy as signed out.
      EXPECT_EQ(LocalStore::instance().token().value_or(""), "tok-123456");
      EXPECT_EQ(LocalStore::instance().preferenceToken().value_or(""), "tok-123456");
      const auto user = sent("/api/user");
      ASSERT_FALSE(user.empty());
      EXPECT_EQ(user[0].header("Authorization"), "Bearer tok-123456");
      EXPECT_FALSE(sent("/api/get-lang").empty()) << "the table is read again for the user";
      // The server logs the request before the controller has read the answer, so the name needs a
      // wait of its own.
      spinUntil([&] { return session().userName() == "سارة"; });
      EXPECT_EQ(session().userName(), "سارة");
    } else {
      EXPECT_FALSE(LocalStore::instance().token().has_value());
      EXPECT_FALSE(LocalStore::instance().preferenceToken().has_value());
      EXPECT_TRUE(sent("/api/user").empty());
    }
  }
}

TEST_F(SessionTest, SignInFailuresOfTheConnectionClearBusyAndEndTheOperation) {
  // A 200 that is not JSON.
  server.answer("/api/login", 200, "<html>oops</html>");
  // Awaited directly, the failure reaches the caller as an exception. startFetchUserLogin(), used
  // below, has no caller to throw to and shows a snack instead.
  EXPECT_TRUE(throws<UnreadableAnswer>(session().fetchUserLogin()));
  EXPECT_FALSE(session().busy());
  // The press from the screen shows it.
  snack().dismiss();
  session().startFetchUserLogin();
  // The started operation returns nothing to wait on, so the snack, dismissed beforehand, serves
  // as the sign that it has ended.
  spinUntil([&] { return snack().visible(); });
  EXPECT_EQ(snack().message(), "Something went wrong");
  EXPECT_EQ(snack().color(), CustomSnackBar::red);
  // No server at all.
  Deployment d = Deployment::current();
  {
    // Lives just long enough to hand out an origin. Once the block ends nothing answers there,
    // which makes the next request fail at the connection and not with a status.
    RecordingServer gone;
    d.serverOrigin = QString::fromStdString(gone.origin());
  }
  Deployment::setCurrent(d);
  EXPECT_TRUE(throws<NetworkError>(session().fetchUserLogin()));
  EXPECT_FALSE(session().busy());
  EXPECT_FALSE(session().signedIn());
}

TEST_F(SessionTest, AMissingPreferenceCopyLeavesTheUserSignedOut) {
  session().saveToken("tok-123456");
  // saveToken() has written both copies; taking one away leaves a half-stored session.
  // loadUserToken() must then give nothing and also remove the copy that is left.
  LocalStore::instance().removePreferenceToken();
  EXPECT_FALSE(QCoro::waitFor(session().loadUserToken()).has_value());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_FALSE(session().signedIn());
  EXPECT_TRUE(sent("/api/user").empty());

  session().saveToken("abcde");
  EXPECT_FALSE(LocalStore::instance().token().has_value()) << "5 characters are never stored";
}

TEST_F(SessionTest, AStoredTokenOfOneCharacterCountsAsSignedIn) {
  // Written past saveToken(), which would refuse so short a token. The length rule applies when a
  // token is saved, not when a stored one is read.
  LocalStore::instance().setToken("x");
  EXPECT_TRUE(QCoro::waitFor(session().checkToken()));
  EXPECT_TRUE(session().signedIn());
  ASSERT_TRUE(spinUntil([&] { return !sent("/api/user").empty(); }));
  EXPECT_EQ(sent("/api/user")[0].header("Authorization"), "Bearer x");
  EXPECT_TRUE(sent("/api/get-lang").empty());

  // And a fresh controller (a restart) finds it signed in without asking the server to validate it.
  server.clear();
  Registry::resetForTests();
  // The store is left alone, so the token "x" is still there when session() has the new controller
  // made. No checkToken() is called: creating the controller must be enough to find the session.
  Registry::lazyPut<DashboardController>([] { return new DashboardController; }, true);
  EXPECT_TRUE(session().signedIn());
  EXPECT_TRUE(sent("/api/login").empty());
}

TEST_F(SessionTest, NoTokenSignsOutAndReadsTheTableAgain) {
  EXPECT_FALSE(QCoro::waitFor(session().checkToken()));
  EXPECT_FALSE(session().signedIn());
  EXPECT_EQ(sent("/api/get-lang").size(), 1u);
  EXPECT_TRUE(sent("/api/user").empty());
}

TEST_F(SessionTest, RegistrationAsSentOnTheWireAndItsBranches) {
  // Needed again after the successful registration, which empties the form. The phone is left out
  // on purpose, so the request shows what an untouched field sends.
  auto fill = [&] {
    session().setRegisterName("منى");
    session().setRegisterEmail("mona@vellora.test");
    session().setRegisterPassword("secret12");
    session().setRegisterConfirmPassword("secret12");
  };
  session().showRegisterScreen();
  ASSERT_TRUE(session().registerMode());

  // 200 without success: the server's reason in red, the form stays filled.
  fill();
  server.answer("/api/signup", 200, R"({"success":false,"message":"Email taken"})");
  QCoro::waitFor(session().fetchUserRegister());
  EXPECT_EQ(snack().title(), "Email taken");
  EXPECT_EQ(snack().color(), CustomSnackBar::redAccent);
  EXPECT_TRUE(session().registerMode());
  EXPECT_EQ(session().registerEmail(), "mona@vellora.test");

  // A refusal: the whole decoded body as the title.
  server.answer("/api/signup", 422, R"({"success":false,"message":"The email has already been taken."})");
  QCoro::waitFor(session().fetchUserRegister());
  // Parsed and dumped again because nlohmann::json orders object keys by name: the title starts
  // with "message" although the server sent "success" first. Comparing with the raw body would
  // fail.
  EXPECT_EQ(snack().title().toStdString(),
            nlohmann::json::parse(R"({"success":false,"message":"The email has already been taken."})").dump());
  EXPECT_EQ(snack().color(), CustomSnackBar::redAccent);
  EXPECT_TRUE(session().registerMode());

  // Success: back to sign-in with the five texts cleared, not signed in.
  server.answer("/api/signup", 200, R"({"success":true,"message":"Registered, please verify your email"})");
  QCoro::waitFor(session().fetchUserRegister());
  EXPECT_FALSE(session().registerMode());
  for (const QString& t : {session().registerName(), session().registerEmail(), session().registerPhone(),
                           session().registerPassword(), session().registerConfirmPassword()})
    EXPECT_TRUE(t.isEmpty());
  EXPECT_EQ(snack().title(), "Registered, please verify your email");
  EXPECT_EQ(snack().color(), CustomSnackBar::green);
  EXPECT_EQ(session().signInEmail(), "mona@vellora.test") << "the new account waits in the sign-in form";
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(session().busy());

  const auto signup = sent("/api/signup");
  // The refused, the rejected and the accepted attempt each sent one request. Index 0 is the first
  // of them, made while the form was freshly filled.
  ASSERT_EQ(signup.size(), 3u);
  EXPECT_EQ(signup[0].body,
            R"({"name":"منى","email":"mona@vellora.test","phone":"","password":"secret12","password_confirmation":"secret12"})");
  EXPECT_EQ(signup[0].header("Authorization"), "Bearer null");

  // An error page is not shown as it came; a 200 that does not read is logged; both say something.
  fill();
  server.answer("/api/signup", 500, "not json");
  QCoro::waitFor(session().fetchUserRegister());
  EXPECT_EQ(snack().title(), "Something went wrong");
  EXPECT_EQ(snack().color(), CustomSnackBar::redAccent);
  server.answer("/api/signup", 200, "not json");
  snack().dismiss();
  // Capturing has to start before the call. The rfind with position 0 below can match only at the
  // very start, so it asks whether the log output begins with "error : ".
  testing::internal::CaptureStderr();
  QCoro::waitFor(session().fetchUserRegister());
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("error : ", 0), 0u);
  EXPECT_EQ(snack().message(), "Something went wrong");
  EXPECT_FALSE(session().busy());
}

TEST_F(SessionTest, SignOutAsSentOnTheWireAndItsBranches) {
  // Accepted: both copies gone, the table read again, "Done" on the primary colour.
  signInWithToken("tok-123456");
  server.answer("/api/logout", 200, R"({"success":true,"message":"Logged out successfully"})");
  QCoro::waitFor(session().removeToken());
  auto logout = sent("/api/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].method, "GET");
  EXPECT_EQ(logout[0].header("Authorization"), "Bearer tok-123456");
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_FALSE(LocalStore::instance().preferenceToken().has_value());
  EXPECT_EQ(sent("/api/get-lang").size(), 1u);
  EXPECT_EQ(session().statusText(), "تم تسجيل الخروج");
  EXPECT_EQ(snack().title(), "تم");
  EXPECT_EQ(snack().message(), "Logged out successfully");
  EXPECT_TRUE(snack().primaryColored());

  // Refused: signed out all the same, then the error with the server's message.
  signInWithToken("tok-654321");
  server.answer("/api/logout", 401, R"({"success":false,"message":"Unauthenticated."})");
  QCoro::waitFor(session().removeToken());
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_FALSE(LocalStore::instance().preferenceToken().has_value());
  // The table is still Arabic for the title, while the server's message is shown untranslated. The
  // status text is the same as for an accepted sign-out, so the snack alone tells the two apart.
  EXPECT_EQ(snack().title(), "خطأ في تسجيل الخروج");
  EXPECT_EQ(snack().message(), "Unauthenticated.");
  EXPECT_EQ(snack().color(), CustomSnackBar::red);
  EXPECT_EQ(session().statusText(), "تم تسجيل الخروج");

  // Whatever the answer (one that does not read, or none at all), the session ends here; without an
  // answer the message says the server was not told.
  signInWithToken("tok-999999");
  // Typed after the sign-in, so that an empty field at the end can only be the work of the
  // sign-out.
  session().setSignInPassword("secret12");
  server.answer("/api/logout", 200, "<html/>");
  QCoro::waitFor(session().removeToken());
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_TRUE(session().signInPassword().isEmpty()) << "no password stays in the form after sign-out";
  EXPECT_EQ(snack().title(), "تم");

  // Has to come before the origin is changed, since it waits for a profile request to reach the
  // running server.
  signInWithToken("tok-888888");
  Deployment d = Deployment::current();
  {
    RecordingServer gone;
    d.serverOrigin = QString::fromStdString(gone.origin());
  }
  Deployment::setCurrent(d);
  QCoro::waitFor(session().removeToken());
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_FALSE(LocalStore::instance().preferenceToken().has_value());
  EXPECT_EQ(snack().title(), "تم");
  EXPECT_EQ(snack().message(), "You have been signed out on this computer; the server could not be told.");
  EXPECT_FALSE(session().busy());
}

TEST_F(SessionTest, ForcedSignOutSaysSo) {
  signInWithToken("tok-123456");
  QCoro::waitFor(session().forceLogout());
  EXPECT_FALSE(session().signedIn());
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  // The title is the same as after an ordinary sign-out; the message carries the difference.
  EXPECT_EQ(snack().title(), "تم");
  EXPECT_EQ(snack().message(), "You have been logged out.");
}

TEST_F(SessionTest, ProfileFailuresLeaveAnEmptyUser) {
  signInWithToken("tok-123456");
  // signInWithToken() waits for the request, not for its answer, so the profile may not be there
  // yet.
  spinUntil([&] { return session().userName() == "سارة"; });
  ASSERT_EQ(session().userName(), "سارة");
  EXPECT_EQ(session().avatarSource(), QUrl("http://x/a.png"));

  server.answer("/api/user", 401, R"({"message":"Unauthenticated."})");
  // A refusal comes back as an empty result, while a 200 that does not fit the record throws, as
  // checked further down. Both must clear the user shown before.
  EXPECT_FALSE(QCoro::waitFor(session().getProfileData()).has_value());
  EXPECT_EQ(session().userName(), "");
  EXPECT_TRUE(session().avatarSource().toString().endsWith("images/profile.jpg"));

  // A number where a text belongs fails the whole record.
  server.answer("/api/user", 200, kUser);
  // Loads a good profile again first. Without it the name would still be empty from the 401, and
  // the last check could not show that the bad record cleared it.
  QCoro::waitFor(session().getProfileData());
  server.answer("/api/user", 200, R"({"data":{"id":1,"name":42}})");
  EXPECT_TRUE(throws<UnreadableAnswer>(session().getProfileData()));
  EXPECT_EQ(session().userName(), "");
}

TEST_F(SessionTest, TabSelection) {
  // Signed out: the guarded tabs read nothing and stay signed out.
  QSignalSpy drawer(Navigation::instance(), &Navigation::drawerRequested);
  QCoro::waitFor(session().changeTabIndexTask(1));
  // The tab does move although the user is signed out; what is held back is the reading of its
  // data.
  EXPECT_EQ(session().tabIndex(), 1);
  EXPECT_FALSE(session().signedIn());
  EXPECT_TRUE(sent("/api/cart-list").empty());
  QCoro::waitFor(session().changeTabIndexTask(3));
  EXPECT_EQ(drawer.count(), 0);
  session().drawerClosed();
  // Where closing the drawer leads depends on the session: tab 2 here, tab 0 in the signed-in half
  // below, both times coming from tab 3.
  EXPECT_EQ(session().tabIndex(), 2);

  // Signed in: Account reloads the profile and opens the drawer; closing it selects Home.
  signInWithToken("tok-123456");
  QCoro::waitFor(session().changeTabIndexTask(3));
  EXPECT_EQ(drawer.count(), 1);
  // The profile read is started without being awaited, so its request may arrive after the task
  // has ended.
  EXPECT_TRUE(spinUntil([&] { return !sent("/api/user").empty(); }));
  session().drawerClosed();
  EXPECT_EQ(session().tabIndex(), 0);
}

TEST(SessionRules, Avatar) {
  // A true first argument wins even over a usable picture address. With false the address is taken
  // as it is, and an empty one falls back to the profile picture.
  EXPECT_TRUE(DashboardController::avatarFor(true, "http://x/a.png").toString().endsWith("images/fcimg.png"));
  EXPECT_EQ(DashboardController::avatarFor(false, "http://x/a.png"), QUrl("http://x/a.png"));
  EXPECT_TRUE(DashboardController::avatarFor(false, "").toString().endsWith("images/profile.jpg"));
}

TEST(SessionRules, WhatEachTabShows) {
  using D = DashboardController;
  // Expected pages by tab number when signed in. Tab 3 has no page of its own and shows Home,
  // since choosing it opens the drawer. Signed out, tabs 1 to 3 all lead to the sign-in page.
  const int in[4] = {D::HomePage, D::CartPage, D::LearningPage, D::HomePage};
  for (int tab = 0; tab < 4; ++tab) {
    EXPECT_EQ(D::pageForTab(tab, true), in[tab]) << tab;
    EXPECT_EQ(D::pageForTab(tab, false), tab == 0 ? D::HomePage : D::SignInPage) << tab;
  }
}

TEST(SessionRules, TokensKept) {
  // The two lists meet at the limit: five characters are refused, six are kept.
  for (const char* t : {"", "a", "abcde"}) EXPECT_FALSE(DashboardController::keepsToken(t)) << t;
  for (const char* t : {"abcdef", "1|longtoken"}) EXPECT_TRUE(DashboardController::keepsToken(t)) << t;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is being built, so this must be set
  // first. It lets the tests run on a machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Stays alive until all tests have run, because the waiting in them depends on its event
  // handling.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
