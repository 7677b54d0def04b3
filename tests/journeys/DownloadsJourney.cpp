// Course files against the demo server: the download question, the progress dialog, the file opened by
// the system (the open-file plug-in records it instead of starting a program), an archive unpacked in the
// downloads browser, selection and deletion, a cancelled slow download, and a refused storage permission.
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

using namespace journey;

namespace {

class DownloadsJourney : public JourneyTest {
 protected:
  // Signed in, the course with every kind of file opened on its Files tab.
  Client& startOnFiles(const QStringList& environment = {}) {
    server = std::make_unique<Devserver>();
    EXPECT_TRUE(server->running());
    Client::Options options;
    options.serverOrigin = server->origin();
    record = records_.filePath("opened.txt");
    options.environment.insert("VELLORA_AUTOMATION_OPENED_FILES", record);
    for (const QString& pair : environment) options.environment.insert(pair.section('=', 0, 0), pair.section('=', 1));
    Client& app = startClient(options);
    EXPECT_TRUE(app.waitFor("homePage", 10000));
    signInFromCart(app);
    EXPECT_TRUE(app.click("tabDashboard"));
    EXPECT_TRUE(app.waitFor("myCourseCard7", 10000));
    EXPECT_TRUE(app.type("dashboardSearch", "React"));
    EXPECT_TRUE(app.waitFor("myCourseCard1", 3000, /*shown=*/false));
    EXPECT_TRUE(app.click("myCourseCard0"));
    EXPECT_TRUE(app.waitFor("myCourseDetailsView"));
    EXPECT_TRUE(app.waitFor("myDetailsTab1", 10000));
    EXPECT_TRUE(app.click("myDetailsTab1"));
    EXPECT_TRUE(app.waitFor("fileRow6", 10000)) << "the course's seven files";
    return app;
  }
  QString downloads() { return QDir(client->homeDir()).filePath("data/vellora/Downloads"); }
  // What the open-file plug-in was asked to open, one line each.
  QStringList opened() {
    QFile f(record);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  bool waitForOpened(int count) { return waitUntil([&] { return opened().size() >= count; }, 15000); }
  void pace(const QString& path, int bytes, int ms) {
    server->admin("POST", "/__admin/faults",
                  QJsonDocument(QJsonObject{{"path", path}, {"pace_bytes", bytes}, {"pace_ms", ms}}).toJson());
  }
  QString text(const QString& name) { return client->property(name, "text").toString(); }

  QTemporaryDir records_;
  QString record;
};

}  // namespace

TEST_F(DownloadsJourney, APdfIsAskedDownloadedWithProgressOpenedThenOpenedAtOnce) {
  Client& app = startOnFiles();
  EXPECT_FALSE(shown(app, "fileDownloadIcon5")) << "a file without a name has no download icon";
  EXPECT_TRUE(shown(app, "fileDownloadIcon0"));
  // A slow answer, so that the dialog can be seen.
  pace("/uploads/files/course-summary.pdf", 120, 250);
  ASSERT_TRUE(app.click("fileRow0"));
  ASSERT_TRUE(app.waitFor("downloadQuestionTitle"));
  EXPECT_EQ(text("downloadQuestionTitle"), QString::fromUtf8("ملخص الدورة"));
  app.screenshot(artifactsDir() + "/downloads-question.png");
  ASSERT_TRUE(app.click("downloadYes"));
  ASSERT_TRUE(app.waitFor("progressMessage", 5000));
  ASSERT_TRUE(waitUntil([&] { return !text("progressPercent").isEmpty(); }, 5000));
  app.screenshot(artifactsDir() + "/downloads-progress.png");
  ASSERT_TRUE(waitForOpened(1));
  const QString local = QDir(downloads()).filePath(QString::fromUtf8("فيلورا_ملخص الدورة.pdf"));
  EXPECT_EQ(opened(), QStringList{"open " + local});
  EXPECT_TRUE(QFileInfo(local).isFile());
  EXPECT_TRUE(app.waitFor("progressMessage", 5000, /*shown=*/false));

  // The next tap opens it at once.
  const int asked = server->requestedPaths().count("/uploads/files/course-summary.pdf");
  ASSERT_TRUE(app.click("fileRow0"));
  ASSERT_TRUE(waitForOpened(2));
  EXPECT_FALSE(shown(app, "downloadQuestionTitle"));
  EXPECT_EQ(server->requestedPaths().count("/uploads/files/course-summary.pdf"), asked);
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(DownloadsJourney, AnArchiveUnpacksInTheBrowserAndEntriesAreSelectedAndDeleted) {
  Client& app = startOnFiles();
  ASSERT_TRUE(app.click("fileRow1"));
  ASSERT_TRUE(app.waitFor("downloadYes"));
  ASSERT_TRUE(app.click("downloadYes"));
  ASSERT_TRUE(app.waitFor("downloadsFolder", 10000));
  ASSERT_TRUE(app.waitFor("myFilesItem0"));
  EXPECT_EQ(text("myFilesName0"), QString::fromUtf8("فيلورا_ملفات التمارين.zip"));
  EXPECT_TRUE(opened().isEmpty());
  app.screenshot(artifactsDir() + "/downloads-browser.png");

  // A tap unpacks it next to itself: the folder comes first (newest), the archive stays.
  ASSERT_TRUE(app.click("myFilesItem0"));
  ASSERT_TRUE(app.waitFor("myFilesItem1", 10000));
  EXPECT_EQ(text("myFilesName0"), "exercises");
  EXPECT_TRUE(QFileInfo(QDir(downloads()).filePath("exercises/README.txt")).isFile());
  app.screenshot(artifactsDir() + "/downloads-unpacked.png");
  ASSERT_TRUE(app.click("myFilesItem0"));
  ASSERT_TRUE(waitUntil([&] { return text("downloadsTitle") == "exercises"; }));
  ASSERT_TRUE(app.waitFor("myFilesItem2", 10000));
  const QString first = text("myFilesName0");
  ASSERT_TRUE(app.click("myFilesItem0"));
  ASSERT_TRUE(waitForOpened(1));
  EXPECT_EQ(opened().last(), "open " + QDir(downloads()).filePath("exercises/" + first));

  // Two selected: the question numbers them.
  ASSERT_TRUE(app.click("downloadsModeButton"));
  ASSERT_TRUE(app.waitFor("buttonShareCancel"));
  EXPECT_FALSE(shown(app, "buttonShareDelete")) << "no selection yet";
  ASSERT_TRUE(app.click("myFilesItem0"));
  ASSERT_TRUE(app.click("myFilesItem1"));
  ASSERT_TRUE(app.waitFor("buttonShareDelete"));
  const QString a = text("myFilesName0"), b = text("myFilesName1");
  app.screenshot(artifactsDir() + "/downloads-selection.png");
  ASSERT_TRUE(app.click("buttonShareDelete"));
  ASSERT_TRUE(app.waitFor("deleteSelectedDialogText"));
  EXPECT_EQ(text("deleteSelectedDialogText"), "1. " + a + "\n2. " + b);
  app.screenshot(artifactsDir() + "/downloads-delete-selected.png");
  ASSERT_TRUE(app.click("deleteSelectedDialogButton1"));
  ASSERT_TRUE(app.waitFor("myFilesItem1", 10000, /*shown=*/false));
  EXPECT_FALSE(QFileInfo::exists(QDir(downloads()).filePath("exercises/" + a)));
  EXPECT_FALSE(shown(app, "buttonShare")) << "selection mode ends after the deletion";

  // The row's own delete, from the keyboard (as a slide would reveal it).
  ASSERT_TRUE(app.type("myFilesItem0", ""));
  ASSERT_TRUE(app.key("Delete"));
  ASSERT_TRUE(app.waitFor("swipeDelete0"));
  QThread::msleep(600);  // the row slides open
  ASSERT_TRUE(app.click("swipeDelete0"));
  ASSERT_TRUE(app.waitFor("myFilesDialogText"));
  EXPECT_EQ(text("myFilesDialogText"), "delete file");
  app.screenshot(artifactsDir() + "/downloads-delete-item.png");
  ASSERT_TRUE(app.click("myFilesDialogButton1"));
  ASSERT_TRUE(app.waitFor("downloadsEmpty", 10000));
  EXPECT_FALSE(shown(app, "downloadsModeButton")) << "no Delete button over an empty folder";
  app.screenshot(artifactsDir() + "/downloads-empty.png");

  // Back in the download folder (once the message is gone: a back step closes a showing message first):
  // Delete All empties it and it can still be listed.
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
  ASSERT_TRUE(app.click("downloadsBack"));
  ASSERT_TRUE(waitUntil([&] { return text("downloadsTitle").isEmpty() && shown(app, "myFilesItem1"); }));
  ASSERT_TRUE(app.click("downloadsModeButton"));
  ASSERT_TRUE(app.click("buttonShareDeleteAll"));
  ASSERT_TRUE(app.waitFor("deleteAllDialogButton1"));
  ASSERT_TRUE(app.click("deleteAllDialogButton1"));
  ASSERT_TRUE(app.waitFor("downloadsEmpty", 10000));
  EXPECT_TRUE(QFileInfo(downloads()).isDir());
  EXPECT_TRUE(QDir(downloads()).isEmpty());
  EXPECT_FALSE(shown(app, "downloadsError"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(DownloadsJourney, ASlowDownloadCancelledIsAskedAgain) {
  Client& app = startOnFiles();
  pace("/uploads/files/reading-list.txt", 4, 300);
  ASSERT_TRUE(app.click("fileRow2"));
  ASSERT_TRUE(app.waitFor("downloadYes"));
  ASSERT_TRUE(app.click("downloadYes"));
  ASSERT_TRUE(app.waitFor("progressCancel", 5000));
  ASSERT_TRUE(app.click("progressCancel"));
  ASSERT_TRUE(app.waitFor("progressMessage", 5000, /*shown=*/false));
  ASSERT_TRUE(app.waitFor("snackbar", 5000));
  app.screenshot(artifactsDir() + "/downloads-cancelled.png");
  EXPECT_TRUE(opened().isEmpty());
  EXPECT_TRUE(QDir(downloads()).isEmpty());
  ASSERT_TRUE(app.waitFor("snackbar", 10000, /*shown=*/false));
  ASSERT_TRUE(app.click("fileRow2"));
  EXPECT_TRUE(app.waitFor("downloadQuestionTitle")) << "nothing was kept: the next tap asks again";
  ASSERT_TRUE(app.click("downloadNo"));
  EXPECT_TRUE(app.waitFor("downloadQuestionTitle", 5000, /*shown=*/false));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(DownloadsJourney, ARefusedStoragePermissionSaysSo) {
  Client& app = startOnFiles({"VELLORA_AUTOMATION_STORAGE=denied"});
  ASSERT_TRUE(app.click("fileRow0"));
  EXPECT_TRUE(app.waitForText("Storage permission is required to access files."));
  EXPECT_FALSE(shown(app, "downloadQuestionTitle"));
  app.screenshot(artifactsDir() + "/downloads-permission.png");
  EXPECT_EQ(app.closeAndWait(), 0);
}
