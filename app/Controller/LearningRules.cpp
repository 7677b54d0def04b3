/*
 * Works out what the learning screens show, from search matches and lesson kinds to course order,
 * and serves the grid entries to QML. The rules are plain functions over their arguments and keep
 * no state. The list models hold the records: setItems replaces them and calls rebuildKeys inside
 * the model reset, and data, get and rebuildKeys all read an entry through row, which is
 * specialized per record type. Positions from arrange index the vector passed in, so they hold
 * only while that list is unchanged.
 */
#include "LearningRules.h"

#include "utils/MediaUtils.h"

#include <algorithm>

namespace LearningRules {

bool matchesTitle(const QString& upperTitle, const QString& upperText) {
  // contains is true for an empty string, so without the first test an empty search would match
  // every title.
  return !upperText.isEmpty() && upperTitle.contains(upperText);
}

bool matchesTitleOrInstructor(const QString& upperTitle, const QString& upperInstructor, const QString& upperText) {
  return !upperText.isEmpty() && (upperTitle.contains(upperText) || upperInstructor.contains(upperText));
}

LessonKind lessonKind(const Lesson& lesson) {
  if (lesson.isQuiz == 1) return LessonKind::Quiz;
  const std::string host = lesson.host.value_or("");
  if (host == "Youtube" || host == "VdoCipher") return LessonKind::Video;
  if (host == "PDF") return LessonKind::Pdf;
  // These are looked for anywhere in the host, so a longer host that contains "Word" counts too,
  // unlike the exact matches above.
  for (const char* kind : {"PowerPoint", "Zip", "Word", "Excel", "Text"})
    if (host.find(kind) != std::string::npos) return LessonKind::OtherFile;
  return LessonKind::Other;
}

QString lessonIcon(const Lesson& lesson) {
  if (lesson.isQuiz == 1) return QStringLiteral("quiz");
  if (lesson.host && MediaUtils::isFile(QString::fromStdString(*lesson.host))) return QStringLiteral("document");
  return QStringLiteral("play");
}

QString lessonTitle(const Lesson& lesson) {
  if (lesson.isQuiz != 1) return QString::fromStdString(lesson.name.value_or(""));
  if (lesson.quiz && !lesson.quiz->empty()) return QString::fromStdString(lesson.quiz->front().title.value_or(""));
  return {};
}

std::optional<qint64> lessonQuizId(const nlohmann::json& quizId) {
  if (quizId.is_number_integer()) return quizId.get<qint64>();
  if (quizId.is_string()) {
    bool ok = false;
    // ok is false for text that is not wholly a number or that overflows, so "12" gives 12 and
    // "12a" gives nothing.
    const qint64 id = QString::fromStdString(quizId.get<std::string>()).toLongLong(&ok);
    if (ok) return id;
  }
  return std::nullopt;
}

QString quizTimeLine(const std::optional<Quiz>& quiz, const QString& quizTime, const QString& minutes,
                     const QString& minutesPerQuestion) {
  const QString time = quiz && quiz->questionTime ? QString::number(*quiz->questionTime) : QString();
  const bool perQuestion = quiz && quiz->questionTimeType && *quiz->questionTimeType == 0;
  return quizTime + QStringLiteral(": ") + time + ' ' + (perQuestion ? minutesPerQuestion : minutes);
}

bool canSend(const QString& text, bool sending) { return !sending && !text.trimmed().isEmpty(); }

bool passes(const CourseProgress& course, CourseFilter filter) {
  const bool completed = course.percent >= 100;
  switch (filter) {
    case CourseFilter::All: return true;
    case CourseFilter::Completed: return completed;
    // A lesson opened at 0 percent counts as started: percent 0 with openedAt 5 passes, while
    // percent 0 with openedAt 0 shows only under All.
    case CourseFilter::InProgress: return !completed && (course.percent > 0 || course.openedAt > 0);
  }
  return true;
}

std::vector<std::size_t> arrange(const std::vector<CourseProgress>& courses, CourseFilter filter, bool recentFirst) {
  std::vector<std::size_t> shown;
  shown.reserve(courses.size());
  for (std::size_t i = 0; i < courses.size(); ++i)
    if (passes(courses[i], filter)) shown.push_back(i);
  // The stable sort keeps list order among equal times: with no filtering, openedAt 0, 50, 0, 90
  // gives positions 3, 1, 0, 2.
  if (recentFirst)
    std::stable_sort(shown.begin(), shown.end(),
                     [&](std::size_t a, std::size_t b) { return courses[a].openedAt > courses[b].openedAt; });
  return shown;
}

std::optional<int> lessonIndexOf(const CourseMain& course, qint64 lessonId) {
  if (!course.lessons) return std::nullopt;
  for (std::size_t i = 0; i < course.lessons->size(); ++i) {
    const nlohmann::json& id = (*course.lessons)[i].id;
    // The id is raw JSON, so its type is tested before get; a text id such as "7" never matches.
    if (id.is_number_integer() && id.get<qint64>() == lessonId) return static_cast<int>(i);
  }
  return std::nullopt;
}

QString continueLine(const QString& continueWord, const QString& lessonName) {
  if (lessonName.trimmed().isEmpty()) return {};
  return continueWord + QStringLiteral(": ") + lessonName;
}

}  // namespace LearningRules

