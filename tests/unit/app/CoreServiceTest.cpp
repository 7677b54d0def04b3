// Server access, start-up pieces and translations against a recording server on real sockets.
#include "ServiceTest.h"

#include "AnswerDecoder.h"
#include "AppConfig.h"
#include "ConnectivityMonitor.h"
#include "DashboardController.h"
#include "Http.h"
#include "LoadState.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"
#include "SiteSettings.h"
#include "ThemeService.h"
#include "utils/MediaUtils.h"
#include "utils/ValueKindsText.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <atomic>
#include <optional>
#include <qcoro/qcorotask.h>

namespace {

// Gives the server tests the shared fixture under a suite name of their own: they program answers,
// await a request or a load, then look at the recorded traffic and the state left behind. The
// plain TEST cases further down do without the server and open their own store or registry where
// they need one.
class CoreTest : public ServiceTest {};

// QCoro::waitFor never returns for a task that ends in an exception: catch inside, report the kind.
template <class T>
std::string failureOf(QCoro::Task<T> task) {
  // The task is a parameter and not a capture because a coroutine keeps its parameters in its own
  // frame, while captures live in the lambda object and are reached only as long as that exists.
  auto wrapped = [](QCoro::Task<T> t) -> QCoro::Task<std::string> {
    try {
      co_await t;
      // An empty text stands for a task that ended without an exception.
      co_return "";
    } catch (const NetworkError&) {
      // Caught ahead of the general handler so that a network failure gets its own word; anything
      // else comes back with its text, which then shows in the failed comparison.
      co_return "network";
    } catch (const std::exception& e) {
      co_return std::string("other: ") + e.what();
    }
  };
  return QCoro::waitFor(wrapped(std::move(task)));
}

// `rtl` goes in as raw JSON, so a caller can pass 1, "1" with its quotes, or null. `code` gets its
// quotes here and is given bare.
std::string languageTable(const std::string& rtl, const std::string& code = "ar") {
  return R"({"success":true,"message":"","data":{"rtl":)" + rtl + R"(,"code":")" + code +
         R"(","lang":{"Home":"الرئيسية"}}})";
}

}  // namespace

// The six calls are made one after another, and their order is what gives r[0] to r[5] their
// meaning below. A call added in between would shift the indexes.
TEST_F(CoreTest, HeaderGroupsAsSentOnTheWire) {
  server.answer("/api/x", 200, "{}");
  // Stored before all the calls, so a group that sends no token leaves it out by choice and not
  // because there is none.
  LocalStore::instance().setToken("tok123456");
  QCoro::waitFor(Http::get("/x", HeaderGroup::WithToken));
  QCoro::waitFor(Http::get("/x", HeaderGroup::WithoutToken));
  QCoro::waitFor(Http::get("/x", HeaderGroup::Min));
  QCoro::waitFor(Http::get("/x", HeaderGroup::None));
  QCoro::waitFor(Http::postForm("/x", {{"old_password", "p w"}, {"n", "3"}}, HeaderGroup::Hand));
  QCoro::waitFor(Http::postJson("/x", R"({"lang":"en"})", HeaderGroup::WithToken));
  const auto r = server.requests();
  ASSERT_EQ(r.size(), 6u);

  EXPECT_EQ(r[0].header("Authorization"), "Bearer tok123456");
  EXPECT_EQ(r[0].header("ApiKey"), "TESTKEYABC");
  EXPECT_EQ(r[0].header("Content-Type"), "application/json");
  EXPECT_EQ(r[0].header("Accept"), "application/json");

  // Without a token the header is still sent, with the word null in its place, even while a token
  // is stored.
  EXPECT_EQ(r[1].header("Authorization"), "Bearer null");
  EXPECT_EQ(r[1].header("ApiKey"), "TESTKEYABC");

  // The smallest group drops both identifying headers but still says that it speaks JSON.
  EXPECT_FALSE(r[2].hasHeader("Authorization"));
  EXPECT_FALSE(r[2].hasHeader("ApiKey"));
  EXPECT_EQ(r[2].header("Content-Type"), "application/json");
  EXPECT_EQ(r[2].header("Accept"), "application/json");

  EXPECT_FALSE(r[3].hasHeader("Authorization"));
  EXPECT_FALSE(r[3].hasHeader("ApiKey"));
  EXPECT_FALSE(r[3].hasHeader("Content-Type"));

  // A form turns the request into a POST whose content type carries its own boundary, so only the
  // beginning of that header can be compared.
  EXPECT_EQ(r[4].method, "POST");
  EXPECT_EQ(r[4].header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r[4].header("Content-Type");
  EXPECT_EQ(r[4].header("Authorization"), "Bearer tok123456");
  EXPECT_EQ(r[4].header("ApiKey"), "TESTKEYABC");
  EXPECT_EQ(r[4].fields.at("old_password"), "p w");
  EXPECT_EQ(r[4].fields.at("n"), "3");

  EXPECT_EQ(r[5].body, R"({"lang":"en"})");
}

TEST_F(CoreTest, PathAndQueryValuesAreEncoded) {
  // Slashes are encoded too, so a value with ../ in it stays inside its own path segment and
  // cannot lead to another path. A blank becomes %20 and not a plus sign, which holds in a path as
  // well as in a query.
  EXPECT_EQ(Http::encode("a b/../c?d=1&e"), "a%20b%2F..%2Fc%3Fd%3D1%26e");
  EXPECT_EQ(Http::encode(" "), "%20");
  // Four Arabic letters of two UTF-8 bytes each give eight escapes.
  EXPECT_EQ(Http::encode("محمد"), "%D9%85%D8%AD%D9%85%D8%AF");
}

TEST_F(CoreTest, SettingsCarryOnlyTwoHeadersAndGiveTheSymbol) {
  server.answer("/api/settings", 200, R"({"success":true,"data":{"currency_symbol":"دج"},"message":""})");
  testing::internal::CaptureStderr();
  QCoro::waitFor(SiteSettings::loadCurrencySymbol());
  // The whole log is compared, so it must be this single line with the full address and nothing
  // else.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fetching settings from: " + server.origin() + "/api/settings\n");
  EXPECT_EQ(SiteSettings::instance()->currencySymbol(), "دج");
  const auto r = server.requests();
  EXPECT_FALSE(r[0].hasHeader("Authorization"));
  EXPECT_FALSE(r[0].hasHeader("ApiKey"));

  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
           {500, R"({"data":{"currency_symbol":"X"}})"}, {200, R"({"data":{"currency_symbol":null}})"},
           {200, R"({"success":true})"}}) {
    // Set before each bad answer, so that an empty symbol afterwards is a reset and not a value
    // that was never filled. A failed load must not leave the former currency on show.
    SiteSettings::instance()->setCurrencySymbol("old");
    server.answer("/api/settings", status, body);
    testing::internal::CaptureStderr();
    QCoro::waitFor(SiteSettings::loadCurrencySymbol());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SiteSettings::instance()->currencySymbol(), "") << status << body;
  }
}

