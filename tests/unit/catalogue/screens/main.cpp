// The catalogue screens' host: the app's QML module over a real demo server, signed in as the demo student.
// VELLORA_TEST_LANG=en serves the English table; VELLORA_TEST_DARK=1 starts dark; VELLORA_SCREENSHOT_DIR
// collects pictures. `serverFaults.lay(json)` lays a fault on the demo server (its admin call), as the
// controller tests do.
#include "AppConfig.h"
#include "DashboardBinding.h"
#include "Http.h"
#include "LocalStore.h"
#include "Registry.h"
#include "SiteController.h"
#include "SiteSettings.h"
#include "utils/Assets.h"
#include "utils/SplashPicture.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include "ServerTranslator.h"
#include <QtQuickTest>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>

// Qt generates this function for the QML module. Calling it by name in applicationAvailable()
// registers the types before an engine exists, and the reference keeps a linker from dropping the
// registration code of a statically linked module.
extern void qml_register_types_Vellora();

// The demo server's faults, for a screen that shows what a failure looks like.
class ServerFaults : public QObject {
  Q_OBJECT
 public:
  ServerFaults(QString origin, QString secretFile) : origin_(std::move(origin)), secretFile_(std::move(secretFile)) {}
  // Callable from QML, and blocking: the client waits for the server's answer, so once this
  // returns true the fault is in place and the screen can send its request. A failed connection
  // gives no result and so returns false, as does any status but 200.
  Q_INVOKABLE bool lay(const QString& fault) const {
    QFile secret(secretFile_);
    secret.open(QIODevice::ReadOnly);
    httplib::Client admin(origin_.toStdString());
    // Trimmed because a line break at the end of the file must not get into a header value.
    auto r = admin.Post("/__admin/faults", {{"X-Admin-Secret", secret.readAll().trimmed().toStdString()}},
                        fault.toStdString(), "application/json");
    return r && r->status == 200;
  }

 private:
  QString origin_, secretFile_;
};

