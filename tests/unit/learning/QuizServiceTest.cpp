// A quiz attempt against a recording server on real sockets, on a clock moved by hand: what goes out on the
// wire (bodies, key order, ticks in tick order, types in shown order, bodiless start and preview), the
// countdown (expiry, restart, stop), the pause after an accepted answer, absences, and an ending that
// happens once and only counts when the server accepted it.
#include "ServiceTest.h"

#include "CustomSnackBar.h"
#include "DemoServer.h"
#include "HomeController.h"
#include "QuestionController.h"
#include "QuizClock.h"
#include "QuizController.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// A quiz course (id 5, quiz 21) with `n` questions of the types in turn M, S, L (slot ids 100 + i; the M
// options 1000 + 10 i + k, the second one right).
json quizCourse(int n, json settings) {
  json assign = json::array();
  const char* types[] = {"M", "S", "L"};
  for (int i = 0; i < n; ++i) {
    json options = json::array();
    if (i % 3 == 0)
      for (int k = 0; k < 3; ++k)
        options.push_back({{"id", 1000 + 10 * i + k}, {"title", "o" + std::to_string(k)}, {"status", k == 1 ? 1 : 0}});
    assign.push_back({{"id", 100 + i},
                      {"question_bank", {{"id", 100 + i}, {"type", types[i % 3]}, {"question", "<p>q</p>"},
                                         {"marks", 1}, {"question_mu", options}}}});
  }
  json quiz = {{"id", 21}, {"title", "Check"}, {"assign", assign}};
  for (auto& [k, v] : settings.items()) quiz[k] = v;
  return {{"success", true}, {"data", {{"id", 5}, {"title", "Quiz course"}, {"quiz_id", 21}, {"quiz", quiz}}}};
}

const char* kStart = R"({"success":true,"data":{"user_id":1,"course_id":"5","quiz_id":"21","start_at":"2024-01-05T10:00:00Z","id":900}})";
const char* kPreview = R"({"success":true,"message":"","data":{"id":900,"created_at":"2024-01-05","start_at":"2024-01-05",
  "duration":"1.15","publish":1,"questions":[{"qus":"q","type":"M","isSubmit":true,"isWrong":false}]}})";

class QuizAttemptTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    QuizClock::setCurrent(&clock);
    Registry::lazyPut<HomeController>([] { return new HomeController; }, true);
    Registry::lazyPut<QuizController>([] { return new QuizController; }, true);
    CustomSnackBar::instance()->dismiss();
    LocalStore::instance().setToken("tok-abc-123");
    server.answer("/api/quiz-start/5/21", 200, kStart);
    server.answer("/api/quiz-result/5/21", 200, R"({"success":true,"data":[]})");
    server.answer("/api/quiz-single-submit", 200, R"({"success":true})");
    server.answer("/api/quiz-final-submit", 200, R"({"success":true})");
    server.answer("/api/quiz-result-preview/900", 200, kPreview);
  }
  void TearDown() override {
    qc.reset();
    QuizClock::setCurrent(nullptr);
  }
  QuizController& quiz() { return *Registry::find<QuizController>(); }
  // Loads the quiz's details, opens the attempt and starts it on the controller.
  QuestionController& begin(int questions, json settings) {
    server.answer("/api/get-quiz-details/5", 200, quizCourse(questions, settings).dump());
    quiz().setQuizDetailsId(5);
    QCoro::waitFor(quiz().getMyQuizDetails());
    EXPECT_TRUE(QCoro::waitFor(quiz().startQuiz()));
    qc = std::make_unique<QuestionController>();
    qc->start();
    return *qc;
  }
  // Lets the network answers arrive.
  void settle(QuestionController& c) {
    QTest::qWaitFor([&] { return !c.isSubmitting() && !c.isProcessingResult(); }, 5000);
    QTest::qWait(30);
  }
  std::size_t sent(const std::string& path) { return server.requestsTo(path).size(); }

  ManualQuizClock clock;
  std::unique_ptr<QuestionController> qc;
};

}  // namespace