// The result has three outcomes to keep apart: no value for a failed read, a value with no
// languages, and a value with some. A screen can offer a retry only if the first is not confused
// with the second.
TEST_F(CoreTest, NothingIsNotAnEmptyList) {
  // The body would read as an empty list, so it is the status alone that makes this a failure.
  server.answer("/api/languages", 500, R"({"data":[]})");
  EXPECT_FALSE(QCoro::waitFor(site().getAllLanugages()).has_value());
  server.answer("/api/languages", 200, R"({"data":[]})");
  auto empty = QCoro::waitFor(site().getAllLanugages());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->languages.empty());
  server.answer("/api/languages", 200,
                R"({"data":[{"id":1,"code":"ar","name":"Arabic","native":"العربية","rtl":1},{"id":"x","code":"en","name":"English","native":"English","rtl":0}]})");
  // The first entry is good, but the id "x" in the second one spoils the whole list: no partial
  // list is handed out.
  EXPECT_FALSE(QCoro::waitFor(site().getAllLanugages()).has_value());
  server.answer("/api/languages", 200,
                R"({"data":[{"id":"1","code":"ar","name":"Arabic","native":"العربية","rtl":"1"}]})");
  // Id and rtl come as texts here and as numbers above; both forms have to be read.
  auto one = QCoro::waitFor(site().getAllLanugages());
  ASSERT_TRUE(one && one->languages.size() == 1);
  EXPECT_EQ(one->languages[0].native.value_or(""), "العربية");
}

// Three ways to get no usable answer: nothing listening, a certificate that is not accepted, and a
// body that ends early. All must reach the caller as NetworkError, while getLanguage() takes the
// failure in and reports it through its state.
TEST_F(CoreTest, UnreachableUntrustedAndCutOffAnswersAreNetworkErrors) {
  Deployment d = Deployment::current();
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  EXPECT_EQ(failureOf(Http::get("/settings", HeaderGroup::Min)), "network");
  // The table's load ends failed with its reason, and no spinner is left up.
  EXPECT_EQ(failureOf(site().getLanguage()), "");
  // The load above threw nothing, so this state is the only place where a caller can learn that it
  // failed.
  EXPECT_TRUE(site().tableState()->failed());
  EXPECT_EQ(site().tableState()->reason(), FailureReason::Offline);
  EXPECT_FALSE(Registry::find<DashboardController>()->busy()) << "no spinner left up after a failed load";

  // The demo server's HTTPS mode uses a self-signed certificate no system trusts; its fault injection
  // cuts a body short.
  QTemporaryDir data;
  // The devserver is started twice on the same data directory, with HTTPS for the certificate and
  // then without it for the cut-off body.
  for (const bool https : {true, false}) {
    QProcess devserver;
    // Port 0 lets the system choose a free port, so runs side by side do not collide. The real
    // port is known only from what the process prints.
    QStringList args{"--port", "0", "--data-dir", data.path()};
    if (https) args << "--https";
    devserver.start(QStringLiteral(VELLORA_DEVSERVER), args);
    ASSERT_TRUE(devserver.waitForReadyRead(20000));
    // The origin is the last word of the first line printed, so everything up to the last blank is
    // dropped.
    const QString origin = QString::fromUtf8(devserver.readLine()).trimmed().section(' ', -1);
    d.serverOrigin = origin;
    Deployment::setCurrent(d);
    if (https) {
      ASSERT_TRUE(origin.startsWith("https://")) << origin.toStdString();
      EXPECT_EQ(failureOf(Http::get("/settings", HeaderGroup::Min)), "network");
      EXPECT_EQ(failureOf(SiteSettings::loadCurrencySymbol()), "network");
      QCoro::waitFor(site().getLanguage());
      // Both failures are NetworkError to a caller, but the reason is kept apart because checking
      // the connection would not help against a refused certificate.
      EXPECT_EQ(site().tableState()->reason(), FailureReason::Certificate) << "said as a certificate, not a lost connection";
    } else {
      httplib::Client admin(origin.toStdString());
      // The secret is read from the data directory handed to the devserver, so it can be opened
      // only once the process is up.
      QFile secret(data.filePath("admin-secret"));
      secret.open(QIODevice::ReadOnly);
      // Makes the settings answer stop short while its status stays 200, so only the missing part
      // of the body can reveal the failure.
      admin.Post("/__admin/faults", {{"X-Admin-Secret", secret.readAll().trimmed().toStdString()}},
                 R"({"path":"/api/settings","truncate":10,"times":-1})", "application/json");
      EXPECT_EQ(failureOf(Http::get("/settings", HeaderGroup::Min)), "network") << "a cut-off 200 body";
    }
    // Asked to end and then waited for, so the process is gone before its QProcess is destroyed
    // and the next round starts on the same directory.
    devserver.terminate();
    devserver.waitForFinished();
  }
}

