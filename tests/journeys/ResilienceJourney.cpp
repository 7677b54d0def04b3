// The program when the server misbehaves or is away: a translation table that is an error page, a start
// with no server, a sign-out with the server down, and the error states the student sees instead of
// empty lists.
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

#include <functional>

using namespace journey;

namespace {

// A loopback port nothing listens on (for a while).
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

// The English table in place of the server's Arabic one, for the English screenshots.
QByteArray englishTable() {
  QFile table(QStringLiteral(VELLORA_SOURCE_DIR "/devserver/seed/lang_en.json"));
  table.open(QIODevice::ReadOnly);
  const QJsonObject lang = QJsonDocument::fromJson(table.readAll()).object();
  const QJsonObject body{{"success", true}, {"message", ""}, {"data", QJsonObject{{"rtl", 0}, {"code", "en"}, {"lang", lang}}}};
  const QJsonObject fault{{"path", "/api/get-lang"}, {"times", -1},
                          {"body", QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
  return QJsonDocument(fault).toJson(QJsonDocument::Compact);
}

class ResilienceJourney : public JourneyTest {
 protected:
  Client& start(const QString& origin, const QString& home = {}, bool dark = false) {
    Client::Options options;
    options.serverOrigin = origin;
    if (!home.isEmpty()) options.homeDir = home;
    if (dark) {
      // The theme as the student left it: the preferences file of the app's data folder.
      const QString base = home.isEmpty() ? homeForDark_.path() : home;
      options.homeDir = base;
      QDir().mkpath(base + "/data/vellora");
      QFile prefs(base + "/data/vellora/store.json");
      prefs.open(QIODevice::WriteOnly);
      prefs.write(R"({"isDarkMode": true})");
    }
    Client& app = startClient(options);
    EXPECT_TRUE(app.connected()) << app.standardError().toStdString();
    return app;
  }
  QTemporaryDir homeForDark_;
};

}  // namespace

TEST_F(ResilienceJourney, ATranslationTableThatIsAnErrorPageStillGivesTheShell) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  server->admin("POST", "/__admin/faults",
                R"({"path":"/api/get-lang","times":-1,"status":200,"body":"<html><body>Bad gateway</body></html>"})");
  Client& app = start(server->origin());
  ASSERT_TRUE(app.waitFor("shellTabBar", 15000)) << "the window is never only a spinner";
  EXPECT_FALSE(shown(app, "shellSpinner"));
  // The key phrases stand in for the table; the lists still load.
  EXPECT_TRUE(app.waitFor("featuredCard0", 10000));
  EXPECT_TRUE(app.waitForText("Featured Courses"));
  // A tab change tries the table again.
  const int before = server->requestedPaths().count("/api/get-lang");
  ASSERT_TRUE(press(app, "tabCart"));
  EXPECT_TRUE(waitUntil([&] { return server->requestedPaths().count("/api/get-lang") > before; }));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(ResilienceJourney, StartedWithoutTheServerItLoadsEverythingOnceTheServerAnswers) {
  const int port = freePort();
  const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
  Client& app = start(origin);
  ASSERT_TRUE(app.waitFor("offlinePanel", 20000)) << "the offline panel, over the whole window";
  EXPECT_TRUE(app.waitForText("Please check your Internet Connection"));
  app.screenshot(artifactsDir() + "/resilience-offline.png");

  server = std::make_unique<Devserver>(QStringList{"--port", QString::number(port)});
  ASSERT_TRUE(server->running()) << "the demo server took the port";
  ASSERT_TRUE(app.waitFor("offlinePanel", 40000, /*shown=*/false)) << "back online once the server answers";
  // The table, the lists, the direction: as if the server had been there from the start.
  EXPECT_TRUE(app.waitFor("featuredCard0", 15000));
  EXPECT_TRUE(app.waitForText("دورات مميزة", 15000));
  EXPECT_TRUE(waitUntil([&] { return app.property("myApp", "rightToLeft").toBool(); })) << "Arabic, right to left";
  EXPECT_TRUE(app.waitFor("categoryTile0"));
  app.screenshot(artifactsDir() + "/resilience-back-online.png");
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(ResilienceJourney, SigningOutWithTheServerDownSignsOutAndForgetsTheToken) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  QTemporaryDir home;
  {
    Client& app = start(server->origin(), home.path());
    ASSERT_TRUE(app.waitFor("shellTabBar", 15000));
    ASSERT_TRUE(press(app, "tabCart"));
    ASSERT_TRUE(app.waitFor("signInEmailInput"));
    ASSERT_TRUE(app.type("signInEmailInput", "student@vellora.test"));
    ASSERT_TRUE(app.type("signInPasswordInput", "student123"));
    ASSERT_TRUE(app.key("Return"));
    ASSERT_TRUE(app.waitFor("cartLoader", 15000));
    EXPECT_EQ(app.property("signInPasswordInput", "text").toString(), "") << "no password left in the form";

    server.reset();  // the server goes away
    ASSERT_TRUE(press(app, "tabAccount"));
    ASSERT_TRUE(app.waitFor("drawerSignOut"));
    ASSERT_TRUE(press(app, "drawerSignOut"));
    EXPECT_TRUE(waitUntil([&] { return !shown(app, "drawerSignOut"); })) << "signed out here all the same";
    EXPECT_TRUE(app.waitForText("تم تسجيل خروجك على هذا الجهاز؛ تعذّر إبلاغ الخادم."))
        << "the message says the server was not told";
    EXPECT_EQ(app.closeAndWait(), 0);
  }
  // The same machine again: nothing in the credential store signs it in.
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  Client& again = start(server->origin(), home.path());
  ASSERT_TRUE(again.waitFor("shellTabBar", 15000));
  ASSERT_TRUE(press(again, "tabCart"));
  EXPECT_TRUE(again.waitFor("signInPage", 10000));
  EXPECT_FALSE(shown(again, "cartLoader"));
  EXPECT_EQ(again.closeAndWait(), 0);
}

// The error states in Arabic and English, light and dark: a home list that failed, a course that did
// not load, a cart that did not load. Screenshots for the eye; the states themselves are asserted.
TEST_F(ResilienceJourney, ErrorStatesSayWhyAndOfferRetry) {
  for (const bool english : {false, true}) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE((english ? "en" : "ar") + std::string(dark ? " dark" : " light"));
      const QString tag = QStringLiteral("%1-%2").arg(english ? "en" : "ar", dark ? "dark" : "light");
      server = std::make_unique<Devserver>();
      ASSERT_TRUE(server->running());
      if (english) server->admin("POST", "/__admin/faults", englishTable());
      server->admin("POST", "/__admin/faults",
                    R"({"path":"/api/get-popular-courses","times":1,"status":500,"body":"<html>Server Error</html>"})");
      server->admin("POST", "/__admin/faults", R"({"path":"/api/top-categories","times":1,"drop":true})");
      QTemporaryDir home;
      Client& app = start(server->origin(), home.path(), dark);
      ASSERT_TRUE(app.waitFor("featuredError", 15000));
      EXPECT_TRUE(app.waitFor("categoriesError"));
      EXPECT_FALSE(shown(app, "noFeatured")) << "a failure is never the empty-list text";
      QThread::msleep(400);  // the tab's fade
      app.screenshot(artifactsDir() + "/error-home-" + tag + ".png");
      EXPECT_TRUE(app.waitFor("featuredErrorRetry"));
      // Retry loads the list; F5 the whole screen.
      ASSERT_TRUE(press(app, "featuredErrorRetry"));
      EXPECT_TRUE(app.waitFor("featuredCard0", 10000));
      EXPECT_TRUE(shown(app, "categoriesError"));
      ASSERT_TRUE(app.key("F5"));
      EXPECT_TRUE(app.waitFor("categoryTile0", 10000));

      // A course that does not load: why, Retry, no button.
      for (int id = 1; id <= 60; ++id)
        server->admin("POST", "/__admin/faults",
                      QStringLiteral(R"({"path":"/api/get-course-details/%1","times":1,"truncate":10})").arg(id).toUtf8());
      ASSERT_TRUE(app.click("featuredCard1"));
      ASSERT_TRUE(app.waitFor("detailsFailed", 15000));
      EXPECT_FALSE(shown(app, "enrollCourseButton"));
      QThread::msleep(600);  // the page's slide
      app.screenshot(artifactsDir() + "/error-details-" + tag + ".png");
      app.key("Escape");
      EXPECT_EQ(app.closeAndWait(), 0);
      client.reset();
      server.reset();
    }
  }
}
