// The quiz screens' rules: countdown text and label, time taken, counters, attempt rows and badges, palette
// circles, option lock and marks, the start button and the answer bodies.
#include "QuizRules.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace QuizRules;

namespace {
// Each case names just the settings it depends on; the rest stay absent from the parsed Quiz, so
// the cases also pin down how missing and null fields are read.
Quiz quizOf(json j) { return Quiz::fromJson(j); }
}  // namespace

TEST(QuizRules, TimerDigitsAndLabel) {
  // Minutes are never carried into hours: 4500 s is 75 minutes and shows as 75:00. A negative
  // remainder is shown as zero rather than with a sign.
  const std::pair<qint64, const char*> digits[] = {
      {0, "00:00"}, {5, "00:05"}, {545, "09:05"}, {3599, "59:59"}, {4500, "75:00"}, {-3, "00:00"}};
  for (const auto& [s, text] : digits) EXPECT_EQ(timerDigits(s), text) << s;

  // Only type 1 selects the whole-quiz label. An unknown type such as 2 and a null both fall back
  // to the section label.
  const std::pair<json, std::string> labels[] = {{1, "Left for the quiz"},
                                                 {0, "Left for this section"},
                                                 {2, "Left for this section"},
                                                 {nullptr, "Left for this section"}};
  for (const auto& [type, key] : labels)
    EXPECT_EQ(timerLabelKey(quizOf({{"question_time_type", type}})), key) << type;
}

TEST(QuizRules, TimerWarning) {
  struct Case {
    json settings;
    qint64 remaining;
    bool warning;
  };
  // The threshold depends on the timer type: 60 s for the whole quiz, 10 s for a single question,
  // both inclusive. Zero left still warns, but a negative remainder does not. A zero or missing
  // question_time means no limit, so 5 s left raises no warning there.
  const Case cases[] = {
      {{{"question_time_type", 1}, {"question_time", 10}}, 61, false},
      {{{"question_time_type", 1}, {"question_time", 10}}, 60, true},
      {{{"question_time_type", 1}, {"question_time", 10}}, 0, true},
      {{{"question_time_type", 0}, {"question_time", 1}}, 11, false},
      {{{"question_time_type", 0}, {"question_time", 1}}, 10, true},
      {{{"question_time_type", 0}, {"question_time", 0}}, 5, false},
      {{{"question_time_type", 1}}, 5, false},
      {{{"question_time_type", 1}, {"question_time", 10}}, -1, false},
  };
  for (const auto& t : cases)
    EXPECT_EQ(timerWarning(quizOf(t.settings), t.remaining), t.warning) << t.settings.dump() << " " << t.remaining;
}

TEST(QuizRules, SpokenWarnings) {
  const json whole = {{"question_time_type", 1}, {"question_time", 10}};
  const json perQuestion = {{"question_time_type", 0}, {"question_time", 2}};
  struct Case {
    json settings;
    qint64 before, now;
    // The announced threshold in seconds, with 0 meaning that nothing is to be said.
    int moment;
  };
  // A moment counts as crossed when it lies below the earlier reading and at or above the new one.
  // So 61 to 60 gives 60, while 60 to 59 and 60 to 60 give 0, which keeps a warning from being
  // repeated on later ticks. Per-question timers have only the ten-second moment, so 61 to 60 is
  // silent there.
  const Case cases[] = {
      {whole, 62, 61, 0},   {whole, 61, 60, 60}, {whole, 60, 59, 0},  {whole, 11, 10, 10}, {whole, 10, 9, 0},
      {whole, 600, 5, 10},  // a jump past both says what is left now
      {whole, 90, 30, 60},  {whole, 5, 0, 0},    {whole, 60, 60, 0},
      {perQuestion, 61, 60, 0}, {perQuestion, 11, 10, 10}, {perQuestion, 120, 3, 10},
      // a period that starts at the moment does not announce it: one minute for the whole quiz
      {{{"question_time_type", 1}, {"question_time", 1}}, 60, 59, 0},
      {{{"question_time_type", 1}, {"question_time", 0}}, 61, 60, 0},
      {whole, 61, -1, 0},
  };
  for (const auto& t : cases)
    EXPECT_EQ(announcementCrossed(quizOf(t.settings), t.before, t.now), t.moment)
        << t.settings.dump() << " " << t.before << "→" << t.now;
  EXPECT_STREQ(announcementKey(60), "One minute left");
  EXPECT_STREQ(announcementKey(10), "Ten seconds left");
  EXPECT_EQ(announcementKey(30), nullptr);
}

