// The quiz screens' rules with a number or a condition: the countdown's text and label, the time taken,
// the result counters, an attempt's row (score, percentage, verdict, badge), the palette circle, the option
// lock and marks, the start button and the single-answer body. The screens only show their results.
#pragma once

#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuestionResultModel.h"
#include "Model/Quiz/Quiz.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace QuizRules {

// "MM:SS" of the seconds left: whole minutes (75 minutes show 75:00, not 15:00) and seconds, two digits each.
QString timerDigits(qint64 remainingSeconds);
// The label's key: "Left for the quiz" when the limit is exactly the whole quiz's (question_time_type 1),
// "Left for this section" otherwise.
const char* timerLabelKey(const Quiz& quiz);

// A duration in minutes with a fraction, as "HH:MM": hours = the whole part (not folded into a day: 30.25 is
// 30:15), minutes = the fraction of a minute times 60, truncated. The decimal text is read exactly, so 1.15
// is 01:09 (not 01:08 as its binary value would give). A negative value is "Invalid Value"; a text that is
// not a number reads as 0.
QString timeStringFromDecimal(const QString& minutes);
QString timeStringFromDouble(double minutes);

// The summary's counters over a result preview.
struct Counters {
  int total = 0;
  int correct = 0;  // isWrong false
  int skipped = 0;  // isSubmit false
};
Counters counters(const QuizResultModel& preview);
QString correctText(const Counters& c);  // "6/10"
QString wrongText(const Counters& c);    // "4/ 10"
QString skippedText(const Counters& c);  // "2/10"
bool published(const QuizResultModel& preview);  // publish equals 1

// One attempt of the Results tab. The score line is the last one whose quiz_test_id equals the attempt's id.
enum class Badge { Pending = 0, Failed = 1, Other = 2 };
struct AttemptRow {
  QString date;        // "Jan 5, 2024"
  QString mark;        // "7/9" (0/0 without a score line)
  QString percentage;  // "77.78" (empty without a score line or with a total of 0)
  QString verdict;     // "PENDING" for an unpublished line, the status as it comes, or empty
  Badge badge = Badge::Other;
};
AttemptRow attemptRow(const MyQuizResultsData& attempt);

// The palette circle of question i: submitted (a tick) wins, then an answer that did not reach the server
// yet (unsent), then the one shown.
enum class Circle { Plain = 0, Current = 1, Submitted = 2, Unsent = 3 };
Circle circle(bool submitted, bool shown, bool unsent = false);
// The questions neither accepted by the server nor answered and waiting to be sent again.
int unanswered(const std::vector<bool>& submitted, const std::vector<bool>& unsent);
// An accepted multiple-choice answer may still be changed only when the quiz allows a review.
bool optionsLocked(const Quiz& quiz, bool submitted);
// The mark beside an option once its question was accepted, when results are shown after each answer.
enum class OptionMark { None = 0, Right = 1, Wrong = 2 };
OptionMark optionMark(const Quiz& quiz, bool submitted, std::int64_t optionStatus);
// The details tab offers "Start Quiz" only when the quiz allows another attempt (multiple_attend 1).
bool canStart(const std::optional<Quiz>& quiz);
// The countdown exists only for a positive time limit; 0 or absent means no limit.
// The countdown turns to a warning in its last minute for the whole quiz, its last 10 seconds per question.
bool timerWarning(const Quiz& quiz, qint64 remainingSeconds);
bool hasTimeLimit(const Quiz& quiz);
// The spoken warnings before the end of a period: a whole-quiz limit at 60 and at 10 seconds left, a
// per-question limit at 10 seconds left. Given the seconds left at the previous tick and now, the warning
// whose moment was passed (the later one when a jump passed both), or 0. A period that starts at or under a
// warning's moment does not announce it.
int announcementCrossed(const Quiz& quiz, qint64 before, qint64 now);
// The text's key of a warning: 60 → "One minute left", 10 → "Ten seconds left"; nullptr for any other.
const char* announcementKey(int seconds);

// The body of one answer: type, assign_id, quiz_test_id, ans (the ticked ids in tick order for "M", the
// typed text for "S" and "L").
nlohmann::ordered_json answerBody(const std::string& type, const nlohmann::json& assignId,
                                  const nlohmann::json& quizTestId, const std::vector<nlohmann::json>& ticked,
                                  const QString& text);
// The final submission's body: quiz_test_id and the types in shown order (null for a slot without one).
nlohmann::ordered_json finalBody(const nlohmann::json& quizTestId, const std::vector<std::optional<std::string>>& types);

// Ticking toggles an option: a newly ticked id goes to the end, an unticked one leaves the list.
void toggle(std::vector<nlohmann::json>& ticked, const nlohmann::json& optionId);

}  // namespace QuizRules
