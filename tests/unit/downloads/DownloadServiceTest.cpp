// The download controller against the demo server on a real socket: a plain GET, the file written whole or
// not at all, progress, cancel, the failures, archives and the large file; the platform's file services are
// a recorder standing in for the plug-ins.
#include "../../devserver/devserver_process.hpp"

#include "AppConfig.h"
#include "CustomSnackBar.h"
#include "DownloadController.h"
#include "DownloadRules.h"
#include "LocalFiles.h"
#include "LocalStore.h"
#include "PlatformFiles.h"
#include "Registry.h"
#include "SafeUnzip.h"
#include "files.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <fstream>

namespace {

// What the plug-ins were asked, and their answers.
struct Recorder final : PlatformFiles {
  bool granted = true;
  Opened openAnswer = Opened::Done;
  // Fails makes canLaunch throw, which the opener must treat differently from a plain No.
  enum class Launcher { Yes, No, Fails } launcher = Launcher::No;
  QStringList opened, launched, asked;

  QCoro::Task<bool> storageGranted() override { co_return granted; }
  QCoro::Task<OpenResult> openFile(QString path) override {
    opened << path;
    co_return OpenResult{openAnswer, openAnswer == Opened::Failed ? QStringLiteral("refused") : QString()};
  }
  QCoro::Task<bool> canLaunch(QString url) override {
    asked << url;
    if (launcher == Launcher::Fails) throw PlatformError("launcher down");
    co_return launcher == Launcher::Yes;
  }
  QCoro::Task<bool> launch(QString url) override {
    launched << url;
    co_return true;
  }
};

// A file that cannot be opened reads as empty, so a missing file fails the content check that
// follows.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DownloadServiceTest : public testing::Test {
 protected:
  // Points the app at this test's own server and temporary folder. The registry is reset before
  // anything else, and the deployment is current before the store is opened and the controller is
  // obtained.
  void SetUp() override {
    Registry::resetForTests();
    Deployment d;
    d.serverOrigin = QString::fromStdString(server.origin());
    d.apiKey = "TESTKEYABC";
    d.appDataDir = dir.path();
    Deployment::setCurrent(d);
    QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
    auto recorder = std::make_unique<Recorder>();
    // The raw pointer must be taken before the move empties the unique pointer. Tests use it to
    // set answers and read the records, and it is good only until TearDown replaces the recorder.
    platform = recorder.get();
    PlatformFiles::replace(std::move(recorder));
    controller = DownloadController::obtain();
    ASSERT_NE(controller, nullptr);
    admin = server.client();
    // Empties the server's request record, so that requestsFor counts this test's requests only.
    admin->Delete("/__admin/requests");
    // The snackbar is one shared instance, so a message from the test before could pass for one of
    // this test.
    CustomSnackBar::instance()->dismiss();
    // Stores every value the dialog reports, in order. The controller is the context object, so
    // the connection ends with it.
    QObject::connect(controller->dialog(), &ProgressDialog::progressChanged, controller,
                     [this] { progress.push_back(controller->dialog()->progress()); });
  }
  void TearDown() override { PlatformFiles::replace(nullptr); }