TEST_F(QuizAttemptTest, WhatGoesOutOnTheWire) {
  auto& c = begin(3, {{"question_time_type", 1}, {"question_time", 10}});
  const auto start = server.requestsTo("/api/quiz-start/5/21");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].method, "POST");
  EXPECT_TRUE(start[0].body.empty());
  EXPECT_EQ(start[0].header("Authorization"), "Bearer tok-abc-123");
  EXPECT_EQ(server.requestsTo("/api/get-quiz-details/5")[0].header("Authorization").find("tok-abc-123"),
            std::string::npos);

  // Ticks in tick order; an unticked option leaves the answer.
  for (int id : {1002, 1000, 1001, 1000}) c.toggleOption(0, id);
  c.press(0);
  settle(c);
  c.setAnswerText(1, "blue ");
  c.press(1);
  settle(c);
  const auto answers = server.requestsTo("/api/quiz-single-submit");
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].body, R"({"type":"M","assign_id":100,"quiz_test_id":900,"ans":[1002,1001]})");
  EXPECT_EQ(answers[1].body, R"({"type":"S","assign_id":101,"quiz_test_id":900,"ans":"blue "})");
  EXPECT_EQ(answers[0].header("Authorization"), "Bearer tok-abc-123");
  EXPECT_EQ(c.submittedFlags(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(c.questionNumber(), 3);

  QSignalSpy summary(&c, &QuestionController::summaryReady);
  c.skipPress(2);  // leaving the last question ends the attempt
  settle(c);
  const auto finals = server.requestsTo("/api/quiz-final-submit");
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0].body, R"({"quiz_test_id":900,"type":["M","S","L"]})");
  const auto preview = server.requestsTo("/api/quiz-result-preview/900");
  ASSERT_EQ(preview.size(), 1u);
  EXPECT_TRUE(preview[0].body.empty());
  EXPECT_EQ(summary.count(), 1);
  EXPECT_EQ(c.timeTaken(), "Time taken: 01:09 minute(s)");
  EXPECT_EQ(c.correctText(), "1/1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return sent("/api/quiz-result/5/21") >= 2u; }, 5000))
      << "the details and the attempts are reloaded after the attempt";
}

