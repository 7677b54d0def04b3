// The program end to end: start, splash, shell, plug-ins, exit codes.
#include "support/Journey.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
  // A copy of the program's folder without data/app.so.
  QTemporaryDir dir;
  for (const QFileInfo& f : QDir(binDir()).entryInfoList(QDir::Files))
    ASSERT_TRUE(QFile::copy(f.filePath(), dir.filePath(f.fileName())));
  QFile::setPermissions(dir.filePath("vellora_mobile"), QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  QDir().mkpath(dir.filePath("data"));

  Client::Options options;
  options.programDir = dir.path();
  Client& app = startClient(options);
  EXPECT_EQ(app.waitForExit(), 1);
  const QByteArray errors = app.standardError();
  EXPECT_TRUE(errors.contains("Failed to create view controller.")) << errors.toStdString();
  EXPECT_TRUE(errors.contains("data/app.so")) << errors.toStdString();
}
