// The PDF viewer's document over the demo server: the whole file lands in a temporary file that the
// renderer reads; every failure (not found, an HTML page, a body cut short, a reset, no server) ends
// failed with its reason and leaves no file behind; "Retry" fetches again; closing removes the file.
#include "AppConfig.h"
#include "ConnectivityMonitor.h"
#include "Http.h"
#include "LoadState.h"
#include "CustomSnackBar.h"
#include "DemoServer.h"
#include "PdfViewController.h"
#include "PlatformFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using nlohmann::json;

namespace {

const char* kDocument = "/uploads/lessons/lesson-notes.pdf";

DemoServer* g_server = nullptr;

// A function and not a constant, because the origin exists only once the suite's server is
// running. As a default argument it is evaluated at each call.
QString documentAddress() { return QString::fromStdString(g_server->origin + kDocument); }

// One server answers the whole suite. Faults set by a test stay on it, so TearDown clears them to
// keep the next test's answers normal.
class PdfView : public testing::Test {
 protected:
  static void SetUpTestSuite() { g_server = new DemoServer; }
  static void TearDownTestSuite() {
    delete g_server;
    g_server = nullptr;
  }
  void TearDown() override { g_server->clearFaults(); }

  // Starts the fetch; the temporary file it writes to.
  static QString start(PdfViewController& viewer, const QString& address = documentAddress()) {
    viewer.setAddress(address);
    viewer.start();
    return viewer.temporaryPath();
  }
  // Settled means loaded or failed, so callers must still check which. False means that the viewer
  // was still loading after 20 seconds.
  static bool settled(PdfViewController& viewer) {
    return QTest::qWaitFor([&] { return !viewer.load()->loading(); }, 20000);
  }
};

TEST_F(PdfView, TheWholeDocumentIsShownFromATemporaryFileRemovedAtClose) {
  PdfViewController viewer;
  // The spy is connected before the fetch begins so that no progress signal is missed.
  QSignalSpy progress(&viewer, &PdfViewController::progressChanged);
  const QString path = start(viewer);
  ASSERT_FALSE(path.isEmpty());
  // The reply can only be handled once the event loop runs, so the viewer is still loading here.
  EXPECT_TRUE(viewer.load()->loading());
  ASSERT_TRUE(settled(viewer));
  ASSERT_TRUE(viewer.load()->loaded()) << viewer.load()->reasonText().toStdString();
  EXPECT_EQ(viewer.document(), QUrl::fromLocalFile(path));
  EXPECT_DOUBLE_EQ(viewer.progress(), 1.0);
  EXPECT_GE(progress.count(), 1);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string served = g_server->body(kDocument);
  // Checking the mark on the served bytes first makes sure that the comparison below is against a
  // real PDF and not an error page.
  EXPECT_TRUE(served.rfind("%PDF-", 0) == 0);
  EXPECT_EQ(file.readAll().toStdString(), served);
  file.close();

  viewer.close();
  // close() both deletes the file and empties the document address, so a renderer is not left
  // pointing at a missing file.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(viewer.document().isEmpty());
}

TEST_F(PdfView, EveryFailureEndsFailedWithItsReasonAndNoFile) {
  struct Case {
    const char* what;
    json fault;
    FailureReason reason;
  };
  // The HTML page comes without an error status, so only its content gives it away and the reason
  // is Unreadable. The truncated body opens like a PDF but falls short of its length, which counts
  // as a lost connection.
  const Case cases[] = {
      {"not found", {{"status", 404}, {"body", R"({"message":"Not Found"})"}}, FailureReason::ServerError},
      {"an HTML page", {{"body", "<!doctype html><html><body>Sign in</body></html>"}}, FailureReason::Unreadable},
      {"a body cut short", {{"truncate", 200}}, FailureReason::Offline},
      // The network layer asks again once for a GET on a reset connection: every answer is reset.
      {"a reset connection", {{"drop", true}, {"times", -1}}, FailureReason::Offline},
  };
  for (const Case& c : cases) {
    json fault = c.fault;
    // The path is added here so that the table holds only what differs between the rows.
    fault["path"] = kDocument;
    g_server->fault(fault);
    PdfViewController viewer;
    const QString path = start(viewer);
    ASSERT_TRUE(settled(viewer)) << c.what;
    EXPECT_TRUE(viewer.load()->failed()) << c.what;
    EXPECT_EQ(viewer.load()->reason(), c.reason) << c.what;
    EXPECT_TRUE(viewer.document().isEmpty()) << c.what;
    EXPECT_FALSE(QFile::exists(path)) << c.what;
  }
}

TEST_F(PdfView, NoServerAndNoWebAddressFail) {
  // Listening and closing at once yields a local port that was just free, so a connection to it is
  // refused instead of timing out.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString nobody = QStringLiteral("http://127.0.0.1:%1/doc.pdf").arg(closed.serverPort());
  closed.close();
  // The last two addresses are no web addresses: a local file must not be read through the viewer,
  // and an empty address must fail instead of loading forever.
  for (const QString& address : {nobody, QStringLiteral("file:///etc/hostname"), QString()}) {
    PdfViewController viewer;
    start(viewer, address);
    ASSERT_TRUE(settled(viewer)) << address.toStdString();
    EXPECT_TRUE(viewer.load()->failed()) << address.toStdString();
    EXPECT_TRUE(viewer.document().isEmpty());
  }
}

TEST_F(PdfView, RetryFetchesAgainAfterAFailure) {
  // The fault is used up after one answer, so the first fetch gets the 500 and the retry gets the
  // real document.
  g_server->fault({{"path", kDocument}, {"status", 500}, {"times", 1}});
  PdfViewController viewer;
  start(viewer);
  ASSERT_TRUE(settled(viewer));
  ASSERT_TRUE(viewer.load()->failed());
  viewer.load()->retry();
  ASSERT_TRUE(settled(viewer));
  EXPECT_TRUE(viewer.load()->loaded()) << viewer.load()->reasonText().toStdString();
  EXPECT_TRUE(QFile::exists(viewer.document().toLocalFile()));
}

TEST_F(PdfView, ClosingDuringTheFetchOrAfterTheRendererRefusedLeavesNoFile) {
  // Closed while the server is still answering: the file goes, and the late answer changes nothing.
  g_server->fault({{"path", kDocument}, {"delay_ms", 600}});
  QString path;
  {
    // The viewer is destroyed without a call to close(), so this checks that destruction alone
    // removes the file.
    auto viewer = std::make_unique<PdfViewController>();
    path = start(*viewer);
    ASSERT_TRUE(QFile::exists(path));
    // Gives the request time to leave, while the answer is still held back for 600 ms.
    QTest::qWait(100);
  }
  EXPECT_FALSE(QFile::exists(path));

  // A document the renderer could not read: failed, unreadable, and the file removed.
  PdfViewController viewer;
  start(viewer);
  ASSERT_TRUE(settled(viewer));
  ASSERT_TRUE(viewer.load()->loaded());
  // The path is taken before documentFailed(), because afterwards the viewer need not name the
  // file any more.
  const QString shown = viewer.document().toLocalFile();
  viewer.documentFailed();
  EXPECT_TRUE(viewer.load()->failed());
  EXPECT_EQ(viewer.load()->reason(), FailureReason::Unreadable);
  EXPECT_FALSE(QFile::exists(shown));
}

TEST_F(PdfView, ZoomStepsAndTheirEnds) {
  PdfViewController viewer;
  QSignalSpy changed(&viewer, &PdfViewController::zoomChanged);
  viewer.zoomBy(1);
  EXPECT_DOUBLE_EQ(viewer.zoom(), 1.25);
  // Twenty steps are more than the way down from 1.25 needs, so the surplus ones must stay at 0.5.
  for (int i = 0; i < 20; ++i) viewer.zoomBy(-1);
  EXPECT_DOUBLE_EQ(viewer.zoom(), 0.5);
  const int atEnd = changed.count();
  viewer.zoomBy(-1);
  EXPECT_EQ(changed.count(), atEnd) << "no change at the smallest step";
  viewer.resetZoom();
  EXPECT_DOUBLE_EQ(viewer.zoom(), 1.0);
}

// Saving a copy: into the system's downloads folder (the test's own home), under the title's safe name,
// numbered beside an older copy that stays, then opened; every failure leaves nothing and says why.
struct Recorder final : PlatformFiles {
  bool granted = true;
  QStringList opened;
  QCoro::Task<bool> storageGranted() override { co_return granted; }
  QCoro::Task<OpenResult> openFile(QString path) override {
    opened << path;
    co_return OpenResult{Opened::Done, {}};
  }
  QCoro::Task<bool> canLaunch(QString) override { co_return false; }
  QCoro::Task<bool> launch(QString) override { co_return false; }
};

class PdfSave : public PdfView {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // The downloads folder is looked up from the home directory, so pointing HOME at a temporary
    // folder keeps the real one untouched. The config folder moves too, since a user's own
    // settings there could name another downloads folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    auto recorder = std::make_unique<Recorder>();
    // The raw pointer is taken before ownership moves to PlatformFiles. It is valid only until
    // TearDown replaces the recorder.
    platform = recorder.get();
    PlatformFiles::replace(std::move(recorder));
    // The snack bar is one shared instance, so a message from an earlier test is cleared before
    // this one reads it.
    CustomSnackBar::instance()->dismiss();
  }
  void TearDown() override {
    PlatformFiles::replace(nullptr);
    // This override hides the base version, which has to be called by hand so that the server's
    // faults are still cleared.
    PdfView::TearDown();
  }
  QString downloads() const { return home.filePath("Downloads"); }
  QStringList saved() const {
    // Hidden files are listed too, so a leftover partial file under a dotted name would show. A
    // missing folder gives an empty list.
    return QDir(downloads()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  std::optional<QString> save(const QString& title, const QString& address = documentAddress()) {
    // saveCopy is static and needs no viewer. waitFor runs an event loop until the coroutine ends,
    // then returns the saved path, or nullopt when the save failed.
    return QCoro::waitFor(PdfViewController::saveCopy(address, title));
  }
  static QString message() { return CustomSnackBar::instance()->message(); }

  QTemporaryDir home;
  Recorder* platform = nullptr;
};

TEST_F(PdfSave, ACopyTakesTheTitlesNameBesideAnOlderOneAndIsOpened) {
  testing::internal::CaptureStderr();
  const auto first = save(QStringLiteral("Lesson 1"));
  // The capture ends before the first assertion, since an early return would leave stderr
  // redirected.
  const std::string log = testing::internal::GetCapturedStderr();
  const QString expected = QDir(downloads()).filePath("Lesson 1.pdf");
  ASSERT_EQ(first, expected) << message().toStdString();
  EXPECT_EQ(message(), "Download complete: " + expected);
  EXPECT_EQ(platform->opened, QStringList{expected});
  EXPECT_NE(log.find("Download progress: 100%"), std::string::npos) << log;
  QFile file(expected);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), g_server->body(kDocument));
  file.close();