TEST(QuizRules, TimeTaken) {
  // The input is decimal minutes, and the fraction times 60 is cut down to whole seconds: 1.15
  // gives 0.15 * 60 = 9, and 0.999 gives 59.94, shown as 59. Text that is no number counts as
  // zero, while a negative value gets its own text. As a double, 1.15 lies slightly below its
  // decimal value, so cutting its binary fraction directly would yield 8 seconds instead of 9.
  const std::pair<const char*, const char*> cases[] = {
      {"1.15", "01:09"}, {"2.5", "02:30"},  {"30.25", "30:15"}, {"25.25", "25:15"}, {"0", "00:00"},
      {"1.5", "01:30"},  {"-0.5", "Invalid Value"},           {"abc", "00:00"},   {"", "00:00"},
      {"0.999", "00:59"}, {"3", "03:00"},  {"1e1", "10:00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(timeStringFromDecimal(value), text) << value;
  // A binary value is read as the decimal that writes it.
  EXPECT_EQ(timeStringFromDouble(1.15), "01:09");
  EXPECT_EQ(timeStringFromDouble(-0.5), "Invalid Value");
}

TEST(QuizRules, ResultCounters) {
  // 10 questions: 6 right, 2 skipped (one of them flagged right by the server), 1 without flags.
  json questions = json::array();
  // The flags are passed as json so that a question can carry null for both.
  auto q = [](json submit, json wrong) { return json{{"qus", "q"}, {"type", "M"}, {"isSubmit", submit}, {"isWrong", wrong}}; };
  for (int i = 0; i < 5; ++i) questions.push_back(q(true, false));
  questions.push_back(q(false, false));
  questions.push_back(q(false, true));
  questions.push_back(q(true, true));
  questions.push_back(q(true, true));
  questions.push_back(q(nullptr, nullptr));
  const QuizResultModel preview = QuizResultModel::fromJson(
      {{"success", true},
       {"data", {{"id", 1}, {"created_at", "2024-01-05"}, {"start_at", "2024-01-05"}, {"publish", 1}, {"questions", questions}}}});
  // Right counts isWrong == false, 5 + 1 = 6. Wrong is the remainder, 10 - 6 = 4, so the question
  // without flags falls there. Skipped counts isSubmit == false and overlaps the other two, so the
  // three numbers need not add up to 10.
  const Counters c = counters(preview);
  EXPECT_EQ(correctText(c), "6/10");
  EXPECT_EQ(wrongText(c), "4/ 10");
  EXPECT_EQ(skippedText(c), "2/10");
  EXPECT_TRUE(published(preview));
  EXPECT_EQ(correctText(counters(QuizResultModel{})), "0/0");
  EXPECT_FALSE(published(QuizResultModel{}));
}

TEST(QuizRules, AttemptRows) {
  auto line = [](json test, json score, json total, json publish, json status) {
    return json{{"quiz_test_id", test}, {"score", score}, {"totalScore", total}, {"publish", publish}, {"status", status}};
  };
  struct Case {
    const char* what;
    json result;
    const char* mark;
    const char* percentage;
    const char* verdict;
    Badge badge;
  };
  // Only lines whose quiz_test_id equals the attempt's id, 7 here, are considered. The percentage
  // is rounded to two decimals, 7 / 9 giving 77.78, and stays empty when the total is 0, where
  // there is nothing to divide by. An unpublished line reads PENDING even if its status says
  // Failed.
  const Case cases[] = {
      {"published pass", json::array({line(7, 7, 9, 1, "Passed")}), "7/9", "77.78", "Passed", Badge::Other},
      {"published fail", json::array({line(7, 2, 9, 1, "Failed")}), "2/9", "22.22", "Failed", Badge::Failed},
      {"pending whatever the status", json::array({line(7, 2, 9, 0, "Failed")}), "2/9", "22.22", "PENDING", Badge::Pending},
      {"the last match wins", json::array({line(7, 1, 9, 1, "Failed"), line(8, 9, 9, 1, "Passed"), line(7, 9, 9, 1, "Passed")}),
       "9/9", "100.00", "Passed", Badge::Other},
      {"no matching line", json::array({line(8, 9, 9, 1, "Passed")}), "0/0", "", "", Badge::Other},
      {"no lines", nullptr, "0/0", "", "", Badge::Other},
      {"total 0", json::array({line(7, 0, 0, 1, "Passed")}), "0/0", "", "Passed", Badge::Other},
      {"published without a status", json::array({line(7, 5, 10, 1, nullptr)}), "5/10", "50.00", "", Badge::Other},
  };
  for (const auto& c : cases) {
    json d = {{"id", 7}, {"start_at", "2024-01-05 10:00:00"}, {"result", c.result}};
    const AttemptRow row = attemptRow(MyQuizResultsData::fromJson(d));
    EXPECT_EQ(row.date, "Jan 5, 2024") << c.what;
    EXPECT_EQ(row.mark, c.mark) << c.what;
    EXPECT_EQ(row.percentage, c.percentage) << c.what;
    EXPECT_EQ(row.verdict, c.verdict) << c.what;
    EXPECT_EQ(row.badge, c.badge) << c.what;
  }
}

TEST(QuizRules, PaletteLockMarksAndStart) {
  // The arguments are submitted, current and unsent, the last one optional. Submitted outranks
  // Unsent, which outranks Current.
  EXPECT_EQ(circle(false, false), Circle::Plain);
  EXPECT_EQ(circle(false, true), Circle::Current);
  EXPECT_EQ(circle(true, true), Circle::Submitted);
  EXPECT_EQ(circle(true, false), Circle::Submitted);
  EXPECT_EQ(circle(false, true, true), Circle::Unsent) << "the mark of an unsent answer shows on the shown question too";
  EXPECT_EQ(circle(false, false, true), Circle::Unsent);
  EXPECT_EQ(circle(true, false, true), Circle::Submitted);

  // Unanswered: neither accepted nor waiting to be sent again.
  EXPECT_EQ(unanswered({}, {}), 0);
  // Question 0 is accepted and question 1 is waiting, which leaves two. In the next case question
  // 1 has both flags and must be subtracted once, not twice.
  EXPECT_EQ(unanswered({true, false, false, false}, {false, true, false, false}), 2);
  EXPECT_EQ(unanswered({true, true}, {false, true}), 0);

  struct Lock {
    json review;
    bool submitted, locked;
  };
  // Options lock only after submission, and only when question_review is not 1; null behaves like
  // 0.
  for (const Lock& l : {Lock{0, true, true}, Lock{0, false, false}, Lock{1, true, false}, Lock{nullptr, true, true}})
    EXPECT_EQ(optionsLocked(quizOf({{"question_review", l.review}}), l.submitted), l.locked) << l.review << l.submitted;

  struct Mark {
    json eachSubmit;
    bool submitted;
    std::int64_t status;
    OptionMark mark;
  };
  // A mark needs both the setting and a submitted answer. It then follows the option's own status;
  // whether the option was ticked is not an input.
  for (const Mark& m : {Mark{1, true, 1, OptionMark::Right}, Mark{1, true, 0, OptionMark::Wrong},
                        Mark{1, false, 1, OptionMark::None}, Mark{0, true, 1, OptionMark::None}})
    EXPECT_EQ(optionMark(quizOf({{"show_result_each_submit", m.eachSubmit}}), m.submitted, m.status), m.mark)
        << m.eachSubmit << m.submitted << m.status;

  // Starting requires multiple_attend to be 1; a missing setting or no quiz at all refuses.
  EXPECT_TRUE(canStart(quizOf({{"multiple_attend", 1}})));
  EXPECT_FALSE(canStart(quizOf({{"multiple_attend", 0}})));
  EXPECT_FALSE(canStart(quizOf(json::object())));
  EXPECT_FALSE(canStart(std::nullopt));

  EXPECT_TRUE(hasTimeLimit(quizOf({{"question_time", 10}})));
  EXPECT_FALSE(hasTimeLimit(quizOf({{"question_time", 0}})));
  EXPECT_FALSE(hasTimeLimit(quizOf(json::object())));
}

TEST(QuizRules, AnswerBodies) {
  std::vector<json> ticked;
  toggle(ticked, 11);
  toggle(ticked, 12);
  toggle(ticked, 13);
  toggle(ticked, 11);  // unticked: leaves
  toggle(ticked, 11);  // ticked again: last
  // Comparing the dumped text also fixes the key order, which a comparison of json objects would
  // not.
  EXPECT_EQ(answerBody("M", 5, 900, ticked, "").dump(),
            R"({"type":"M","assign_id":5,"quiz_test_id":900,"ans":[12,13,11]})");
  EXPECT_EQ(answerBody("M", "5", 900, {}, "x").dump(), R"({"type":"M","assign_id":"5","quiz_test_id":900,"ans":[]})");
  // The ticks are passed in but ignored for a text type, and the trailing space of the typed
  // answer is kept.
  EXPECT_EQ(answerBody("S", 6, 900, ticked, "blue ").dump(),
            R"({"type":"S","assign_id":6,"quiz_test_id":900,"ans":"blue "})");
  // The expected body is built with ordered_json because plain json sorts its keys; dumping it
  // also escapes the line break in the same way.
  EXPECT_EQ(answerBody("L", 7, 900, {}, "مرحبا\nworld").dump(),
            nlohmann::ordered_json({{"type", "L"}, {"assign_id", 7}, {"quiz_test_id", 900}, {"ans", "مرحبا\nworld"}}).dump());
  // An absent type becomes null instead of being dropped, so later types keep their positions.
  EXPECT_EQ(finalBody(900, {"M", std::nullopt, "L"}).dump(), R"({"quiz_test_id":900,"type":["M",null,"L"]})");
}