  // Builds the expected path with the app's own naming rule, so the tests need not repeat the
  // prefix and the extension.
  QString local(const QString& name, const QString& serverPath) {
    return QDir(LocalFiles::downloadsFolder()).filePath(DownloadRules::localFileName(name, serverPath));
  }
  // The requests the server saw for a path.
  std::vector<devtest::json> requestsFor(const std::string& path) {
    std::vector<devtest::json> out;
    for (const auto& r : devtest::body(admin->Get("/__admin/requests")))
      if (r["path"] == path) out.push_back(r);
    return out;
  }
  void fault(const devtest::json& f) {
    // An ASSERT leaves only this helper, so a refused fault marks the test as failed but the test
    // itself runs on.
    ASSERT_EQ(admin->Post("/__admin/faults", f.dump(), "application/json")->status, 200);
  }
  // Nothing but finished files in the download folder, nothing left in the partial folder.
  QStringList partials() {
    // Hidden files are asked for as well, so a leftover whose name starts with a dot is found.
    return QDir(LocalFiles::partialFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Members are destroyed in reverse order, so the client declared further down goes before the
  // server it talks to.
  devtest::DevServerProcess server;
  QTemporaryDir dir;
  Recorder* platform = nullptr;
  DownloadController* controller = nullptr;
  std::unique_ptr<httplib::Client> admin;
  std::vector<int> progress;
};

}  // namespace

TEST_F(DownloadServiceTest, DownloadsOnceWithAPlainGetThenOpensTheLocalCopy) {
  const QString path = "uploads/files/course-summary.pdf";
  const QString target = local("Course summary", path);
  QCoro::waitFor(controller->downloadFile(path, "Course summary"));

  ASSERT_TRUE(QFileInfo(target).isFile());
  EXPECT_TRUE(target.endsWith(QString::fromUtf8("/فيلورا_Course summary.pdf")));
  EXPECT_TRUE(readAll(target).startsWith("%PDF-1.4"));
  EXPECT_EQ(platform->opened, QStringList{target});
  // An execute bit would make the file a program to LocalFiles::isExecutable, whatever its name.
  EXPECT_FALSE(QFileInfo(target).isExecutable());
  const auto requests = requestsFor("/" + path.toStdString());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "GET");
  // SetUp put an API key into the deployment, and the file request must not carry it.
  for (const char* header : {"ApiKey", "Authorization", "Content-Type"})
    EXPECT_FALSE(requests[0]["headers"].contains(header)) << header;
  // The dialog went up to 100 and closed; the flag is down.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FALSE(controller->dialog()->shown());
  EXPECT_FALSE(controller->downloading());
  EXPECT_TRUE(partials().isEmpty());

  // The next tap opens the local copy at once: no question, no request.
  QCoro::waitFor(controller->openOrDownloadFile(path, "Course summary"));
  EXPECT_FALSE(controller->questionOpen());
  // The first entry comes from the download and the second from this tap. The request count of one
  // below shows that the second was served from the disk.
  EXPECT_EQ(platform->opened, (QStringList{target, target}));
  EXPECT_EQ(requestsFor("/" + path.toStdString()).size(), 1u);
}