  // The older copy stays as it is; the new one is numbered. A title with separators stays in the folder.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("older");
  file.close();
  EXPECT_EQ(save(QStringLiteral("Lesson 1")), QDir(downloads()).filePath("Lesson 1 (1).pdf"));
  EXPECT_EQ(save(QStringLiteral("Unit 2/../Lesson 3")), QDir(downloads()).filePath("Unit 2_.._Lesson 3.pdf"));
  // The listing is sorted by name, and a space sorts before a dot, so the numbered copy comes
  // first.
  EXPECT_EQ(saved(), (QStringList{"Lesson 1 (1).pdf", "Lesson 1.pdf", "Unit 2_.._Lesson 3.pdf"}));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "older");
}

TEST_F(PdfSave, AFailedSaveLeavesNothingAndSaysWhy) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString nobody = QStringLiteral("http://127.0.0.1:%1/doc.pdf").arg(closed.serverPort());
  closed.close();
  struct Case {
    const char* what;
    json fault;
    QString address;
  };
  const Case cases[] = {
      {"not found", {{"status", 404}}, documentAddress()},
      {"an HTML page", {{"body", "<!doctype html><html><body>Sign in</body></html>"}}, documentAddress()},
      {"a body cut short", {{"truncate", 200}}, documentAddress()},
      {"no server", {}, nobody},
      {"not a web address", {}, QStringLiteral("file:///etc/hostname")},
  };
  for (const Case& c : cases) {
    // Rows with an empty fault leave the server alone, because their address never reaches it.
    if (!c.fault.empty()) {
      json fault = c.fault;
      fault["path"] = kDocument;
      g_server->fault(fault);
    }
    EXPECT_EQ(save(QStringLiteral("Lesson 1"), c.address), std::nullopt) << c.what;
    EXPECT_TRUE(message().startsWith("Failed to download: ")) << c.what << ": " << message().toStdString();
    // The message must be longer than its prefix, so a failure without a stated reason does not
    // pass.
    EXPECT_GT(message().size(), QString("Failed to download: ").size()) << c.what;
    EXPECT_EQ(saved(), QStringList()) << c.what;
    EXPECT_TRUE(platform->opened.isEmpty()) << c.what;
    // Several rows use the same document, so a fault left in place could answer for the next row.
    g_server->clearFaults();
  }
}

