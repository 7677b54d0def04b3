// Quiz attempts of the real program against the demo server, with the attempt's clock moved on through the
// automation socket instead of waited for: a per-question quiz whose questions expire one by one to the
// summary, with the leave question answered "No" and the attempt reviewed from the details page (results,
// attempts, questions and answers); a whole-quiz attempt with its marks after each answer, a refused answer,
// and the whole quiz expiring while the network is cut, then sent again; closing the program's window
// mid-attempt (the leave question first); and, under a window manager, the window minimised twice on a quiz
// that allows two absences.
#include "support/Journey.h"

#include <QThread>

using namespace journey;

namespace {

QString text(Client& app, const QString& name) { return app.property(name, "text").toString(); }
// "Question n/N" in the program's language: its numbers.
bool counterIs(Client& app, const QString& numbers, int timeoutMs = 5000) {
  return waitUntil([&] { return text(app, "quizCounter").endsWith(numbers); }, timeoutMs);
}
// The countdown's seconds left ("mm:ss …"), -1 when unreadable.
int secondsLeft(Client& app) {
  const QString t = text(app, "quizTimerText");
  bool m = false, sec = false;
  const int minutes = t.section(':', 0, 0).toInt(&m);
  const int seconds = t.section(':', 1).left(2).toInt(&sec);
  return m && sec ? minutes * 60 + seconds : -1;
}

}  // namespace

namespace {

class QuizJourney : public JourneyTest {
 protected:
  // Signed in from the Cart tab, the welcome message let go, then the quiz tab of the dashboard.
  Client& startOnQuizzes() {
    Client& app = startAtHome();
    signInFromCart(app);
    EXPECT_TRUE(app.click("tabDashboard"));
    EXPECT_TRUE(app.waitFor("courseAndClass"));
    EXPECT_TRUE(app.click("dashboardTab2"));
    EXPECT_TRUE(app.waitFor("myQuizCard2", 10000));
    return app;
  }
  // The quiz whose title holds `title` (searched first): its details page.
  void openQuiz(Client& app, const QString& title) {
    ASSERT_TRUE(app.type("dashboardSearch", title));
    ASSERT_TRUE(app.waitFor("myQuizCard1", 3000, /*shown=*/false));
    ASSERT_TRUE(app.waitFor("myQuizCard0"));
    ASSERT_TRUE(app.click("myQuizCard0"));
    ASSERT_TRUE(app.waitFor("myQuizDetailsPage"));
    ASSERT_TRUE(app.waitFor("quizDetailsStart", 10000));
  }
  // From the details page: the start dialog, the attempt, past its two-second warm-up.
  void startAttempt(Client& app) {
    ASSERT_TRUE(app.click("quizDetailsStart"));
    ASSERT_TRUE(app.waitFor("quizStart"));
    ASSERT_TRUE(app.click("quizStart"));
    ASSERT_TRUE(app.waitFor("startQuizPage", 10000));
    ASSERT_TRUE(app.waitFor("quizWarmUp"));
    ASSERT_TRUE(app.advanceQuizClock(2000));
    ASSERT_TRUE(app.waitFor("quizWarmUp", 3000, /*shown=*/false));
    ASSERT_TRUE(counterIs(app, "1/3"));
  }
};

}  // namespace