TEST_F(DownloadServiceTest, FailuresLeaveNothingUnderTheNameAndAskAgain) {
  const QString path = "uploads/files/glossary.txt";
  const std::string wirePath = "/" + path.toStdString();
  // Each row sets one fault for the same path. The last one slows the transfer, which leaves time
  // to cancel it.
  struct Case {
    const char* what;
    devtest::json fault;
    bool cancel;
  } cases[] = {
      {"404", {{"path", wirePath}, {"status", 404}}, false},
      {"500 with a page", {{"path", wirePath}, {"status", 500}, {"body", "<html><body>Server Error</body></html>"}}, false},
      {"cut off", {{"path", wirePath}, {"truncate", 20}}, false},
      {"cancelled", {{"path", wirePath}, {"pace_bytes", 8}, {"pace_ms", 150}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // These three resets let the checks below see only what the current row caused.
    CustomSnackBar::instance()->dismiss();
    platform->opened.clear();
    progress.clear();
    fault(c.fault);
    if (c.cancel) {
      // Cancel once the first bytes arrived, as the dialog's button does.
      auto conn = std::make_shared<QMetaObject::Connection>();
      *conn = QObject::connect(controller->dialog(), &ProgressDialog::progressChanged, controller, [this, conn] {
        if (controller->dialog()->progress() > 0) {
          // Disconnecting first keeps a progress signal raised by the cancel from cancelling
          // again. The connection is held by a shared pointer because the lambda needs it after
          // this block has ended, and it is filled in only once connect has returned.
          QObject::disconnect(*conn);
          controller->dialog()->cancel();
        }
      });
    }
    QCoro::waitFor(controller->downloadFile(path, "Glossary"));
    // All four rows must end alike: no file under the final name, no partial file, nothing opened,
    // the same message, the dialog closed and the flag down.
    EXPECT_FALSE(QFileInfo::exists(local("Glossary", path)));
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_TRUE(platform->opened.isEmpty());
    EXPECT_TRUE(CustomSnackBar::instance()->visible());
    EXPECT_EQ(CustomSnackBar::instance()->message(), "Error downloading file");
    EXPECT_FALSE(controller->downloading());
    EXPECT_FALSE(controller->dialog()->shown());
    // SetUp's connection was made first, so it has stored the value before the cancel runs, and
    // the list has a last element to read.
    if (c.cancel) EXPECT_LT(progress.back(), 100);
    // The next tap asks again.
    QCoro::waitFor(controller->openOrDownloadFile(path, "Glossary"));
    EXPECT_TRUE(controller->questionOpen());
    EXPECT_EQ(controller->questionTitle(), "Glossary");
    controller->answerQuestion(false);
    EXPECT_FALSE(controller->questionOpen());
  }
  // "No" sent nothing: one request per case.
  EXPECT_EQ(requestsFor(wirePath).size(), std::size(cases));
}

TEST_F(DownloadServiceTest, ArchivesGoToTheBrowserAndTheSeedsExercisesUnpack) {
  QCoro::waitFor(controller->downloadFile("uploads/files/exercises.zip", "Exercises"));
  const QString archive = local("Exercises", "uploads/files/exercises.zip");
  ASSERT_TRUE(QFileInfo(archive).isFile());
  EXPECT_TRUE(platform->opened.isEmpty());  // an archive is shown in the browser, not opened
  const auto report = SafeUnzip::extract(archive, QFileInfo(archive).absolutePath());
  EXPECT_TRUE(report.complete());
  // The list is compared in order, and that order is not alphabetical, as README comes before the
  // numbered files.
  EXPECT_EQ(report.written, (QStringList{"exercises/README.txt", "exercises/01-warmup.txt", "exercises/02-practice.txt"}));

  // ".ZIP" in capitals is not an archive to the browser: it is opened like any file.
  QCoro::waitFor(controller->downloadFile("uploads/files/EXERCISES-ARCHIVE.ZIP", "Capitals"));
  // The list holds this one file, which also shows that the ".zip" before it was not opened.
  EXPECT_EQ(platform->opened, QStringList{local("Capitals", "uploads/files/EXERCISES-ARCHIVE.ZIP")});

  // A name that is a path stays one file in the download folder.
  QCoro::waitFor(controller->downloadFile("uploads/files/glossary.txt", "../../notes/week 1"));
  // The slashes of the title become underscores and the dots stay, so "../../notes/week 1" can no
  // longer climb out of the folder.
  EXPECT_EQ(platform->opened.last(), QDir(LocalFiles::downloadsFolder()).filePath(QString::fromUtf8("فيلورا_.._.._notes_week 1.txt")));
  EXPECT_TRUE(QFileInfo(platform->opened.last()).isFile());
}

TEST_F(DownloadServiceTest, TheLargeFileArrivesWholeAndRangesArePartial) {
  QCoro::waitFor(controller->downloadFile("uploads/files/lecture-recording.mp4", "Lecture"));
  const QString target = local("Lecture", "uploads/files/lecture-recording.mp4");
  ASSERT_EQ(QFileInfo(target).size(), qint64(devserver::kLargeFileBytes));
  std::ifstream in(target.toStdString(), std::ios::binary);
  // The expected content is computed from the position, so the first byte, one inside and the last
  // can be checked without a second copy of the file.
  for (std::size_t at : {std::size_t(0), std::size_t(12345678), devserver::kLargeFileBytes - 1}) {
    in.seekg(static_cast<std::streamoff>(at));
    // get returns the byte as a number from 0 to 255, so the expected char is made unsigned first;
    // where char is signed, bytes from 128 up would otherwise compare as negative.
    EXPECT_EQ(in.get(), static_cast<unsigned char>(devserver::largeFileByte(at))) << at;
  }
  EXPECT_EQ(progress.back(), 100);

  // The dialog follows a transfer that takes its time (a fast one may report only its end: the network
  // layer spaces its progress signals): several steps, in order, up to 100.
  progress.clear();
  fault({{"path", "/uploads/files/glossary.txt"}, {"pace_bytes", 10}, {"pace_ms", 150}});
  QCoro::waitFor(controller->downloadFile("uploads/files/glossary.txt", "Paced"));
  EXPECT_GT(progress.size(), 2u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);

  // Both ends of a range are included, so 1000-1099 is 100 bytes and the first of them is byte
  // 1000 of the file.
  auto ranged = server.client()->Get("/uploads/files/lecture-recording.mp4", {{"Range", "bytes=1000-1099"}});
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->status, 206);
  ASSERT_EQ(ranged->body.size(), 100u);
  EXPECT_EQ(ranged->body[0], devserver::largeFileByte(1000));
  auto pdf = server.client()->Get("/uploads/files/course-summary.pdf", {{"Range", "bytes=0-3"}});
  ASSERT_TRUE(pdf);
  EXPECT_EQ(pdf->status, 206);
  EXPECT_EQ(pdf->body, "%PDF");
}

TEST_F(DownloadServiceTest, PermissionAndOpeningFallbacks) {
  platform->granted = false;
  QCoro::waitFor(controller->downloadFile("uploads/files/glossary.txt", "Glossary"));
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Storage permission is required to download files.");
  QCoro::waitFor(controller->openOrDownloadFile("uploads/files/glossary.txt", "Glossary"));
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Storage permission is required to access files.");
  EXPECT_FALSE(controller->questionOpen());
  // Neither call reached the server, so permission is checked before the request as well as before
  // the question.
  EXPECT_TRUE(requestsFor("/uploads/files/glossary.txt").empty());
  platform->granted = true;

  // The file is written by hand, so the opening rules are tested without a download.
  const QString file = QDir(LocalFiles::downloadsFolder()).filePath("notes.txt");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("notes");
  f.close();
  using Opened = PlatformFiles::Opened;
  struct Case {
    Opened open;
    Recorder::Launcher launcher;
    const char* message;  // the snackbar, or nullptr for none
    bool launched;
  } cases[] = {
      {Opened::Done, Recorder::Launcher::No, nullptr, false},
      {Opened::NoApp, Recorder::Launcher::Yes, nullptr, true},
      {Opened::Failed, Recorder::Launcher::No, "No application available to open this file.", false},
      {Opened::NoApp, Recorder::Launcher::Fails, "Failed to open file in the browser.", false},
  };
  // Done ends the matter. NoApp and Failed both go on to the launcher: Yes launches without a
  // message, No reports that there is no application, and a launcher that throws gets its own
  // message.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "opened");
    CustomSnackBar::instance()->dismiss();
    platform->openAnswer = c.open;
    platform->launcher = c.launcher;
    platform->launched.clear();
    QCoro::waitFor(FileOpener::openAppFile(file));
    EXPECT_EQ(CustomSnackBar::instance()->visible(), c.message != nullptr);
    if (c.message) {
      EXPECT_EQ(CustomSnackBar::instance()->title(), "Error");
      EXPECT_EQ(CustomSnackBar::instance()->message(), c.message);
    }
    // The launcher is given a file URL, while openFile gets a plain path.
    EXPECT_EQ(platform->launched, c.launched ? QStringList{QUrl::fromLocalFile(file).toString()} : QStringList{});
  }

  // A downloaded program is never opened: its folder is.
  platform->openAnswer = PlatformFiles::Opened::Done;
  platform->opened.clear();
  const QString program = QDir(LocalFiles::downloadsFolder()).filePath(QString::fromUtf8("فيلورا_Setup.exe"));
  // The file stays empty and gets no execute bit, so its extension alone marks it as a program.
  QFile p(program);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.close();
  QCoro::waitFor(FileOpener::openAppFile(program));
  // The list was cleared above, so it shows that the folder was passed to openFile and the program
  // was not.
  EXPECT_EQ(platform->opened, QStringList{LocalFiles::downloadsFolder()});
  EXPECT_TRUE(CustomSnackBar::instance()->visible());
}

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is created, so it must be set before that.
  // The offscreen platform lets the tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object must exist before the tests run, because waiting for a task needs Qt's
  // event loop.
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
