/*
 * Turns quiz models and loosely typed JSON values into display text, flags and request bodies,
 * with free functions that change nothing but the list passed to toggle. Result fields may arrive
 * as numbers or strings, so published and attemptRow read them through isOne, numberOf and textOf.
 * hasTimeLimit gates both timerWarning and announcementCrossed, and the latter returns the moments
 * announcementKey knows. toggle keeps a list in the form answerBody takes.
 */
#include "QuizRules.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <span>

namespace QuizRules {

// Negative seconds are clamped to 0, so an overrun countdown stays at 00:00. 125 gives 125 / 60 =
// 2 and 125 % 60 = 5, shown as 02:05.
QString timerDigits(qint64 remainingSeconds) {
  const qint64 s = std::max<qint64>(0, remainingSeconds);
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

const char* timerLabelKey(const Quiz& quiz) {
  return quiz.questionTimeType == 1 ? "Left for the quiz" : "Left for this section";
}

QString timeStringFromDecimal(const QString& minutes) {
  const QString t = minutes.trimmed();
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return QStringLiteral("00:00");
  if (value < 0) return QStringLiteral("Invalid Value");
  // Whole part and fraction from the digits themselves; an exponent form falls back to the binary value.
  static const QRegularExpression plain(QStringLiteral("^\\+?(\\d*)(?:\\.(\\d*))?$"));
  const auto m = plain.match(t);
  qint64 whole = 0;
  qint64 mins = 0;
  if (m.hasMatch()) {
    // The pattern lets either side of the point be empty: ".5" has no whole digits and becomes
    // 00:30.
    whole = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    // Cutting the fraction to 15 digits keeps num * 60 under 6e16, inside qint64.
    const QString frac = m.captured(2).left(15);
    if (!frac.isEmpty()) {
      qint64 num = frac.toLongLong();
      qint64 den = 1;
      for (int i = 0; i < frac.size(); ++i) den *= 10;
      // Multiplying before dividing keeps this in integers: for 1.15, 15 * 60 / 100 = 9, whereas
      // the double's fraction lies just under 0.15 and would truncate to 8.
      mins = num * 60 / den;
    }
  } else {
    // Reached by forms such as "1.5e0": the floor is 1 and 0.5 * 60 = 30, giving 01:30.
    whole = static_cast<qint64>(std::floor(value));
    mins = static_cast<qint64>((value - std::floor(value)) * 60);
  }
  return QStringLiteral("%1:%2").arg(whole, 2, 10, QLatin1Char('0')).arg(mins, 2, 10, QLatin1Char('0'));
}

QString timeStringFromDouble(double minutes) {
  if (std::isnan(minutes)) return QStringLiteral("00:00");
  if (minutes < 0) return QStringLiteral("Invalid Value");
  // The shortest text that reads back as the value, so 1.15 is read as the decimal the server wrote.
  return timeStringFromDecimal(QString::number(minutes, 'g', QLocale::FloatingPointShortest));
}

Counters counters(const QuizResultModel& preview) {
  Counters c;
  if (!preview.data) return c;
  c.total = static_cast<int>(preview.data->questions.size());
  for (const Question& q : preview.data->questions) {
    if (q.isWrong == false) ++c.correct;
    if (q.isSubmit == false) ++c.skipped;
  }
  return c;
}
QString correctText(const Counters& c) { return QStringLiteral("%1/%2").arg(c.correct).arg(c.total); }
// Wrong is whatever was not counted as correct, so a skipped question whose isWrong is not false
// appears here as well as in skippedText.
QString wrongText(const Counters& c) { return QStringLiteral("%1/ %2").arg(c.total - c.correct).arg(c.total); }
QString skippedText(const Counters& c) { return QStringLiteral("%1/%2").arg(c.skipped).arg(c.total); }

namespace {
// Accepts 1, 1.0, "1" and true. A string is compared as text, so "1.0" or "01" does not count.
bool isOne(const nlohmann::json& v) {
  if (v.is_number_integer()) return v.get<long long>() == 1;
  if (v.is_number_float()) return v.get<double>() == 1.0;
  if (v.is_string()) return v.get<std::string>() == "1";
  if (v.is_boolean()) return v.get<bool>();
  return false;
}
double numberOf(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    bool ok = false;
    const double d = QString::fromStdString(v.get<std::string>()).toDouble(&ok);
    return ok ? d : 0;
  }
  return 0;
}
QString textOf(const nlohmann::json& v) {
  if (v.is_number_integer()) return QString::number(v.get<long long>());
  if (v.is_number_float()) return QString::number(v.get<double>(), 'g', QLocale::FloatingPointShortest);
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  return QStringLiteral("0");
}
}  // namespace

bool published(const QuizResultModel& preview) { return preview.data && isOne(preview.data->publish); }

AttemptRow attemptRow(const MyQuizResultsData& attempt) {
  AttemptRow row;
  row.date = QLocale(QLocale::English)
                 .toString(QDate(attempt.startAt.year, attempt.startAt.month, attempt.startAt.day),
                           QStringLiteral("MMM d, yyyy"));
  // Ids are compared as JSON values, then as text, so 12 matches "12". The null test matters
  // because textOf turns null into "0", which would match an attempt whose id is 0.
  const Result* line = nullptr;
  if (attempt.result)
    for (const Result& r : *attempt.result)
      if (r.quizTestId == attempt.id || (!r.quizTestId.is_null() && textOf(r.quizTestId) == textOf(attempt.id)))
        line = &r;  // the last match wins
  if (!line) {
    row.mark = QStringLiteral("0/0");
    return row;
  }
  row.mark = textOf(line->score) + '/' + textOf(line->totalScore);
  const double total = numberOf(line->totalScore);
  if (total != 0) row.percentage = QString::number(numberOf(line->score) / total * 100, 'f', 2);
  // The status is ignored until the line is published. After that only the exact text "Failed"
  // gets the Failed badge; a missing status gives an empty verdict with Other.
  if (!isOne(line->publish)) {
    row.verdict = QStringLiteral("PENDING");
    row.badge = Badge::Pending;
  } else {
    row.verdict = QString::fromStdString(line->status.value_or(""));
    row.badge = row.verdict == QLatin1String("Failed") ? Badge::Failed : Badge::Other;
  }
  return row;
}

Circle circle(bool submitted, bool shown, bool unsent) {
  if (submitted) return Circle::Submitted;
  if (unsent) return Circle::Unsent;
  return shown ? Circle::Current : Circle::Plain;
}

// unsent may be shorter than submitted; positions past its end count as not waiting. With
// submitted {true, false, false} and unsent {false, true}, only the third question is counted.
int unanswered(const std::vector<bool>& submitted, const std::vector<bool>& unsent) {
  int n = 0;
  for (std::size_t i = 0; i < submitted.size(); ++i)
    if (!submitted[i] && !(i < unsent.size() && unsent[i])) ++n;
  return n;
}

bool optionsLocked(const Quiz& quiz, bool submitted) { return submitted && quiz.questionReview != 1; }

OptionMark optionMark(const Quiz& quiz, bool submitted, std::int64_t optionStatus) {
  if (quiz.showResultEachSubmit != 1 || !submitted) return OptionMark::None;
  return optionStatus == 1 ? OptionMark::Right : OptionMark::Wrong;
}

bool canStart(const std::optional<Quiz>& quiz) { return quiz && quiz->multipleAttend == 1; }

bool timerWarning(const Quiz& quiz, qint64 remainingSeconds) {
  if (!hasTimeLimit(quiz) || remainingSeconds < 0) return false;
  return remainingSeconds <= (quiz.questionTimeType == 1 ? 60 : 10);
}

bool hasTimeLimit(const Quiz& quiz) { return quiz.questionTime.value_or(0) > 0; }

// before must lie above the moment and now at or under it, so a steady countdown reports each
// once: for a whole quiz, 61 to 60 gives 60 and 60 to 59 gives 0. A jump from 75 to 8 gives 10.
int announcementCrossed(const Quiz& quiz, qint64 before, qint64 now) {
  if (!hasTimeLimit(quiz) || now < 0 || before <= now) return 0;
  // Latest first: a jump past both says what is left now.
  static constexpr int kWholeQuiz[] = {10, 60};
  static constexpr int kPerQuestion[] = {10};
  const bool perQuestion = quiz.questionTimeType == 0;
  for (int moment : perQuestion ? std::span<const int>(kPerQuestion) : std::span<const int>(kWholeQuiz))
    if (before > moment && now <= moment) return moment;
  return 0;
}

const char* announcementKey(int seconds) {
  switch (seconds) {
    case 60: return "One minute left";
    case 10: return "Ten seconds left";
    default: return nullptr;
  }
}

// ordered_json writes the keys in the order they are set here, where plain json would sort them.
// For types other than S and L, text is ignored and ans is an array, empty when nothing is ticked.
nlohmann::ordered_json answerBody(const std::string& type, const nlohmann::json& assignId,
                                  const nlohmann::json& quizTestId, const std::vector<nlohmann::json>& ticked,
                                  const QString& text) {
  nlohmann::ordered_json body;
  body["type"] = type;
  body["assign_id"] = assignId;
  body["quiz_test_id"] = quizTestId;
  if (type == "S" || type == "L") {
    body["ans"] = text.toStdString();
  } else {
    nlohmann::ordered_json ids = nlohmann::ordered_json::array();
    for (const auto& id : ticked) ids.push_back(nlohmann::ordered_json(id));
    body["ans"] = std::move(ids);
  }
  return body;
}

nlohmann::ordered_json finalBody(const nlohmann::json& quizTestId, const std::vector<std::optional<std::string>>& types) {
  nlohmann::ordered_json body;
  body["quiz_test_id"] = quizTestId;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& t : types) list.push_back(t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(nullptr));
  body["type"] = std::move(list);
  return body;
}

// Ids are equal by JSON value, so 3 and "3" are different options. erase invalidates the iterator,
// hence the immediate return.
void toggle(std::vector<nlohmann::json>& ticked, const nlohmann::json& optionId) {
  for (auto it = ticked.begin(); it != ticked.end(); ++it)
    if (*it == optionId) {
      ticked.erase(it);
      return;
    }
  ticked.push_back(optionId);
}

}  // namespace QuizRules