TEST_F(QuizJourney, PerQuestionExpiryToTheSummaryThenDetailsAttemptsReviewAndQuestions) {
  Client& app = startOnQuizzes();
  openQuiz(app, QStringLiteral("بدقيقة لكل سؤال"));
  startAttempt(app);
  // A minute for the question (a loaded machine may have let a few real seconds pass).
  const int before = secondsLeft(app);
  EXPECT_GT(before, 40) << text(app, "quizTimerText").toStdString();
  EXPECT_LE(before, 60);
  // Half the minute: the countdown follows the clock, not the wall.
  ASSERT_TRUE(app.advanceQuizClock(30000));
  EXPECT_TRUE(waitUntil([&] { return secondsLeft(app) <= before - 30 && secondsLeft(app) >= before - 36; }, 3000))
      << before << " then " << text(app, "quizTimerText").toStdString();
  app.screenshot(artifactsDir() + "/quiz-per-question.png");

  // Leaving asks first; "No" keeps the attempt where it was.
  ASSERT_TRUE(app.key("Esc"));
  if (!app.waitFor("customAlertNo", 2000)) app.key("Esc");  // the first key may find the focus elsewhere
  ASSERT_TRUE(app.waitFor("customAlertNo", 3000));
  ASSERT_TRUE(app.click("customAlertNo"));
  ASSERT_TRUE(app.waitFor("customAlertNo", 3000, /*shown=*/false));
  EXPECT_TRUE(shown(app, "startQuizPage"));
  EXPECT_TRUE(text(app, "quizCounter").endsWith("1/3"));

  // An option ticked but not sent: the question's minute runs out and the next one is shown.
  ASSERT_TRUE(app.click("option0_1"));
  ASSERT_TRUE(app.advanceQuizClock(30000));
  ASSERT_TRUE(counterIs(app, "2/3"));
  EXPECT_GT(secondsLeft(app), 40)
      << "a new minute for the next question: " << text(app, "quizTimerText").toStdString();
  ASSERT_TRUE(app.advanceQuizClock(60000));
  ASSERT_TRUE(counterIs(app, "3/3"));
  // The last question's minute ends the attempt: one final submission, then the summary.
  ASSERT_TRUE(app.advanceQuizClock(60000));
  ASSERT_TRUE(app.waitFor("quizResultSummary", 15000));
  EXPECT_TRUE(app.waitFor("summaryPending")) << "the text answers wait for their marking";
  app.screenshot(artifactsDir() + "/quiz-per-question-summary.png");
  // More time changes nothing: the attempt ended once.
  ASSERT_TRUE(app.advanceQuizClock(120000));
  QThread::msleep(300);
  EXPECT_TRUE(shown(app, "quizResultSummary"));
  // Its back closes the summary and the quiz screen: the details page again.
  ASSERT_TRUE(app.click("summaryBack"));
  ASSERT_TRUE(app.waitFor("startQuizPage", 5000, /*shown=*/false));
  ASSERT_TRUE(app.waitFor("myQuizDetailsPage"));

  // The teacher marks the attempt (the first of this fresh server); the details page opened anew shows it
  // in the results, and the attempt's review lists its three questions.
  EXPECT_TRUE(server->admin("POST", "/__admin/publish", R"({"quiz_test_id":1})").contains("Published"));
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("myQuizDetailsPage", 5000, /*shown=*/false));
  ASSERT_TRUE(app.click("myQuizCard0"));
  ASSERT_TRUE(app.waitFor("quizDetailsStart", 10000));
  ASSERT_TRUE(app.click("quizDetailsTab1"));
  ASSERT_TRUE(app.waitFor("attemptRow0", 10000));
  EXPECT_TRUE(waitForProperty(app, "attemptBadge0", "badge", "1")) << "published, nothing right: failed";
  EXPECT_FALSE(shown(app, "attemptRow1")) << "one attempt";
  app.screenshot(artifactsDir() + "/quiz-details-attempts.png");
  ASSERT_TRUE(app.click("attemptRow0"));
  ASSERT_TRUE(app.waitFor("quizResultScreen"));
  ASSERT_TRUE(waitForProperty(app, "reviewList", "count", "3"));
  app.screenshot(artifactsDir() + "/quiz-review.png");
  ASSERT_TRUE(app.key("Esc"));
  ASSERT_TRUE(app.waitFor("quizResultScreen", 5000, /*shown=*/false));

  // A question about the quiz, posted and listed.
  ASSERT_TRUE(app.click("quizDetailsTab2"));
  ASSERT_TRUE(app.waitFor("quizCommentField"));
  ASSERT_TRUE(app.type("quizCommentField", "Is the next attempt timed too?"));
  ASSERT_TRUE(app.click("quizSendComment"));
  ASSERT_TRUE(app.waitFor("quizComment0", 10000));
  EXPECT_TRUE(app.waitForText("Is the next attempt timed too?"));
  EXPECT_EQ(app.closeAndWait(), 0);
}

// Leaving with "Yes" ends the attempt: one final submission, the summary, and nothing more when time runs on.
TEST_F(QuizJourney, LeavingWithYesEndsTheAttemptOnce) {
  Client& app = startOnQuizzes();
  openQuiz(app, QStringLiteral("بدقيقة لكل سؤال"));
  startAttempt(app);
  ASSERT_TRUE(app.key("Esc"));
  if (!app.waitFor("customAlertYes", 2000)) app.key("Esc");  // the first key may find the focus elsewhere
  ASSERT_TRUE(app.waitFor("customAlertYes", 3000));
  ASSERT_TRUE(app.click("customAlertYes"));
  ASSERT_TRUE(app.waitFor("quizResultSummary", 15000));
  ASSERT_TRUE(app.advanceQuizClock(180000));
  QThread::msleep(300);
  EXPECT_TRUE(shown(app, "quizResultSummary"));
  int finals = 0;
  for (const QString& path : server->requestedPaths())
    if (path.startsWith("/api/quiz-final-submit")) ++finals;
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(app.closeAndWait(), 0);
}