// One table is loaded and then put through failures. The order matters, since each block starts
// from the table, code and state the one before it left.
TEST_F(CoreTest, TranslationTableDirectionAndFailures) {
  struct Case { std::string rtl; bool expected; };
  // The flag is read from a number or a text, and null counts as left to right.
  for (const Case& c : {Case{"1", true}, Case{"\"1\"", true}, Case{"\"0\"", false}, Case{"0", false},
                        Case{"null", false}}) {
    server.answer("/api/get-lang", 200, languageTable(c.rtl));
    QCoro::waitFor(site().getLanguage());
    EXPECT_EQ(site().rtl(), c.expected) << c.rtl;
  }
  EXPECT_EQ(site().lookup("Home"), "الرئيسية");
  // A key without a translation comes back as itself, so a missing entry shows its own text and
  // not a blank.
  EXPECT_EQ(site().lookup("Missing key"), "Missing key");
  EXPECT_EQ(site().currentCode(), "ar");
  // The last table of the loop had null for rtl, so rtl() is false at this point while the layout
  // still runs right to left: it follows the language code, ar, and not the flag.
  EXPECT_TRUE(site().layoutRtl());
  EXPECT_FALSE(Registry::find<DashboardController>()->busy());

  // A failing answer keeps the table, empties the code.
  server.answer("/api/get-lang", 500, "{}");
  QCoro::waitFor(site().getLanguage());
  // The words stay so the screens remain readable; the code is emptied, so no language counts as
  // the current one after a refusal.
  EXPECT_EQ(site().currentCode(), "");
  EXPECT_EQ(site().lookup("Home"), "الرئيسية");
  EXPECT_TRUE(site().tableState()->failed());

  // A 200 that gives no usable table keeps the one in use, ends busy, and is tried again on request.
  for (const char* body : {"", "<html>Bad gateway</html>", R"({"success":true,"data":null})",
                           R"({"success":true,"data":{"code":"en","rtl":0,"lang":[]}})",
                           R"({"success":true,"data":{"code":"en","rtl":0,"lang":{}}})", R"([1,2])"}) {
    // Every one of these has status 200, so the content has to be judged. An empty lang, written
    // as a list or as an object, is no table: taking it over would replace all the words with
    // their keys.
    server.answer("/api/get-lang", 200, body);
    QCoro::waitFor(site().getLanguage());
    EXPECT_EQ(site().lookup("Home"), "الرئيسية") << body;
    EXPECT_TRUE(site().tableState()->failed()) << body;
    EXPECT_FALSE(Registry::find<DashboardController>()->busy()) << body;
  }
  server.clear();
  // The state is still failed from the loop's last body, which is what retryIfFailed() needs in
  // order to start anything.
  server.answer("/api/get-lang", 200, languageTable("1"));
  site().retryIfFailed();
  EXPECT_TRUE(QTest::qWaitFor([&] { return site().tableState()->loaded(); }, 5000));
  EXPECT_EQ(server.requestsTo("/api/get-lang").size(), 1u);
  site().retryIfFailed();
  // Gives a wrongly started request time to arrive; counting at once would pass before it could be
  // seen.
  QTest::qWait(50);
  EXPECT_EQ(server.requestsTo("/api/get-lang").size(), 1u) << "a loaded table is not asked again";

  server.answer("/api/get-lang", 200, languageTable("0", "en"));
  QCoro::waitFor(site().getLanguage());
  EXPECT_FALSE(site().layoutRtl());
  const auto sent = server.requests();
  // The request names the language in use before the load, here ar, although the answer then
  // brings en. The trailing ampersand belongs to the text as sent.
  EXPECT_EQ(sent.back().query, "code=ar&");
}

