// The student's own road against the demo server: the learning dashboard with its search, completion kept
// until a refresh, an enrolled course opened from the dashboard, its lessons by kind, the quiz start
// dialog, and a posted question.
#include "support/Journey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

using namespace journey;

namespace {

QString text(Client& app, const QString& name) { return app.property(name, "text").toString(); }

class LearningJourney : public JourneyTest {
 protected:
  // Signed in from the Cart tab; the welcome message let go; then the learning dashboard.
  Client& startOnDashboard() {
    Client& app = startAtHome();
    toDashboard(app);
    EXPECT_TRUE(app.waitFor("myCourseCard7", 10000)) << "the student's eight courses";
    return app;
  }
  void toDashboard(Client& app) {
    signInFromCart(app);
    EXPECT_TRUE(app.click("tabDashboard"));
    EXPECT_TRUE(app.waitFor("courseAndClass"));
  }
  // Opens the course card whose title holds `title` (searched first) and waits for the enrolled view.
  void openCourse(Client& app, const QString& title) {
    ASSERT_TRUE(app.type("dashboardSearch", title));
    ASSERT_TRUE(app.waitFor("myCourseCard0"));
    ASSERT_TRUE(app.waitFor("myCourseCard1", 1500, /*shown=*/false));
    ASSERT_TRUE(app.click("myCourseCard0"));
    ASSERT_TRUE(app.waitFor("myCourseDetailsView"));
    ASSERT_TRUE(app.waitFor("myChapterCard3", 10000));
  }
  QTemporaryDir records;
};

}  // namespace