// Closing the program's window during an attempt asks the leave question first, with the count of the
// questions still unanswered: "No" keeps the program and the attempt; "Yes" ends the attempt, and the program
// closes once the server has it. The warning ten seconds before a question's end is shown and given to the
// screen reader on the way.
TEST_F(QuizJourney, ClosingTheWindowMidAttemptAsksFirst) {
  Client& app = startOnQuizzes();
  openQuiz(app, QStringLiteral("بدقيقة لكل سؤال"));
  startAttempt(app);
  // The question's minute began with the attempt (a few seconds ago): 48 s on is inside its last ten.
  ASSERT_TRUE(app.advanceQuizClock(48000));
  ASSERT_TRUE(app.waitFor("quizAnnouncement", 3000));
  EXPECT_EQ(text(app, "announcementText"), QStringLiteral("بقيت عشر ثوانٍ"));
  app.screenshot(artifactsDir() + "/quiz-announcement.png");

  app.command({{"cmd", "close"}});
  ASSERT_TRUE(app.waitFor("customAlertNo", 5000)) << "the close is held and the question asked";
  EXPECT_TRUE(text(app, "customAlertContent").endsWith(QStringLiteral(": 3"))) << text(app, "customAlertContent").toStdString();
  EXPECT_EQ(app.waitForExit(300), -1) << "still running";
  app.screenshot(artifactsDir() + "/quiz-close-asks.png");
  ASSERT_TRUE(app.click("customAlertNo"));
  ASSERT_TRUE(app.waitFor("customAlertNo", 3000, /*shown=*/false));
  EXPECT_TRUE(shown(app, "startQuizPage"));
  EXPECT_TRUE(app.waitFor("quizAnnouncement", 8000, /*shown=*/false)) << "said for a few seconds";

  app.command({{"cmd", "close"}});
  ASSERT_TRUE(app.waitFor("customAlertYes", 5000));
  ASSERT_TRUE(app.click("customAlertYes"));
  EXPECT_EQ(app.waitForExit(15000), 0) << "the program closes once the attempt is in";
  int finals = 0;
  for (const QString& path : server->requestedPaths())
    if (path.startsWith("/api/quiz-final-submit")) ++finals;
  EXPECT_EQ(finals, 1);
}

TEST_F(QuizJourney, MarksAfterEachAnswerARefusedAnswerAndTheWholeQuizEndingOffline) {
  Client& app = startOnQuizzes();
  openQuiz(app, QStringLiteral("بعشر دقائق"));
  startAttempt(app);
  EXPECT_GT(secondsLeft(app), 9 * 60 + 30) << text(app, "quizTimerText").toStdString();
  EXPECT_LE(secondsLeft(app), 10 * 60);

  // An answer accepted: its marks are shown, and after a pause the next question.
  ASSERT_TRUE(app.click("option0_1"));
  ASSERT_TRUE(app.click("answerSend0"));
  ASSERT_TRUE(app.waitFor("optionMark0_0", 10000));
  app.screenshot(artifactsDir() + "/quiz-marks.png");
  EXPECT_TRUE(text(app, "quizCounter").endsWith("1/3")) << "the marks stay for a moment";
  ASSERT_TRUE(app.advanceQuizClock(3000));
  ASSERT_TRUE(counterIs(app, "2/3"));

  // An answer the server refuses: said so, the text kept, the question still shown.
  QThread::msleep(300);  // the pager's move
  server->admin("POST", "/__admin/faults",
                R"({"path":"/api/quiz-single-submit","times":1,"status":422,"body":{"success":false,"message":"Closed"}})");
  ASSERT_TRUE(app.type("answerField1", "blue"));
  ASSERT_TRUE(app.click("answerSend1"));
  EXPECT_TRUE(app.waitFor("snackbar", 10000)) << "the refusal is said";
  EXPECT_EQ(text(app, "answerField1"), "blue");
  EXPECT_TRUE(text(app, "quizCounter").endsWith("2/3"));
  app.screenshot(artifactsDir() + "/quiz-answer-refused.png");

  // The network is cut as the ten minutes run out: the ending fails with its reason and a retry, and the
  // retry, with the network back, brings the summary.
  server->admin("POST", "/__admin/faults", R"({"path":"/api/quiz-final-submit","times":1,"drop":true})");
  ASSERT_TRUE(app.advanceQuizClock(600000));
  ASSERT_TRUE(app.waitFor("quizEndFailed", 15000));
  EXPECT_FALSE(text(app, "quizEndFailedReason").isEmpty());
  EXPECT_FALSE(shown(app, "quizResultSummary"));
  app.screenshot(artifactsDir() + "/quiz-ending-offline.png");
  auto finals = [&] {
    int n = 0;
    for (const QString& path : server->requestedPaths())
      if (path.startsWith("/api/quiz-final-submit")) ++n;
    return n;
  };
  const int cut = finals();
  EXPECT_GE(cut, 1);
  ASSERT_TRUE(app.click("quizEndRetry"));
  ASSERT_TRUE(app.waitFor("quizResultSummary", 15000));
  EXPECT_TRUE(app.waitFor("summaryPending"));
  ASSERT_TRUE(app.click("summaryBack"));
  ASSERT_TRUE(app.waitFor("myQuizDetailsPage"));
  EXPECT_EQ(finals(), cut + 1) << "the retry sends the ending once";
  EXPECT_EQ(app.closeAndWait(), 0);
}