TEST_F(QuizAttemptTest, ShuffledOrderIsTheOrderSent) {
  // Over a few starts of a random quiz the order changes, and the final types follow the shown order.
  std::set<std::vector<std::int64_t>> orders;
  for (int run = 0; run < 6; ++run) {
    auto& c = begin(9, {{"question_time_type", 1}, {"question_time", 10}, {"random_question", 1}});
    std::vector<std::int64_t> order;
    std::vector<std::optional<std::string>> types;
    for (const auto& a : c.attemptQuestions()) {
      order.push_back(a.id.get<std::int64_t>());
      types.push_back(a.questionBank->type);
    }
    EXPECT_EQ(c.questionTypes(), types);
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(QuizAttemptTest, CountdownOnTheClock) {
  struct Case {
    const char* what;
    json settings;
    std::function<void(QuestionController&)> act;
    int number;          // question shown afterwards
    std::size_t finals;  // final submissions sent
  };
  const Case cases[] = {
      {"a per-question period runs out: the next question, nothing sent",
       {{"question_time_type", 0}, {"question_time", 2}},
       [&](QuestionController& c) {
         clock.advance(119'000);
         EXPECT_EQ(c.remainingSeconds(), 1);
         EXPECT_EQ(c.timerText(), "00:01 minute(s)");
         EXPECT_TRUE(c.timerWarning());
         clock.advance(1'000);
       },
       2, 0},
      {"a palette tap gives a fresh period",
       {{"question_time_type", 0}, {"question_time", 2}},
       [&](QuestionController& c) {
         clock.advance(100'000);
         c.questionSelect(2);
         clock.advance(100'000);
         EXPECT_EQ(c.remainingSeconds(), 20);
       },
       3, 0},
      {"every per-question period runs out: the attempt ends once",
       {{"question_time_type", 0}, {"question_time", 1}},
       [&](QuestionController&) { clock.advance(10 * 60'000); },
       3, 1},
      {"the whole-quiz period runs out wherever the student is",
       {{"question_time_type", 1}, {"question_time", 10}},
       [&](QuestionController& c) {
         c.questionSelect(1);
         EXPECT_EQ(c.timerText(), "10:00 minute(s)");
         EXPECT_FALSE(c.timerWarning());
         clock.advance(9 * 60'000);
         EXPECT_TRUE(c.timerWarning()) << "the last minute of the quiz";
         clock.advance(10 * 60'000);
         clock.advance(10 * 60'000);
       },
       2, 1},
      {"75 minutes show as 75:00", {{"question_time_type", 1}, {"question_time", 75}},
       [&](QuestionController& c) { EXPECT_EQ(c.timerText(), "75:00 minute(s)"); }, 1, 0},
      {"no time limit: no countdown, nothing runs out", {{"question_time_type", 1}, {"question_time", 0}},
       [&](QuestionController& c) {
         EXPECT_FALSE(c.hasCountdown());
         clock.advance(24 * 3600'000);
       },
       1, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    const std::size_t before = sent("/api/quiz-final-submit");
    auto& c = begin(3, t.settings);
    t.act(c);
    settle(c);
    EXPECT_EQ(c.questionNumber(), t.number);
    EXPECT_EQ(sent("/api/quiz-final-submit") - before, t.finals);
    EXPECT_EQ(sent("/api/quiz-single-submit"), 0u);
  }
}

TEST_F(QuizAttemptTest, WarningsAreSpokenAtTheirMoments) {
  struct Case {
    const char* what;
    json settings;
    std::vector<std::pair<qint64, QString>> steps;  // time moved on, then the announcement shown
    int changes;                                    // each warning said once: shown, then cleared
  };
  const Case cases[] = {
      {"the whole quiz: a minute and ten seconds before the end, each for a few seconds",
       {{"question_time_type", 1}, {"question_time", 10}},
       {{530'000, ""}, {10'000, "One minute left"}, {5'000, ""}, {44'000, ""}, {1'000, "Ten seconds left"},
        {5'000, ""}},
       4},
      {"each question: ten seconds before its end, again for the next question",
       {{"question_time_type", 0}, {"question_time", 1}},
       {{49'000, ""}, {1'000, "Ten seconds left"}, {10'000, ""}, {50'000, "Ten seconds left"}},
       3},
      {"no time limit: nothing to say", {{"question_time_type", 1}, {"question_time", 0}}, {{3600'000, ""}}, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    auto& c = begin(3, t.settings);
    QSignalSpy spoken(&c, &QuestionController::announcementChanged);
    for (const auto& [ms, text] : t.steps) {
      clock.advance(ms);
      EXPECT_EQ(c.announcement(), text) << "after " << ms << " ms more";
    }
    EXPECT_EQ(spoken.count(), t.changes);
  }
}

TEST_F(QuizAttemptTest, KeysTickOptionsAndSendOnce) {
  auto& c = begin(3, {{"question_time_type", 1}, {"question_time", 10}, {"losing_focus_acceptance_number", 3}});
  EXPECT_FALSE(c.keyPressed(Qt::Key_1)) << "inert during the warm-up";
  clock.advance(2'000);
  ASSERT_FALSE(c.isWarmingUp());
  auto ticks = [&] {
    std::vector<int> on;
    for (int id : {1000, 1001, 1002})
      if (c.isTicked(0, id)) on.push_back(id);
    return on;
  };
  struct Case {
    const char* what;
    int key;
    int modifiers;
    bool handled;
    std::vector<int> ticked;
  };
  const Case cases[] = {
      {"2 ticks the second option", Qt::Key_2, 0, true, {1001}},
      {"1 ticks the first", Qt::Key_1, 0, true, {1000, 1001}},
      {"2 again unticks the second", Qt::Key_2, 0, true, {1000}},
      {"no fourth option", Qt::Key_4, 0, false, {1000}},
      {"9 past the options", Qt::Key_9, 0, false, {1000}},
      {"Ctrl+3 is not the quiz's", Qt::Key_3, Qt::ControlModifier, false, {1000}},
      {"Alt+3 neither", Qt::Key_3, Qt::AltModifier, false, {1000}},
      {"a letter does nothing", Qt::Key_A, 0, false, {1000}},
      {"the keypad's 3 ticks the third", Qt::Key_3, Qt::KeypadModifier, true, {1000, 1002}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    EXPECT_EQ(c.keyPressed(t.key, t.modifiers), t.handled);
    EXPECT_EQ(ticks(), t.ticked);
  }
  // The absence warning holds the keys.
  c.windowShown(false);
  c.windowShown(true);
  ASSERT_FALSE(c.absenceMessage().isEmpty());
  EXPECT_FALSE(c.keyPressed(Qt::Key_1));
  EXPECT_EQ(ticks(), (std::vector<int>{1000, 1002}));
  clock.advance(2'000);
  ASSERT_TRUE(c.absenceMessage().isEmpty());

  // Enter sends once: a second Enter while the answer is on its way does nothing.
  EXPECT_TRUE(c.keyPressed(Qt::Key_Return));
  EXPECT_FALSE(c.keyPressed(Qt::Key_Enter));
  EXPECT_FALSE(c.keyPressed(Qt::Key_2));
  settle(c);
  const auto answers = server.requestsTo("/api/quiz-single-submit");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body, R"({"type":"M","assign_id":100,"quiz_test_id":900,"ans":[1000,1002]})");
  ASSERT_EQ(c.questionNumber(), 2);

  // A text question: digits are not options, Enter with nothing typed asks for the text.
  EXPECT_FALSE(c.keyPressed(Qt::Key_1));
  EXPECT_TRUE(c.keyPressed(Qt::Key_Enter));
  EXPECT_EQ(c.fieldError(1), "Please type something");
  settle(c);
  EXPECT_EQ(server.requestsTo("/api/quiz-single-submit").size(), 1u);
}

TEST_F(QuizAttemptTest, AnEarlierDetailsLoadNeverOverwritesALaterOne) {
  // The reload after an attempt is still on its way when another quiz is opened: its late answer is dropped
  // and the later load alone ends the busy flag.
  json other = quizCourse(0, {{"question_time", 5}});
  other["data"]["id"] = 6;
  other["data"]["quiz"]["title"] = "Other";
  server.answer("/api/get-quiz-details/5", 200, quizCourse(2, {}).dump());
  server.answer("/api/get-quiz-details/6", 200, other.dump());
  server.answer("/api/quiz-result/6/21", 200, R"({"success":true,"data":[]})");
  server.delay("/api/get-quiz-details/5", 600);
  quiz().setQuizDetailsId(5);
  auto earlier = quiz().getMyQuizDetails();
  quiz().setQuizDetailsId(6);
  QCoro::waitFor(quiz().getMyQuizDetails());
  EXPECT_EQ(quiz().quizDetails().id, 6);
  EXPECT_FALSE(quiz().isLoadingDetails());
  QCoro::waitFor(std::move(earlier));
  EXPECT_EQ(server.requestsTo("/api/get-quiz-details/5").size(), 1u);
  EXPECT_EQ(quiz().quizDetails().id, 6);
  EXPECT_EQ(quiz().quizTitle(), "Other");
  EXPECT_FALSE(quiz().isLoadingDetails());
}

TEST_F(QuizAttemptTest, PauseAfterAnAcceptedAnswerAndItsRace) {
  auto& c = begin(3, {{"question_time_type", 0}, {"question_time", 1}, {"show_result_each_submit", 1}});
  c.toggleOption(0, 1001);
  c.press(0);
  settle(c);
  EXPECT_EQ(c.optionMark(0, 1001), 1);
  EXPECT_EQ(c.optionMark(0, 1000), 2);
  EXPECT_EQ(c.questionNumber(), 1) << "the marks stay in view for a moment";
  clock.advance(2'999);
  EXPECT_EQ(c.questionNumber(), 1);
  clock.advance(1);
  EXPECT_EQ(c.questionNumber(), 2);

  // A move during the pause cancels it: the pause never skips a question unseen.
  c.setAnswerText(1, "x");
  c.press(1);
  settle(c);
  c.questionSelect(0);
  clock.advance(3'000);
  EXPECT_EQ(c.questionNumber(), 1);
}

TEST_F(QuizAttemptTest, AbsencesEndTheAttemptOnce) {
  auto& c = begin(3, {{"question_time_type", 1}, {"question_time", 10}, {"losing_focus_acceptance_number", 2}});
  c.windowShown(false);
  c.windowShown(false);  // still away: one absence
  c.windowShown(true);
  EXPECT_EQ(c.absenceMessage(), "You have been out of Quiz 1 times");
  clock.advance(2'000);
  EXPECT_TRUE(c.absenceMessage().isEmpty()) << "the dialog closes by itself";
  c.windowShown(true);  // focus only: not an absence
  c.windowShown(false);
  c.windowShown(true);
  EXPECT_EQ(c.absenceMessage(), "You have been out of Quiz 2 times, Your answer has been submitted.");
  // The ending has started: the countdown, another absence and a press no longer act.
  clock.advance(10 * 60'000);
  c.windowShown(false);
  c.windowShown(true);
  c.press(0);
  settle(c);
  EXPECT_EQ(sent("/api/quiz-final-submit"), 1u);
  EXPECT_EQ(sent("/api/quiz-single-submit"), 0u);
  EXPECT_EQ(c.absences(), 2);
}

// The quiz screen is drawn in a view embedded in the program's window; the window manager minimises the
// program's window, not the view: either one minimised or hidden is an absence.
TEST_F(QuizAttemptTest, TheOuterWindowMinimisedIsAnAbsenceToo) {
  auto& c = begin(3, {{"question_time_type", 1}, {"question_time", 10}});
  QWindow outer;
  QWindow view(&outer);
  outer.show();
  view.show();
  c.watchWindow(&view);
  outer.showMinimized();
  QTest::qWait(20);
  outer.showNormal();
  QTest::qWait(20);
  EXPECT_EQ(c.absences(), 1);
  EXPECT_EQ(c.absenceMessage(), "You have been out of Quiz 1 times");
  view.hide();
  QTest::qWait(20);
  view.show();
  QTest::qWait(20);
  EXPECT_EQ(c.absences(), 2);
  outer.requestActivate();  // focus alone: no absence
  QTest::qWait(20);
  EXPECT_EQ(c.absences(), 2);
}

TEST_F(QuizAttemptTest, RefusalsAndFailures) {
  auto& c = begin(3, {{"question_time_type", 1}, {"question_time", 10}});
  // Nothing ticked / nothing typed: nothing is sent.
  c.press(0);
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Please select an option");
  c.press(1);
  EXPECT_EQ(c.fieldError(1), "Please type something");
  EXPECT_EQ(sent("/api/quiz-single-submit"), 0u);

  // A refused answer and an offline one: the same message, the ticks kept, the question still shown.
  c.toggleOption(0, 1001);
  server.answer("/api/quiz-single-submit", 422, R"({"success":false})");
  c.press(0);
  settle(c);
  EXPECT_EQ(CustomSnackBar::instance()->message(), "Error submitting answer");
  EXPECT_FALSE(c.isSubmitted(0));
  EXPECT_TRUE(c.isTicked(0, 1001));
  EXPECT_EQ(c.questionNumber(), 1);
  CustomSnackBar::instance()->dismiss();
  server.answer("/api/quiz-single-submit", 200, "{}");
  Deployment d = Deployment::current();
  const Deployment online = d;
  d.serverOrigin = "http://127.0.0.1:9";
  Deployment::setCurrent(d);
  c.press(0);
  settle(c);
  // Offline: never silent, kept as unsent (three sends, none on the wire) and sent before the ending.
  EXPECT_EQ(CustomSnackBar::instance()->message(), "The answer will be sent again before the quiz ends");
  EXPECT_FALSE(c.isSubmitted(0));
  EXPECT_TRUE(c.isUnsent(0));
  Deployment::setCurrent(online);

  // A refused ending shows no summary; trying again once the server accepts it does.
  QSignalSpy summary(&c, &QuestionController::summaryReady);
  server.answer("/api/quiz-final-submit", 500, R"({"message":"busy"})");
  c.finalSubmit();
  settle(c);
  EXPECT_EQ(summary.count(), 0);
  EXPECT_FALSE(c.endFailure().isEmpty());
  EXPECT_FALSE(c.isProcessingResult());
  EXPECT_TRUE(c.isSubmitted(0)) << "the unsent answer went first";
  server.answer("/api/quiz-final-submit", 200, "{}");
  c.retryEnding();
  settle(c);
  EXPECT_EQ(summary.count(), 1);
  EXPECT_TRUE(c.endFailure().isEmpty());
  EXPECT_EQ(sent("/api/quiz-single-submit"), 2u) << "the refused one and the unsent one, once each";
}

TEST_F(QuizAttemptTest, NoQuestionsAndUnreadablePreview) {
  auto& c = begin(0, {{"question_time_type", 1}, {"question_time", 10}});
  EXPECT_FALSE(c.hasCountdown());
  EXPECT_EQ(c.questionCount(), 0);
  struct Case {
    int status;
    const char* body;
  };
  // An unreadable or refused preview: the summary's waiting form, with no counters.
  for (const Case& p : {Case{200, R"({"success":true,"data":{"questions":[{"option":[{}]}]}})"},
                        Case{404, R"({"message":"no"})"}}) {
    server.answer("/api/quiz-result-preview/900", p.status, p.body);
    QSignalSpy summary(&c, &QuestionController::summaryReady);
    c.finalSubmit();  // leaving closes the attempt
    settle(c);
    EXPECT_EQ(summary.count(), 1) << p.body;
    EXPECT_FALSE(c.resultPublished());
    EXPECT_EQ(c.timeTaken(), "Time taken: 00:00 minute(s)");
  }
  EXPECT_EQ(sent("/api/quiz-final-submit"), 2u);
}

// The clock automated runs use: real time that can also jump. A jump runs what fell due within it, in due
// order, each with "now" at its due time; what a callback schedules or cancels is respected; what is not
// due yet still comes on time.
TEST(JumpingQuizClock, JumpsRunWhatFellDueAndTheRestComesOnTime) {
  JumpingQuizClock clock;
  std::vector<std::string> ran;
  const qint64 start = clock.now();
  clock.after(5000, [&] { ran.push_back("5s"); });
  const quint64 cancelled = clock.after(2000, [&] { ran.push_back("cancelled"); });
  clock.after(1000, [&] {
    EXPECT_GE(clock.now() - start, 1000);
    EXPECT_LT(clock.now() - start, 1500) << "now is the callback's due time, not the jump's end";
    ran.push_back("1s");
    clock.cancel(cancelled);
    clock.after(500, [&] { ran.push_back("1s+500"); });  // due within the same jump
  });
  clock.after(60000, [&] { ran.push_back("60s"); });
  clock.after(100, [&] { ran.push_back("on time"); });
  clock.jump(-50);  // time never goes back
  EXPECT_TRUE(ran.empty());
  // Real time: only the 100 ms one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ran.empty(); }, 2000));
  EXPECT_EQ(ran, std::vector<std::string>{"on time"});
  clock.jump(10000);
  EXPECT_GE(clock.now() - start, 10000);
  EXPECT_EQ(ran, (std::vector<std::string>{"on time", "1s", "1s+500", "5s"}));
  EXPECT_EQ(clock.pending(), 1);
  // A callback scheduled after the jump counts from the new "now".
  clock.after(50, [&] { ran.push_back("after the jump"); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran.size() == 5; }, 2000));
  EXPECT_EQ(ran.back(), "after the jump");
  EXPECT_EQ(clock.pending(), 1);
}


// Answers lost on the way, against the demo server and its faults: an answer that gets no reply in time or
// whose connection is cut is sent three times, then kept and marked unsent while the student goes on; the
// attempt is submitted only after every unsent answer reached the server.
TEST_F(QuizAttemptTest, LostAnswersAreSentAgainBeforeTheEnd) {
  DemoServer demo;
  Deployment d = Deployment::current();
  d.serverOrigin = QString::fromStdString(demo.origin);
  d.apiKey = "VELLORADEV";
  Deployment::setCurrent(d);
  const std::string token = demo.login();
  ASSERT_FALSE(token.empty());
  LocalStore::instance().setToken(QString::fromStdString(token));
  quiz().setQuizDetailsId(20008);  // "Ten minutes, results after each answer": M, S, L in this order
  QCoro::waitFor(quiz().getMyQuizDetails());
  ASSERT_TRUE(QCoro::waitFor(quiz().startQuiz()));
  qc = std::make_unique<QuestionController>();
  auto& c = *qc;
  c.setAnswerTimeout(400);
  c.start();
  ASSERT_EQ(c.questionCount(), 3);
  const std::string answers = "/api/quiz-single-submit";

  // No reply in time, three times: kept, marked, and the student is on the next question.
  demo.fault({{"path", answers}, {"delay_ms", 1500}, {"times", 3}});
  c.toggleOption(0, c.options(0).at(1).toMap().value("id"));
  c.press(0);
  settle(c);
  EXPECT_TRUE(c.isUnsent(0));
  EXPECT_FALSE(c.isSubmitted(0));
  EXPECT_EQ(c.circle(0), 3);
  EXPECT_EQ(c.questionNumber(), 2);
  EXPECT_EQ(CustomSnackBar::instance()->message(), "The answer will be sent again before the quiz ends");
  EXPECT_TRUE(QTest::qWaitFor([&] { return demo.requestsTo(answers) == 3; }, 5000)) << demo.requestsTo(answers);

  // Cut once on the way out: sent again at once, and accepted.
  demo.fault({{"path", answers}, {"drop", true}, {"times", 1}});
  c.setAnswerText(1, "كلمة");
  c.press(1);
  settle(c);
  EXPECT_TRUE(c.isSubmitted(1));
  EXPECT_FALSE(c.isUnsent(1));
  EXPECT_EQ(demo.requestsTo(answers), 5);
  clock.advance(3000);  // the marks' pause after an accepted answer
  EXPECT_EQ(c.questionNumber(), 3);
  EXPECT_EQ(c.leaveDetail(), "Unanswered questions: 1") << "an unsent answer is an answer";

  // The last answer's connection cut three times: kept too, and the attempt ends with it. While an unsent
  // answer is still lost on the way out, nothing is submitted and no summary opens.
  QSignalSpy summary(&c, &QuestionController::summaryReady);
  const std::string finals = "/api/quiz-final-submit";
  demo.fault({{"path", answers}, {"drop", true}, {"times", 6}});
  c.setAnswerText(2, "long");
  c.press(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !c.endFailure().isEmpty(); }, 10000));
  settle(c);
  EXPECT_TRUE(c.isUnsent(2));
  EXPECT_EQ(summary.count(), 0);
  EXPECT_EQ(demo.requestsTo(finals), 0);
  EXPECT_EQ(demo.requestsTo(answers), 11) << "three for the last answer, three for the first one again";
  EXPECT_TRUE(c.isUnsent(0));

  // Once they get through: both answers, then the final submission, once; the server holds them.
  demo.clearFaults();
  c.retryEnding();
  EXPECT_TRUE(QTest::qWaitFor([&] { return summary.count() > 0 || !c.endFailure().isEmpty(); }, 10000));
  EXPECT_EQ(summary.count(), 1);
  EXPECT_EQ(demo.requestsTo(finals), 1);
  EXPECT_EQ(demo.requestsTo(answers), 13);
  EXPECT_EQ(c.unsentFlags(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(c.submittedFlags(), (std::vector<bool>{true, true, true}));
  ASSERT_TRUE(c.resultPreview().data);
  const auto& questions = c.resultPreview().data->questions;
  ASSERT_EQ(questions.size(), 3u);
  for (const auto& q : questions) EXPECT_EQ(q.isSubmit, true) << q.qus.value_or("");
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