// ---- list models ------------------------------------------------------------------------------------------

QVariant LearningListModel::data(const QModelIndex& index, int role) const {
  // row indexes the records without a bounds check, so the range must be tested first.
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const LearningRow r = row(index.row());
  switch (role) {
    case IdRole: return QVariant::fromValue(r.id);
    case TitleRole: return r.title;
    case ImageRole: return r.image;
    case InstructorRole: return r.instructor;
    case PriceRole: return r.price;
    case DiscountRole: return r.discount;
    case PercentRole: return r.percent;
    default: return {};
  }
}

QHash<int, QByteArray> LearningListModel::roleNames() const {
  return {{IdRole, "itemId"},         {TitleRole, "title"},       {ImageRole, "image"},
          {InstructorRole, "instructor"}, {PriceRole, "price"},   {DiscountRole, "discount"},
          {PercentRole, "percent"}};
}

QVariantMap LearningListModel::get(int i) const {
  if (i < 0 || i >= count()) return {};
  const LearningRow r = row(i);
  return {{"itemId", QVariant::fromValue(r.id)}, {"title", r.title}, {"image", r.image},
          {"instructor", r.instructor}, {"percent", r.percent}};
}

// Key i must belong to entry i, so this runs after the records are replaced and before
// endResetModel lets views read them again.
void LearningListModel::rebuildKeys() {
  keys_.clear();
  keys_.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) {
    const LearningRow r = row(i);
    keys_.emplace_back(r.title.toUpper(), r.instructor.toUpper());
  }
}

namespace {
// Serves the record types that share these field names; percent keeps its default of -1 unless the
// caller sets it.
template <class R>
LearningRow rowOf(const R& r) {
  LearningRow row;
  row.id = r.id;
  row.title = QString::fromStdString(r.title);
  row.image = QString::fromStdString(r.image);
  row.instructor = QString::fromStdString(r.assignedInstructor);
  row.price = r.price;
  row.discount = r.discountPrice;
  return row;
}
}  // namespace

template <>
LearningRow RecordListModel<MyCourseModel>::row(int i) const {
  const MyCourseModel& c = items_[static_cast<std::size_t>(i)];
  LearningRow r = rowOf(c);
  // The cast drops any fraction, so 99.6 would show as 99 and not as 100.
  r.percent = static_cast<int>(c.totalCompletePercentage);
  return r;
}
template <>
LearningRow RecordListModel<MyClassModel>::row(int i) const {
  return rowOf(items_[static_cast<std::size_t>(i)]);
}
template <>
LearningRow RecordListModel<MyQuizModel>::row(int i) const {
  return rowOf(items_[static_cast<std::size_t>(i)]);
}