// Qt Quick Test finds these slots by name: applicationAvailable() once before any engine,
// qmlEngineAvailable() for each QML test file's engine, cleanupTestCase() at the end. The server,
// store and session are therefore made once, while whatever belongs to an engine is set up again
// for each.
class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() {
    Assets::setRoot(QStringLiteral(VELLORA_ASSETS_DIR));
    Assets::loadFonts();
    qml_register_types_Vellora();
    MyHttpoverrides::install();
    // Must come before the first request, as it sets the Deployment that holds the server's
    // origin. The store is opened next, because the login below puts its token there.
    startServer();
    QCoro::waitFor(LocalStore::open(data_.filePath("store"), makeMemorySecretStore()));
    const nlohmann::json login = {{"email", "student@vellora.test"}, {"password", "student123"}};
    const HttpAnswer answer =
        QCoro::waitFor(Http::postJson("/login", QByteArray::fromStdString(login.dump()), HeaderGroup::WithoutToken));
    // Parsed without exceptions: a body that is not JSON comes back as discarded. Together with
    // the contains checks, a failed login leaves the host signed out instead of ending it here.
    const auto body = nlohmann::json::parse(answer.body.begin(), answer.body.end(), nullptr, false);
    if (!body.is_discarded() && body.contains("data") && body["data"].contains("access_token"))
      LocalStore::instance().setToken(QString::fromStdString(body["data"]["access_token"].get<std::string>()));
    DashboardBinding::dependencies();
    QCoro::waitFor(SiteSettings::loadCurrencySymbol());
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
    SplashPicture::install(engine, Assets::root() + QStringLiteral("/images/Splash.png"), data_.filePath("splash.picture"));
    // Pictures come over the network as in the app, with a picture cache of this run's own.
    MyHttpoverrides::installForScreens(engine, data_.filePath("pictures"));
    Registry::find<SiteController>();
    ServerTranslator::install(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                              qEnvironmentVariable("VELLORA_SCREENSHOT_DIR"));
    engine->rootContext()->setContextProperty(QStringLiteral("wantDark"), qgetenv("VELLORA_TEST_DARK") == "1");
    engine->rootContext()->setContextProperty(QStringLiteral("testLang"), qEnvironmentVariable("VELLORA_TEST_LANG", "ar"));
    // The server's data directory is the "server" folder in this run's temporary directory, and
    // its admin secret is read from there. The engine does not own a context property, so faults_
    // has to keep the object alive.
    faults_ = std::make_unique<ServerFaults>(Deployment::current().serverOrigin, data_.filePath("server/admin-secret"));
    engine->rootContext()->setContextProperty(QStringLiteral("serverFaults"), faults_.get());
  }
  void cleanupTestCase() {
    // Asks the server to stop and gives it up to 5 seconds, so it is gone before its data
    // directory is removed.
    server_.terminate();
    server_.waitForFinished(5000);
  }

 private:
  void startServer() {
    // Port 0 lets the system choose a free port, so parallel runs don't collide. The real port is
    // then known only from what the server prints.
    QStringList args{"--port", "0", "--data-dir", data_.filePath("server")};
    const QByteArray seed = qgetenv("VELLORA_TEST_SEED_COURSES");
    if (!seed.isEmpty()) args << "--seed-courses" << QString::fromLatin1(seed);
    server_.start(QStringLiteral(VELLORA_DEVSERVER), args);
    server_.waitForStarted();
    QString origin;
    while (origin.isEmpty() && server_.waitForReadyRead(10000)) {
      const QString line = QString::fromUtf8(server_.readLine()).trimmed();
      const int at = line.indexOf("http://");
      if (at >= 0) origin = line.mid(at);
    }
    Deployment d;
    d.serverOrigin = origin;
    d.apiKey = QStringLiteral("VELLORADEV");
    // Video lessons: a stand-in resolver naming the demo server's stand-in video host.
    if (const QString resolver = qEnvironmentVariable("VELLORA_VIDEO_RESOLVER"); !resolver.isEmpty()) {
      d.videoResolver = resolver;
      qputenv("VELLORA_FAKE_MEDIA_ORIGIN", (origin + "/video-host").toUtf8());
    }
    Deployment::setCurrent(d);
    if (qEnvironmentVariable("VELLORA_TEST_LANG") == QLatin1String("en")) {
      QFile table(QStringLiteral(VELLORA_SOURCE_DIR "/devserver/seed/lang_en.json"));
      table.open(QIODevice::ReadOnly);
      const nlohmann::json lang = nlohmann::json::parse(table.readAll().toStdString());
      const nlohmann::json body = {{"success", true}, {"message", ""},
                                   {"data", {{"rtl", 0}, {"code", "en"}, {"lang", lang}}}};
      // Uses the fault mechanism to replace the language answer. With times at -1, where the
      // controller tests use 1, it stands for the whole run and not for one request. It is laid
      // here with a client of its own because faults_ is not made until an engine exists, by which
      // time SiteController is looked up.
      const nlohmann::json fault = {{"path", "/api/get-lang"}, {"times", -1}, {"body", body.dump()}};
      httplib::Client admin(origin.toStdString());
      QFile secret(data_.filePath("server/admin-secret"));
      secret.open(QIODevice::ReadOnly);
      admin.Post("/__admin/faults", {{"X-Admin-Secret", secret.readAll().trimmed().toStdString()}}, fault.dump(),
                 "application/json");
    }
  }
  // Declared first and so destroyed last: the server process and the faults object, which both use
  // paths inside it, go before the directory is deleted.
  QTemporaryDir data_;
  QProcess server_;
  std::unique_ptr<ServerFaults> faults_;
};

// Supplies main() and creates the Setup whose slots are called; the first argument names the test
// run.
QUICK_TEST_MAIN_WITH_SETUP(catalogue_screens, Setup)

#include "main.moc"