TEST_F(PdfSave, ARefusedPermissionOrNoDownloadsFolderSavesNothing) {
  platform->granted = false;
  EXPECT_EQ(save(QStringLiteral("Lesson 1")), std::nullopt);
  EXPECT_EQ(message(), "Permission denied");
  // Permission is asked before the folder is made, so a refusal leaves the home directory without
  // one.
  EXPECT_FALSE(QFileInfo::exists(downloads()));

  platform->granted = true;
  QFile blocker(downloads());  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(save(QStringLiteral("Lesson 1")), std::nullopt);
  EXPECT_EQ(message(), "Unable to access download directory");
  EXPECT_TRUE(platform->opened.isEmpty());
}

TEST_F(PdfSave, OnePressSavesOnceAndTheBusyFlagEnds) {
  // The delay keeps the first save running while the second press arrives.
  g_server->fault({{"path", kDocument}, {"delay_ms", 300}});
  PdfViewController viewer;
  viewer.setAddress(documentAddress());
  viewer.save(QStringLiteral("Lesson 1"));
  EXPECT_TRUE(viewer.saving());
  viewer.save(QStringLiteral("Lesson 1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.saving(); }, 20000));
  // Had the second press been accepted, "Lesson 1 (1).pdf" would be listed as well.
  EXPECT_EQ(saved(), QStringList{"Lesson 1.pdf"});

  // A failed save ends the flag too.
  g_server->fault({{"path", kDocument}, {"status", 500}});
  viewer.save(QStringLiteral("Lesson 2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.saving(); }, 20000));
  EXPECT_EQ(saved(), QStringList{"Lesson 1.pdf"});
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Installed once, before the tests run, so their requests are all made with the overrides in
  // place.
  MyHttpoverrides::install();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
