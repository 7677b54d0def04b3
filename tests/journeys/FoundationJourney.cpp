// The program end to end: start, splash, shell, plug-ins, exit codes.
#include "support/Journey.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using namespace journey;

TEST_F(JourneyTest, SplashGivesWayToTheShellAndClosingExitsZero) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  Client& app = startClient();
  ASSERT_TRUE(app.connected()) << app.standardError().toStdString();

  ASSERT_TRUE(app.waitFor("splashScreen", 2500));
  EXPECT_TRUE(app.waitFor("splashSpinner", 100));
  EXPECT_FALSE(app.command({{"cmd", "find"}, {"name", "mainNavigationPage"}}).value("visible").toBool());
  EXPECT_TRUE(app.command({{"cmd", "ping"}}).value("visible").toBool()) << "window shown after the first frame";
  // The picture is decoded off the UI thread; the picture of the splash is taken once it is drawn.
  for (int i = 0; i < 50 && app.property("splashImage", "progress").toDouble() < 1.0; ++i) QThread::msleep(40);
  EXPECT_EQ(app.property("splashImage", "progress").toDouble(), 1.0) << "splash picture decoded";
  app.command({{"cmd", "frame"}});
  app.screenshot(artifactsDir() + "/splash.png");

  ASSERT_TRUE(app.waitFor("mainNavigationPage", 6000));
  EXPECT_TRUE(app.waitFor("splashScreen", 1000, /*shown=*/false));
  app.screenshot(artifactsDir() + "/shell.png");

  const QJsonArray plugins = app.command({{"cmd", "plugins"}}).value("plugins").toArray();
  const QStringList expected = {"NotificationsPlugin", "CloudCorePlugin", "WebViewPlugin", "SecureStoragePlugin",
                                "MediaKitLibsPlugin", "MediaKitVideoPlugin", "OpenFilePlugin", "PermissionsPlugin",
                                "ScreenBrightnessPlugin", "ScreenInfoPlugin", "SharePlugin", "UrlLauncherPlugin",
                                "VideoPlayerPlugin", "WindowManagerPlugin"};
  QStringList names;
  for (const auto& p : plugins) names << p.toString();
  EXPECT_EQ(names, expected);

  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(JourneyTest, MissingAppLibraryExitsOneWithTheMessage) {
  // A copy of the program's folder without data/app.so (its assets folder there, empty).
  QTemporaryDir dir;
  for (const QFileInfo& f : QDir(binDir()).entryInfoList(QDir::Files))
    ASSERT_TRUE(QFile::copy(f.filePath(), dir.filePath(f.fileName())));
  QFile::setPermissions(dir.filePath("vellora_mobile"), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  QDir().mkpath(dir.filePath("data/assets"));

  Client::Options options;
  options.programDir = dir.path();
  Client& app = startClient(options);
  EXPECT_EQ(app.waitForExit(), 1);
  const QByteArray errors = app.standardError();
  EXPECT_TRUE(errors.contains("Failed to create view controller.")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("data/app.so")) << errors.toStdString();
}

// The interface follows the server's language: Arabic lays out right to left, English left to right.
TEST_F(JourneyTest, LayoutDirectionFollowsTheServerLanguage) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  {
    Client& app = startClient();
    ASSERT_TRUE(app.waitFor("mainNavigationPage", 8000));
    bool rtl = false;
    for (int i = 0; i < 50 && !(rtl = app.property("myApp", "rightToLeft").toBool()); ++i) QThread::msleep(100);
    EXPECT_TRUE(rtl);
    app.screenshot(artifactsDir() + "/shell-ar.png");
    EXPECT_EQ(app.closeAndWait(), 0);
  }
  server->admin("POST", "/__admin/faults",
                R"({"path":"/api/get-lang","times":-1,"body":"{\"success\":true,\"message\":\"\",\"data\":{\"rtl\":0,\"code\":\"en\",\"lang\":{\"Home\":\"Home\"}}}"})");
  Client& app = startClient();
  ASSERT_TRUE(app.waitFor("mainNavigationPage", 8000));
  QThread::msleep(1500);
  EXPECT_FALSE(app.property("myApp", "rightToLeft").toBool());
  app.screenshot(artifactsDir() + "/shell-en.png");
  EXPECT_EQ(app.closeAndWait(), 0);
}

// The session token the program used never reaches its standard error or any file it wrote.
TEST_F(JourneyTest, TheTokenNeverAppearsInTheLogOrInFiles) {
  server = std::make_unique<Devserver>();
  ASSERT_TRUE(server->running());
  QTemporaryDir home;
  Client::Options options;
  options.homeDir = home.path();
  Client& app = startClient(options);
  ASSERT_TRUE(app.waitFor("shellTabBar", 15000));
  // Sign in from the keyboard (focus, Space; Enter submits).
  ASSERT_TRUE(app.type("tabCart", QString()) && app.key("Space"));
  ASSERT_TRUE(app.waitFor("signInEmailInput"));
  ASSERT_TRUE(app.type("signInEmailInput", "student@vellora.test"));
  ASSERT_TRUE(app.type("signInPasswordInput", "student123"));
  ASSERT_TRUE(app.key("Return"));

  // The token as the server saw it on a later request: its log keeps only the token's fingerprint (the
  // first 16 hex digits of its SHA-256), never the token itself.
  QString fingerprint;
  for (int i = 0; i < 100 && fingerprint.isEmpty(); ++i) {
    const QJsonArray requests = QJsonDocument::fromJson(server->admin("GET", "/__admin/requests")).array();
    for (const auto& r : requests) {
      const QJsonObject headers = r.toObject().value("headers").toObject();
      const QString auth = headers.value("Authorization").toString();
      if (auth.startsWith("Bearer sha256:")) fingerprint = auth.mid(14);
    }
    if (fingerprint.isEmpty()) QThread::msleep(100);
  }
  ASSERT_EQ(fingerprint.size(), 16) << "the program never sent a token";
  EXPECT_EQ(app.closeAndWait(), 0);

  // Any text of the token's form (64 hex digits) whose fingerprint is the one sent would be the token.
  const QRegularExpression tokenForm(QStringLiteral("[0-9a-f]{64}"));
  auto holdsToken = [&](const QByteArray& content) {
    auto it = tokenForm.globalMatch(QString::fromLatin1(content));
    while (it.hasNext()) {
      const QByteArray candidate = it.next().captured().toLatin1();
      if (QCryptographicHash::hash(candidate, QCryptographicHash::Sha256).toHex().left(16) == fingerprint.toLatin1())
        return true;
    }
    return false;
  };
  EXPECT_FALSE(holdsToken(app.standardError())) << "the token is on standard error";
  QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly))
      EXPECT_FALSE(holdsToken(file.readAll())) << "the token is in " << file.fileName().toStdString();
  }
}