// The screens translate again when the locale changes, so the new words have to be in place by
// then.
TEST_F(CoreTest, SetLanguageReadsTheTableAgainBeforeTheLocaleChanges) {
  server.answer("/api/get-lang", 200, languageTable("1", "ar"));
  QCoro::waitFor(site().getLanguage());
  server.clear();
  server.answer("/api/set-lang", 200, R"({"success":true})");
  server.answer("/api/get-lang", 200, languageTable("0", "en"));
  QStringList seen;
  // Each signal notes how many requests the server had seen by that moment. The single entry
  // "2:en" therefore says that the signal came once, and only after both the change and the table
  // had been asked for.
  QObject::connect(&site(), &SiteController::localeChanged, &site(), [&] {
    seen << QString::number(server.requests().size()) + ":" + site().localeCode();
  });
  QCoro::waitFor(site().setLanguage("en"));
  const auto r = server.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].path, "/api/set-lang");
  EXPECT_EQ(r[0].body, R"({"lang":"en"})");
  EXPECT_EQ(r[1].path, "/api/get-lang");
  EXPECT_EQ(seen, QStringList{"2:en"});

  server.answer("/api/set-lang", 500, "{}");
  // Cleared so the count below covers this attempt only: one request means set-lang was sent and
  // no table read followed it.
  server.clear();
  QCoro::waitFor(site().setLanguage("ar"));
  EXPECT_EQ(server.requests().size(), 1u) << "no reload after a refused change";
  EXPECT_EQ(site().currentCode(), "");
}