TEST_F(LearningJourney, SearchCoursesByTitleAndQuizzesByInstructorToo) {
  Client& app = startOnDashboard();
  app.screenshot(artifactsDir() + "/learning-dashboard.png");
  ASSERT_TRUE(app.type("dashboardSearch", "math"));
  ASSERT_TRUE(app.waitFor("myCourseCard0"));
  EXPECT_TRUE(app.waitFor("myCourseCard1", 2000, /*shown=*/false)) << "Mathilde's course matches on its instructor only";
  EXPECT_TRUE(app.waitForText("Calculus I: Applied Mathematics"));
  app.screenshot(artifactsDir() + "/learning-search-courses.png");

  ASSERT_TRUE(app.click("dashboardTab2"));
  ASSERT_TRUE(app.waitFor("myQuizCard0", 10000));
  EXPECT_TRUE(app.waitFor("myQuizCard1", 2000, /*shown=*/false)) << "one quiz, found by its instructor";
  app.screenshot(artifactsDir() + "/learning-search-quizzes.png");

  // Cleared, the whole grids come back.
  ASSERT_TRUE(app.type("dashboardSearch", ""));  // the cursor into the field
  ASSERT_TRUE(app.key("Ctrl+A"));
  ASSERT_TRUE(app.key("Backspace"));
  EXPECT_TRUE(app.waitFor("myQuizCard2"));
  ASSERT_TRUE(app.click("dashboardTab0"));
  EXPECT_TRUE(app.waitFor("myCourseCard7"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(LearningJourney, CompletionChangedOnTheServerShowsAfterARefresh) {
  Client& app = startOnDashboard();
  // The newest enrolment first: course 35 ("Calculus I: Applied Mathematics") at 45 %.
  ASSERT_TRUE(app.type("dashboardSearch", "Calculus"));
  ASSERT_TRUE(app.waitFor("myCourseCard0"));
  const QString before = text(app, "completionText");
  EXPECT_TRUE(before.startsWith("45% ")) << before.toStdString();
  server->admin("POST", "/__admin/completion", R"({"email":"student@vellora.test","course_id":35,"percent":80})");

  // Selecting the courses tab again merges: the course keeps its old percentage.
  ASSERT_TRUE(app.click("dashboardTab1"));
  ASSERT_TRUE(app.click("dashboardTab0"));
  QThread::msleep(1000);
  EXPECT_TRUE(text(app, "completionText").startsWith("45% "));
  // A refresh shows the new one.
  ASSERT_TRUE(app.key("F5"));
  EXPECT_TRUE(waitForProperty(app, "completionText", "text", "80% " + text(app, "completionText").mid(4)));
  EXPECT_TRUE(text(app, "completionText").startsWith("80% "));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(LearningJourney, AListThatFailsSaysWhyAndRetryBringsIt) {
  Client& app = startAtHome();
  server->admin("POST", "/__admin/faults", R"({"path":"/api/my-courses","times":-1,"status":500,"body":"{}"})");
  toDashboard(app);
  ASSERT_TRUE(app.waitFor("myCourseFailure", 10000));
  EXPECT_FALSE(text(app, "myCourseFailureReason").isEmpty());
  EXPECT_FALSE(shown(app, "myCourseEmpty")) << "a failure is not the empty-list text";
  QThread::msleep(500);  // the tab's change has settled
  app.screenshot(artifactsDir() + "/learning-dashboard-failed.png");
  server->admin("DELETE", "/__admin/faults");
  ASSERT_TRUE(press(app, "myCourseFailureRetry"));
  EXPECT_TRUE(app.waitFor("myCourseCard7", 10000));
  EXPECT_FALSE(shown(app, "myCourseFailure"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(LearningJourney, ChipsAndContinueToTheLastOpenedLesson) {
  Client& app = startOnDashboard();
  EXPECT_FALSE(shown(app, "myCourseContinue")) << "no lesson opened yet";
  // Completed: the one course at 100 %; In progress: the six started ones.
  ASSERT_TRUE(press(app, "courseChip2"));
  EXPECT_TRUE(app.waitFor("myCourseCard1", 5000, /*shown=*/false));
  EXPECT_TRUE(shown(app, "myCourseCard0"));
  ASSERT_TRUE(press(app, "courseChip1"));
  EXPECT_TRUE(app.waitFor("myCourseCard5"));
  EXPECT_TRUE(app.waitFor("myCourseCard6", 3000, /*shown=*/false));
  ASSERT_TRUE(press(app, "courseChip0"));
  EXPECT_TRUE(app.waitFor("myCourseCard7"));

  // A PDF lesson opened, then back on the dashboard: the course names it, and comes first by last opened.
  openCourse(app, "Calculus");
  ASSERT_TRUE(app.click("expansionHeaderArea"));
  ASSERT_TRUE(app.click("myLesson1"));
  ASSERT_TRUE(app.waitFor("pdfViewPage"));
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("pdfViewPage", 5000, /*shown=*/false));
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("myCourseDetailsView", 5000, /*shown=*/false));
  ASSERT_TRUE(app.type("dashboardSearch", ""));
  ASSERT_TRUE(app.key("Ctrl+A"));
  ASSERT_TRUE(app.key("Backspace"));
  ASSERT_TRUE(app.waitFor("myCourseCard7"));
  ASSERT_TRUE(press(app, "recentFirstChip"));
  EXPECT_TRUE(waitUntil([&] { return text(app, "myCourseTitle").startsWith("Calculus"); }))
      << text(app, "myCourseTitle").toStdString();
  ASSERT_TRUE(app.waitFor("myCourseContinue"));
  const QString line = text(app, "myCourseContinue");
  EXPECT_TRUE(line.contains(": ") && !line.endsWith(": ")) << line.toStdString();
  app.screenshot(artifactsDir() + "/learning-continue.png");

  // "Continue" opens that lesson again.
  ASSERT_TRUE(app.click("myCourseContinue"));
  ASSERT_TRUE(app.waitFor("pdfViewPage", 10000));
  EXPECT_EQ(app.property("pdfViewPage", "address").toString(), server->origin() + "/uploads/lessons/lesson-notes.pdf");
  EXPECT_EQ(app.closeAndWait(), 0);
}

TEST_F(LearningJourney, EnrolledCourseLessonsQuizAndQuestion) {
  // What the client hands to other programs is written down instead.
  const QString record = QDir(records.path()).filePath("opened.txt");
  qputenv("VELLORA_AUTOMATION_OPENED_FILES", record.toUtf8());
  const auto opened = [&] {
    QFile f(record);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
  };
  Client& app = startOnDashboard();
  openCourse(app, "Calculus");
  app.screenshot(artifactsDir() + "/learning-course.png");

  // A video lesson: the player with the student's e-mail as its watermark plays the default quality (the
  // demo server's stand-in video host serves the streams the fake resolver names).
  ASSERT_TRUE(app.click("expansionHeaderArea"));
  ASSERT_TRUE(app.waitFor("myChapterTotal"));
  ASSERT_TRUE(app.click("myLesson0"));
  ASSERT_TRUE(app.waitFor("videoPlayerPage"));
  EXPECT_TRUE(app.property("videoPlayerPage", "address").toString().contains("youtube.com"));
  EXPECT_EQ(app.property("videoWatermark", "text").toString(), "student@vellora.test");
  const auto number = [&](const char* prop) { return app.property("videoPlayerPage", prop).toDouble(); };
  ASSERT_TRUE(waitUntil([&] { return number("frames") >= 5; }, 30000)) << number("frames");
  EXPECT_EQ(number("videoHeight"), 720);
  app.screenshot(artifactsDir() + "/learning-video.png");

  // 360p from the settings sheet: the place is kept.
  ASSERT_TRUE(app.click("videoSettings"));
  ASSERT_TRUE(app.waitFor("videoQualityRow"));
  EXPECT_EQ(text(app, "videoSpeedRow").isEmpty(), false);
  QThread::msleep(300);  // the sheet's slide
  app.screenshot(artifactsDir() + "/learning-video-settings.png");
  ASSERT_TRUE(app.click("videoQualityRow"));
  ASSERT_TRUE(app.waitFor("videoQuality_360"));
  EXPECT_TRUE(app.waitFor("videoQualityRow", 3000, /*shown=*/false)) << "the settings sheet closes";
  QThread::msleep(300);  // the sheet's slide
  app.screenshot(artifactsDir() + "/learning-video-qualities.png");
  const double place = number("position");
  ASSERT_TRUE(app.click("videoQuality_360"));
  ASSERT_TRUE(waitUntil([&] { return number("videoHeight") == 360; }, 30000)) << number("videoHeight");
  EXPECT_GE(number("position"), place - 0.6);

  // x1.5 from the speed sheet reaches the player.
  ASSERT_TRUE(app.click("videoSettings"));
  ASSERT_TRUE(app.waitFor("videoSpeedRow"));
  ASSERT_TRUE(app.click("videoSpeedRow"));
  ASSERT_TRUE(app.waitFor("videoSpeed_x1.5"));
  EXPECT_TRUE(app.waitFor("videoSpeedRow", 3000, /*shown=*/false)) << "the settings sheet closes";
  QThread::msleep(300);  // the sheet's slide
  app.screenshot(artifactsDir() + "/learning-video-speeds.png");
  ASSERT_TRUE(app.click("videoSpeed_x1.5"));
  EXPECT_TRUE(waitUntil([&] { return number("coreSpeed") == 1.5; }, 10000)) << number("coreSpeed");
  // The sheet has gone (while it is open, Escape is its own).
  ASSERT_TRUE(app.waitFor("videoSpeed_x1.5", 5000, /*shown=*/false));

  // F fills the screen, the watermark still over the picture; Escape leaves full screen before any back step.
  const auto fullScreen = [&] { return app.property("videoPlayerPage", "fullScreen").toBool(); };
  ASSERT_TRUE(app.key("F"));
  ASSERT_TRUE(waitUntil(fullScreen, 5000));
  EXPECT_TRUE(app.waitFor("videoTitleBar", 5000, /*shown=*/false));
  EXPECT_TRUE(shown(app, "videoWatermark"));
  app.screenshot(artifactsDir() + "/learning-video-full-screen.png");
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(waitUntil([&] { return !fullScreen(); }, 5000));
  EXPECT_TRUE(app.waitFor("videoTitleBar"));
  EXPECT_TRUE(shown(app, "videoPlayerPage"));

  // Back: the host hears nothing more.
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("videoPlayerPage", 5000, /*shown=*/false));
  const auto hostRequests = [&] { return server->requestedPaths().filter("/video-host/").size(); };
  const auto heard = hostRequests();
  EXPECT_GT(heard, 0);
  QThread::msleep(1500);
  EXPECT_EQ(hostRequests(), heard);

  // A PDF lesson: fetched from the server's origin, a slash and the lesson's path, shown page by page; its
  // local copy goes when the viewer closes.
  ASSERT_TRUE(app.click("myLesson1"));
  ASSERT_TRUE(app.waitFor("pdfViewPage"));
  EXPECT_EQ(app.property("pdfViewPage", "address").toString(), server->origin() + "/uploads/lessons/lesson-notes.pdf");
  ASSERT_TRUE(app.waitFor("pdfPages", 15000));
  EXPECT_EQ(text(app, "pdfPageLabel"), "1 / 3");
  ASSERT_TRUE(press(app, "pdfNextPage"));
  EXPECT_TRUE(waitUntil([&] { return text(app, "pdfPageLabel") == "2 / 3"; }, 5000)) << text(app, "pdfPageLabel").toStdString();
  app.screenshot(artifactsDir() + "/learning-pdf.png");
  const QString copy = QUrl(app.property("pdfViewPage", "documentFile").toString()).toLocalFile();
  EXPECT_TRUE(QFile::exists(copy)) << copy.toStdString();
  // Saved under its title into the downloads folder, then handed to the program that opens PDFs.
  ASSERT_TRUE(app.click("pdfSave"));
  const QString saved = QDir(app.homeDir()).filePath("Downloads/Lesson 1.pdf");
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(saved); }, 15000)) << saved.toStdString();
  EXPECT_TRUE(app.waitForText("Download complete: " + saved, 10000));
  EXPECT_TRUE(waitUntil([&] { return opened().contains("open " + saved); }, 10000)) << opened().join(", ").toStdString();
  QFile original(copy), kept(saved);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), original.readAll());
  // A back step while the "Download complete" message shows lets the message go.
  ASSERT_TRUE(app.key("Esc"));
  if (!app.waitFor("pdfViewPage", 1500, /*shown=*/false)) ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("pdfViewPage", 5000, /*shown=*/false));
  EXPECT_TRUE(waitUntil([&] { return !QFile::exists(copy); }, 5000)) << copy.toStdString();
  EXPECT_EQ(app.property("myLesson1", "selected").toBool(), true) << "the last opened lesson is outlined";

  // The quiz lesson of the second chapter: its start dialog, then the attempt.
  ASSERT_TRUE(app.click("myChapterCard1"));
  QThread::msleep(400);
  ASSERT_TRUE(app.clickText("Chapter 2 check"));
  // The dialog is a popup, named on no visual item: its content shows it.
  ASSERT_TRUE(app.waitFor("quizTimeLine"));
  EXPECT_TRUE(text(app, "quizTimeLine").contains("10")) << text(app, "quizTimeLine").toStdString();
  app.screenshot(artifactsDir() + "/learning-quiz-dialog.png");
  ASSERT_TRUE(app.click("quizStart"));
  ASSERT_TRUE(app.waitFor("startQuizPage"));
  ASSERT_TRUE(app.waitFor("quizTimeLine", 5000, /*shown=*/false)) << "the dialog closes once the attempt is open";
  // Leaving asks first; "Yes" ends the attempt and the summary opens; its back arrow closes both screens.
  ASSERT_TRUE(app.waitFor("quizCounter"));
  ASSERT_TRUE(app.key("Esc"));
  if (!app.waitFor("customAlertYes", 2000)) app.key("Esc");
  ASSERT_TRUE(app.waitFor("customAlertYes"));
  ASSERT_TRUE(app.click("customAlertYes"));
  ASSERT_TRUE(app.waitFor("quizResultSummary", 15000));
  ASSERT_TRUE(app.click("summaryBack"));
  ASSERT_TRUE(app.waitFor("startQuizPage", 5000, /*shown=*/false));
  ASSERT_TRUE(app.waitFor("quizResultSummary", 5000, /*shown=*/false));

  // A file lesson opens nothing.
  ASSERT_TRUE(app.clickText("Exercise files"));
  EXPECT_TRUE(app.waitFor("videoPlayerPage", 800, /*shown=*/false));

  // A question, posted and listed.
  ASSERT_TRUE(app.click("myDetailsTab2"));
  ASSERT_TRUE(app.waitFor("commentField"));
  ASSERT_TRUE(app.type("commentField", "Is there a break week?"));
  ASSERT_TRUE(app.click("sendComment"));
  EXPECT_TRUE(app.waitForText("Is there a break week?", 10000));
  EXPECT_TRUE(waitForProperty(app, "commentField", "text", ""));
  app.screenshot(artifactsDir() + "/learning-questions.png");
  EXPECT_EQ(app.closeAndWait(), 0);
}