namespace {

// A window manager on the test's display for as long as it lives (the other journeys run without one),
// and its remote control: minimise and bring back the program's windows as a user would.
class WindowManager {
 public:
  WindowManager() {
    process_.setProgram(QStringLiteral("openbox"));
    process_.setArguments({QStringLiteral("--sm-disable")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    started_ = process_.waitForStarted(5000);
    QThread::msleep(500);  // it takes the display
  }
  ~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(2000);
  }
  bool running() const { return started_ && process_.state() == QProcess::Running; }
  // The program's windows that the window manager shows (the top-level one, maybe the view inside it).
  static QStringList windowsOf(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(5000);
    return QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  // A request the window manager acts on, for each of the windows (it ignores the inner view).
  static void each(const QStringList& windows, const QString& action) {
    for (const QString& id : windows) QProcess::execute(QStringLiteral("xdotool"), {action, id});
  }

 private:
  QProcess process_;
  bool started_ = false;
};

}  // namespace

TEST_F(QuizJourney, MinimisedTwiceUnderAWindowManagerTheAttemptEndsOnce) {
  Client& app = startOnQuizzes();
  openQuiz(app, QStringLiteral("بترتيب عشوائي"));
  ASSERT_TRUE(app.click("quizDetailsStart"));
  ASSERT_TRUE(app.waitFor("quizStart"));
  ASSERT_TRUE(app.click("quizStart"));
  ASSERT_TRUE(app.waitFor("startQuizPage", 10000));
  ASSERT_TRUE(app.advanceQuizClock(2000));
  ASSERT_TRUE(counterIs(app, "1/4"));
  // The window manager comes once the attempt runs: it takes over the window as it is, and the steps before
  // run as in every other journey.
  WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox (scripts/setup-deps.sh installs it)";
  QThread::msleep(500);
  const QStringList windows = WindowManager::windowsOf(app.pid());
  ASSERT_FALSE(windows.isEmpty());

  // Away once: minimised, then brought back; the warning says so and closes by itself.
  WindowManager::each(windows, "windowminimize");
  ASSERT_TRUE(waitUntil([&] { return WindowManager::windowsOf(app.pid()).isEmpty(); }, 5000))
      << "the window manager minimised the program";
  WindowManager::each(windows, "windowactivate");
  ASSERT_TRUE(app.waitFor("absenceMessage", 5000));
  EXPECT_TRUE(text(app, "absenceMessage").contains(" 1 ")) << text(app, "absenceMessage").toStdString();
  app.screenshot(artifactsDir() + "/quiz-absence-once.png");
  EXPECT_FALSE(shown(app, "quizResultSummary"));
  ASSERT_TRUE(app.advanceQuizClock(2000));
  ASSERT_TRUE(app.waitFor("absenceMessage", 3000, /*shown=*/false));

  // Away a second time: the limit; the attempt is submitted, and the summary opens once.
  WindowManager::each(windows, "windowminimize");
  ASSERT_TRUE(waitUntil([&] { return WindowManager::windowsOf(app.pid()).isEmpty(); }, 5000));
  WindowManager::each(windows, "windowactivate");
  ASSERT_TRUE(app.waitFor("quizResultSummary", 15000));
  int finals = 0;
  for (const QString& path : server->requestedPaths())
    if (path.startsWith("/api/quiz-final-submit")) ++finals;
  EXPECT_EQ(finals, 1);
  EXPECT_EQ(app.closeAndWait(), 0);
}