// The monitor is one shared object, so the test puts it offline itself and follows it through
// recovery, loss and recovery again.
TEST_F(CoreTest, ConnectivityFollowsTheServerProbe) {
  auto* monitor = ConnectivityMonitor::instance();
  // Runs the event loop for at most a hundred short rounds and returns the state reached, not
  // whether it matched. Waiting for offline is thus written EXPECT_FALSE(settle(false)).
  auto settle = [&](bool expected) {
    for (int i = 0; i < 100 && monitor->online() != expected; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
    return monitor->online();
  };
  int cameBack = 0;
  QObject::connect(monitor, &ConnectivityMonitor::cameBack, &site(), [&] { ++cameBack; });
  // Starting offline makes the probe's success a change, and cameBack is about the change.
  monitor->setOnline(false);
  monitor->probe();
  EXPECT_TRUE(settle(true)) << "any answer of the server (even 404) means connected";
  EXPECT_EQ(cameBack, 1);
  EXPECT_FALSE(monitor->probing()) << "no timer runs while the server answers";

  // A request that gets no answer starts a probe; the server gone, the app is offline and probes again
  // now and then until an answer comes.
  server.clear();
  Deployment d = Deployment::current();
  // A copy of the working settings, needed to return to the recording server after the dead
  // address.
  const Deployment reachable = d;
  d.serverOrigin = "http://127.0.0.1:1";
  Deployment::setCurrent(d);
  // The throw reaches the caller as usual; the probe it sets off runs on its own, which is why the
  // next line has to wait.
  EXPECT_TRUE(throws<NetworkError>(Http::get("/top-categories", HeaderGroup::WithoutToken)));
  EXPECT_FALSE(settle(false));
  EXPECT_TRUE(monitor->probing()) << "offline, the server is probed again later";
  EXPECT_FALSE(monitor->certificateRefused());
  Deployment::setCurrent(reachable);
  // Any answer of a request brings the app back at once.
  server.answer("/api/top-categories", 200, R"({"data":[]})");
  QCoro::waitFor(Http::get("/top-categories", HeaderGroup::WithoutToken));
  // No settling is needed here: the request's own answer has already brought the state back by the
  // time it returns.
  EXPECT_TRUE(monitor->online());
  EXPECT_FALSE(monitor->probing());
  EXPECT_EQ(cameBack, 2);

  // The back-off between probes while offline.
  std::vector<int> delays;
  // Each delay is fed back in to get the next. From 0 comes 2000, then it doubles to 16000, and
  // the following 32000 is held at 30000, where it stays.
  for (int d = 0, i = 0; i < 7; ++i) delays.push_back(d = ConnectivityMonitor::nextProbeDelay(d));
  EXPECT_EQ(delays, (std::vector<int>{2000, 4000, 8000, 16000, 30000, 30000, 30000}));
}

// A LoadState is given the function that starts its load again. begin() hands out a ticket, and
// the outcome is reported with that ticket, so late answers can be told from current ones.
TEST_F(CoreTest, FailedLoadsStartAgainWhenTheServerComesBack) {
  int started = 0;
  LoadState list([&] { ++started; });
  LoadState other([&] { ++started; });
  const int ticket = list.begin();
  EXPECT_TRUE(list.loading());
  // True means the outcome was taken, because the ticket is still the latest.
  EXPECT_TRUE(list.fail(ticket, NetworkError("reset", NetworkError::Unreachable)));
  EXPECT_EQ(list.reason(), FailureReason::Offline);
  EXPECT_EQ(list.reasonText(), "Please check your Internet Connection");
  // The second state ends well, so it must not add to the shared counter when everything failed is
  // retried.
  other.succeed(other.begin());
  // An older load's outcome never overwrites a newer one's.
  const int older = list.begin();
  const int newer = list.begin();
  // A newer load has begun since, so the older ticket is turned away and its result changes
  // nothing.
  EXPECT_FALSE(list.succeed(older));
  EXPECT_TRUE(list.fail(newer, UnreadableAnswer("not JSON")));
  EXPECT_EQ(list.reason(), FailureReason::Unreadable);
  // Reaches the states without being given any: it works on those that exist, and of the two only
  // `list` is failed.
  LoadState::retryAllFailed();
  EXPECT_EQ(started, 1) << "only the failed load starts again";
  // The errors are held as exception pointers because that is the form Failure::of takes. A body
  // cut short is a NetworkError and still counts as unreadable, since the server was reached; an
  // unknown exception falls into the same group.
  struct Case { std::exception_ptr error; FailureReason reason; };
  for (const Case& c : {Case{std::make_exception_ptr(NetworkError("x", NetworkError::Certificate)), FailureReason::Certificate},
                        Case{std::make_exception_ptr(NetworkError("x", NetworkError::CutShort)), FailureReason::Unreadable},
                        Case{std::make_exception_ptr(UnreadableAnswer("x")), FailureReason::Unreadable},
                        Case{std::make_exception_ptr(std::runtime_error("x")), FailureReason::Unreadable}})
    EXPECT_EQ(Failure::of(c.error), c.reason);
  EXPECT_EQ(Failure::pressMessage(FailureReason::Unreadable), "Something went wrong");
  // The server's own words win over the general text when it gave some.
  EXPECT_EQ(Failure::pressMessage(FailureReason::ServerError, "Coupon expired"), "Coupon expired");
  EXPECT_EQ(Failure::pressMessage(FailureReason::Certificate), "The server's certificate is not trusted");
}

// The language part has to match whole, in either letter case and with the region ignored: ar_SA
// and AR count, arx does not.
TEST(LayoutDirection, ByLocaleCode) {
  for (const char* code : {"ar", "fa", "he", "ps", "ur", "iw", "ar_SA", "AR"})
    EXPECT_TRUE(SiteController::isRtlLanguage(code)) << code;
  for (const char* code : {"en", "fr", "ji", "yi", "", "arx"}) EXPECT_FALSE(SiteController::isRtlLanguage(code)) << code;
}

// A registration is a recipe and an instance is made from it at the first lookup. Release removes
// the instance when the last screen lets go, but the recipe stays, so a later lookup makes a new
// one.
TEST(Registry, FirstRegistrationWinsAndReleaseFollowsScreens) {
  Registry::resetForTests();
  int made = 0;
  EXPECT_TRUE(Registry::lazyPut("Thing", [&] { ++made; auto* o = new QObject; o->setObjectName("first"); return o; }));
  // The return value is the only sign that the name was taken; the second recipe is dropped and
  // must not disturb the first.
  EXPECT_FALSE(Registry::lazyPut("Thing", [&] { auto* o = new QObject; o->setObjectName("second"); return o; }));
  EXPECT_EQ(made, 0) << "lazy";
  QObject* a = Registry::find("Thing");
  EXPECT_EQ(a->objectName(), "first");
  EXPECT_EQ(Registry::find("Thing"), a);
  EXPECT_EQ(made, 1);
  // An unknown name gives a null pointer and no exception, so a caller has to check it.
  EXPECT_EQ(Registry::find("Unknown"), nullptr);

  QObject screen1, screen2;
  // The screen is the holder on whose behalf the instance is kept. Two holders follow, and the
  // first release must leave the instance alive for the second.
  EXPECT_EQ(Registry::acquire("Thing", &screen1), a);
  Registry::acquire("Thing", &screen2);
  Registry::release("Thing", &screen1);
  EXPECT_TRUE(Registry::hasInstance("Thing"));
  Registry::release("Thing", &screen2);
  EXPECT_FALSE(Registry::hasInstance("Thing"));
  EXPECT_NE(Registry::find("Thing"), nullptr);
  EXPECT_EQ(made, 2) << "made again on the next lookup";

  // The third argument keeps the instance beyond its last release, which the lookup below proves
  // by getting the same pointer.
  EXPECT_TRUE(Registry::lazyPut("Forever", [] { return new QObject; }, true));
  QObject* f = Registry::acquire("Forever", &screen1);
  Registry::release("Forever", &screen1);
  EXPECT_EQ(Registry::find("Forever"), f);
  // The recipe for "Thing" refers to the local counter `made`, so it must not stay registered
  // after this test returns.
  Registry::resetForTests();
}

// The type may contain the word anywhere, as MyTextFile contains Text, but the letter case counts:
// PDF and Zip are files while pdf and zip are not.
TEST(MediaUtils, IsFileByHostType) {
  for (const char* t : {"PDF", "PDF document", "Zip", "PowerPoint", "Word", "Excel", "Text", "MyTextFile"})
    EXPECT_TRUE(MediaUtils::isFile(t)) << t;
  for (const char* t : {"pdf", "Youtube", "Vimeo", "", "zip", "video"}) EXPECT_FALSE(MediaUtils::isFile(t)) << t;
}

TEST(LocalStore, ThemeSurvivesARestartOfTheStore) {
  QTemporaryDir dir;
  // Opening the store again on the same directory stands for a restart. The secrets stay in
  // memory, so the test touches no credential store.
  QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
  ThemeService theme;
  EXPECT_FALSE(theme.dark()) << "absent means light";
  theme.switchTheme();
  EXPECT_TRUE(theme.dark());
  EXPECT_TRUE(LocalStore::instance().value("isDarkMode").toBool());
  QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
  EXPECT_TRUE(ThemeService().dark());
  ThemeService().switchTheme();
  QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
  // This object was made before both restarts and still reports the latest value, so it asks the
  // store and keeps no copy of its own.
  EXPECT_FALSE(theme.dark());
  EXPECT_EQ(LocalStore::instance().value("isDarkMode").toBool(), false);
  // Light is written as an explicit false after a switch. A missing key means light as well, so
  // only this check tells a stored choice from none.
  EXPECT_TRUE(LocalStore::instance().contains("isDarkMode"));
}

TEST(LocalStore, TokenWithoutACredentialStoreStaysInMemoryAndTellsOnce) {
  QTemporaryDir dir;
  QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
  int told = 0;
  QObject::connect(&LocalStore::instance(), &LocalStore::secretsNotPersisted, [&] { ++told; });
  LocalStore::instance().setToken("abcdef123");
  // A second, different token shows that the notice is given once for the session and not once per
  // write.
  LocalStore::instance().setToken("abcdef124");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(LocalStore::instance().token().value_or(""), "abcdef124");
  QFile file(dir.filePath("store.json"));
  file.open(QIODevice::ReadOnly);
  // Both tokens begin with abcdef, so one search finds either of them.
  EXPECT_FALSE(file.readAll().contains("abcdef")) << "the token never reaches the file";
}

TEST(LocalStore, ASignOutJustBeforeQuittingReachesTheCredentialStore) {
  // The real credential store (the test session's keyring): its writes end later, on the event loop. What the
  // app waits for at quit must include them, or a sign-out followed at once by closing leaves the token.
  QTemporaryDir dir;
  // Opened without a second argument, in contrast to the tests above, which asks for the session's
  // real credential store.
  QCoro::waitFor(LocalStore::open(dir.path()));
  if (!LocalStore::instance().secretsPersist()) GTEST_SKIP() << "no credential store in this session";
  LocalStore::instance().setToken("token-to-forget");
  // Written out and read back before anything is removed. Without this proof that the token had
  // been kept, its absence at the end would show nothing.
  LocalStore::finishPendingSecrets(5000);
  QCoro::waitFor(LocalStore::open(dir.path()));
  ASSERT_EQ(LocalStore::instance().token().value_or(""), "token-to-forget");

  LocalStore::instance().removeToken();
  LocalStore::instance().removePreferenceToken();
  // The count must be above zero before the wait, or the wait below would have nothing to prove.
  EXPECT_GT(LocalStore::pendingSecrets(), 0) << "the removals go out on the event loop";
  LocalStore::finishPendingSecrets(5000);
  EXPECT_EQ(LocalStore::pendingSecrets(), 0);
  QCoro::waitFor(LocalStore::open(dir.path()));
  EXPECT_FALSE(LocalStore::instance().token().has_value());
  EXPECT_FALSE(LocalStore::instance().preferenceToken().has_value());
}

// Every unusable setting has to be explained in words an operator can act on, so the cases look
// for a piece of the message and not just for a refusal.
TEST(Deployment, SettingsThatCannotReachAServerAreNamed) {
  // Each case: the file's content (none: no file), extra command-line options, and a piece of the one
  // problem expected ("" for usable settings).
  struct Case {
    // No value means that the file does not exist, which is reported differently from a file with
    // bad content.
    std::optional<QByteArray> file;
    QStringList options;
    QString problem;
  };
  const QStringList demo{"--server-origin", "http://127.0.0.1:9", "--api-key", "ABCDEFGHIJ"};
  const Case cases[] = {
      {std::nullopt, {}, "is missing"},
      {std::nullopt, demo, ""},
      {QByteArray("{\"server_origin\": \"https://lms.example.com\", "), {}, "is not valid JSON"},
      {QByteArray("[1, 2]"), {}, "one JSON object"},
      {QByteArray(R"({"server_origin": 5, "api_key": "ABCDEFGHIJ"})"), {}, "\"server_origin\" in the deployment file"},
      {QByteArray(R"({"server_origin": "https://lms.example.com", "api_key": ["x"]})"), {}, "\"api_key\""},
      {QByteArray(R"({"server_origin": "ftp://lms.example.com", "api_key": "ABCDEFGHIJ"})"), {}, "not an http(s)"},
      {QByteArray(R"({"server_origin": "lms.example.com", "api_key": "ABCDEFGHIJ"})"), {}, "not an http(s)"},
      {QByteArray(R"({"server_origin": "http://lms.example.com", "api_key": "ABCDEFGHIJ"})"), {}, "plain http"},
      {QByteArray(R"({"server_origin": "http://10.0.0.5:8000", "api_key": "ABCDEFGHIJ"})"), {}, "plain http"},
      {QByteArray(R"({"server_origin": "https://lms.example.com", "api_key": ""})"), {}, "No API key"},
      {QByteArray(R"({"server_origin": "https://lms.example.com/", "api_key": "ABCDEFGHIJ"})"), {}, ""},
      {QByteArray(R"({"server_origin": "http://localhost:8000", "api_key": "ABCDEFGHIJ"})"), {}, ""},
      {QByteArray(R"({"server_origin": "http://[::1]:8000", "api_key": "ABCDEFGHIJ"})"), {}, ""},
      {QByteArray(R"({"server_origin": "http://127.0.0.1:8000", "api_key": "ABCDEFGHIJ"})"), {}, ""},
      // The command line outranks a bad origin in the file, but not a file that does not read.
      {QByteArray(R"({"server_origin": "http://lms.example.com", "api_key": "ABCDEFGHIJ"})"), demo, ""},
      {QByteArray("not json"), demo, "is not valid JSON"},
  };
  // Values in the environment could supply what a case leaves out on purpose, so they are removed
  // before the first load.
  for (const char* name : {"VELLORA_SERVER_ORIGIN", "VELLORA_API_KEY", "VELLORA_APP_DATA_DIR"}) qunsetenv(name);
  for (const Case& c : cases) {
    QTemporaryDir dir;
    if (c.file) {
      QFile f(dir.filePath("deployment.json"));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*c.file);
    }
    // The first entry stands for the program's name, as on a real command line; the options begin
    // after it.
    const Deployment d = Deployment::load(dir.path(), QStringList{"vellora_mobile"} + c.options);
    const std::string label = c.file.value_or("(no file)").toStdString() + " " + c.options.join(' ').toStdString();
    if (c.problem.isEmpty()) {
      EXPECT_TRUE(d.usable()) << label << ": " << d.problems.join(" | ").toStdString();
      EXPECT_FALSE(d.serverOrigin.endsWith('/')) << label;
    } else {
      EXPECT_FALSE(d.usable()) << label;
      // A file can have several problems at once, so it is enough that one of them holds the
      // expected words.
      EXPECT_TRUE(std::any_of(d.problems.begin(), d.problems.end(), [&](const QString& p) { return p.contains(c.problem); }))
          << label << ": " << d.problems.join(" | ").toStdString();
    }
  }
}

TEST(LocalStore, APreferencesFileBeyondTheCapGivesTheDefaults) {
  for (const bool oversized : {false, true}) {
    QTemporaryDir dir;
    QFile file(dir.filePath("store.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is valid JSON in both rounds and differs in length alone. A megabyte of padding
    // plus the rest around it passes the cap by a few bytes, so size is the only reason to ignore
    // it.
    QByteArray content = R"({"isDarkMode": true, "padding": ")";
    content += QByteArray(oversized ? 1024 * 1024 : 1000, 'x');
    content += "\"}";
    file.write(content);
    file.close();
    QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
    EXPECT_EQ(LocalStore::instance().contains("isDarkMode"), !oversized) << content.size();
  }
}

namespace {
// `text` packed by zlib: window 15 + 16 is gzip, 15 a zlib stream, -15 bare deflate data.
QByteArray packed(const QByteArray& text, int window) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the most the output can take, so a single call with Z_FINISH must reach the
  // end of the stream; anything else would mean the buffer was too small.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))), '\0');
  // zlib reads from next_in without writing to it, so casting away the const does not endanger the
  // text.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case. The unused zeros have to go, or they would follow the
  // stream as stray data.
  out.truncate(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

// "plain", "network" (cut short), "unreadable", or what else was thrown.
std::string unpacked(const QByteArray& body, const QByteArray& packing, QByteArray* text = nullptr) {
  try {
    const QByteArray plain = Http::plainBody(HttpAnswer{200, body, packing});
    // Filled only when the unpacking succeeded; after an exception the caller's text is as it was.
    if (text) *text = plain;
    return "plain";
  } catch (const NetworkError& e) {
    // Other kinds of network error get a text that no case expects, so a wrong kind fails the
    // comparison and does not pass as a cut.
    return e.kind == NetworkError::CutShort ? "network" : "other network error";
  } catch (const UnreadableAnswer&) {
    return "unreadable";
  }
}
}  // namespace

// A large answer's body is kept as it came and unpacked where it is read: what the server packed is given
// back whole, whichever of the offered ways it used; a body cut short, packed another way, or unpacking to
// far more than it was, is not taken for an answer.
TEST_F(CoreTest, PackedAnswersUnpackWhereTheyAreRead) {
  std::string list = R"({"data":[)";
  // Two thousand nearly equal entries make a body that packs well, which the size check below
  // relies on.
  for (int i = 0; i < 2000; ++i) list += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + "}";
  list += "]}";
  server.answer("/api/list", 200, list);
  const HttpAnswer answer = QCoro::waitFor(Http::getPacked("/list", HeaderGroup::WithoutToken));
  EXPECT_EQ(server.requestsTo("/api/list").at(0).header("Accept-Encoding"), "gzip, deflate");
  EXPECT_EQ(answer.packing, "gzip") << "the body as it came";
  // Less than a quarter of the list's size proves that the body is still packed at this point and
  // was not opened on the way.
  EXPECT_LT(answer.body.size(), static_cast<qsizetype>(list.size()) / 4);
  EXPECT_EQ(Http::plainBody(answer).toStdString(), list);

  const QByteArray text = QByteArray::fromStdString(list);
  const QByteArray gzip = packed(text, 15 + 16);
  struct Case {
    const char* what;
    QByteArray body, packing;
    std::string outcome;
  };
  // The window 31 is 15 + 16, a gzip member. Two members in a row must unpack to the joined text.
  // Taking the last 8 bytes off leaves the data whole but removes gzip's checksum and length, so
  // it counts as cut short. The 16 MiB of blanks shrink to far less than a fortieth and are
  // refused for that.
  const std::vector<Case> cases = {
      {"plain", text, "", "plain"},
      {"gzip", gzip, "gzip", "plain"},
      {"x-gzip", gzip, "x-gzip", "plain"},
      {"two gzip members", packed(text.left(100), 31) + packed(text.mid(100), 31), "gzip", "plain"},
      {"deflate as a zlib stream", packed(text, 15), "deflate", "plain"},
      {"deflate as bare data", packed(text, -15), "deflate", "plain"},
      {"gzip cut short", gzip.left(gzip.size() / 2), "gzip", "network"},
      {"gzip without its end", gzip.chopped(8), "gzip", "network"},
      {"not gzip at all", text, "gzip", "network"},
      {"packed in a way not offered", gzip, "br", "unreadable"},
      {"unpacks past 40 times its size", packed(QByteArray(16 * 1024 * 1024, ' '), 31), "gzip", "unreadable"},
  };
  for (const Case& c : cases) {
    QByteArray plain;
    EXPECT_EQ(unpacked(c.body, c.packing, &plain), c.outcome) << c.what;
    if (c.outcome == "plain") EXPECT_EQ(plain, text) << c.what;
    // The list readers read an unpacked body where it lies.
    if (c.outcome == "plain" && !c.packing.isEmpty()) EXPECT_GE(Http::roomAfter(plain), vk::kReadAhead) << c.what;
  }
}

// Answers are read on the decoding thread; the callers continue on the app's thread in the order the answers
// came, whatever each one's reading took, and a reading's exception reaches its caller unchanged.
TEST(AnswerDecoder, ResultsComeBackOnTheAppThreadInArrivalOrder) {
  // Taken before anything is handed over, as the thread that every continuation is compared with.
  QThread* const appThread = QThread::currentThread();
  std::vector<std::string> order;
  std::vector<bool> readOffTheAppThread, continuedOnIt;
  auto one = [&](int number, int readingMs, bool fails) -> QCoro::Task<void> {
    try {
      // The result is kept in the coroutine's own frame, which stays alive while the reading runs
      // on the other thread.
      AnswerDecoder::Reading<int> reading;
      co_await AnswerDecoder::run(reading, [&] {
        // Noted inside the reading, so it tells where the work ran; `continuedOnIt` is noted after
        // the await and tells where the caller went on.
        readOffTheAppThread.push_back(QThread::currentThread() != appThread);
        QThread::msleep(readingMs);
        // Thrown on the decoding thread and caught below on the app's thread, where the text has
        // to arrive unchanged.
        if (fails) throw UnreadableAnswer("unreadable " + std::to_string(number));
        return number;
      });
      order.push_back(std::to_string(reading.take()));
    } catch (const UnreadableAnswer& e) {
      order.push_back(e.what());
    }
    continuedOnIt.push_back(QThread::currentThread() == appThread);
  };
  auto all = [&]() -> QCoro::Task<void> {
    // All three are begun before the first is awaited, so they wait in line together. Awaiting
    // each one before starting the next would give the right order whatever the decoder did.
    auto a = one(1, 80, false);  // the slowest reading, handed over first
    auto b = one(2, 0, true);
    auto c = one(3, 0, false);
    co_await a;
    co_await b;
    co_await c;
  };
  QCoro::waitFor(all());
  // The first reading takes 80 ms and the others none, yet its result comes first. The failed
  // second one keeps its place in the line too.
  EXPECT_EQ(order, (std::vector<std::string>{"1", "unreadable 2", "3"}));
  EXPECT_EQ(readOffTheAppThread, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(continuedOnIt, (std::vector<bool>{true, true, true}));
}

// A large record let go on the app's thread is freed on the decoding thread.
TEST(AnswerDecoder, WhatIsLetGoIsFreedOffTheAppThread) {
  // Atomic because it is written on the decoding thread while this thread polls it.
  std::atomic<QThread*> freedOn{nullptr};
  // The deleter runs on whichever thread drops the last reference, so recording the thread there
  // shows where the memory was freed.
  std::shared_ptr<const int> held(new int(1), [&](const int* p) {
    freedOn = QThread::currentThread();
    delete p;
  });
  // The pointer is moved because a copy left here would keep the record alive, and the deleter
  // would run on this thread when the test ends.
  AnswerDecoder::discard(std::move(held));
  ASSERT_TRUE(QTest::qWaitFor([&] { return freedOn.load() != nullptr; }, 5000));
  EXPECT_NE(freedOn.load(), QThread::currentThread());
}

int main(int argc, char** argv) {
  // Has to precede the application object, which chooses its platform as it is built. Creating
  // that object here also makes this the app's thread, the one the AnswerDecoder tests compare
  // with.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
