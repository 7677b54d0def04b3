// The learning dashboard's rules with a number or a condition (list merge, search, lesson kinds, the quiz
// time line, the send rule) and the list models its grids show. The screens only show their results.
#pragma once

#include "Model/Course/CourseMain.h"
#include "NewControllerAndModels/MyClassModel.h"
#include "NewControllerAndModels/MyCourseModel.h"
#include "NewControllerAndModels/MyQuizModel.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace LearningRules {

// The student's own lists grow by merging: each answer entry whose id (as text) is not listed yet is
// appended, in answer order; listed entries stay as they are; an id repeated in the answer is taken once.
template <class R>
void mergeById(std::vector<R>& list, const std::vector<R>& answer) {
  std::unordered_set<std::string> ids;
  ids.reserve(list.size() + answer.size());
  for (const R& r : list) ids.insert(std::to_string(r.id));
  for (const R& r : answer)
    if (ids.insert(std::to_string(r.id)).second) list.push_back(r);
}
// The same for a list that is replaced on arrival (a refresh): the answer with repeated ids taken once.
template <class R>
std::vector<R> uniqueById(const std::vector<R>& answer) {
  std::vector<R> list;
  mergeById(list, answer);
  return list;
}

// What a search field matches: courses by title only; classes and quizzes by title or instructor. The keys
// are upper-cased once per list (`upperTitle`, `upperInstructor`); an empty text matches nothing.
bool matchesTitle(const QString& upperTitle, const QString& upperText);
bool matchesTitleOrInstructor(const QString& upperTitle, const QString& upperInstructor, const QString& upperText);

// Lessons of the enrolled course, by `is_quiz` and `host`.
enum class LessonKind { Quiz = 0, Video = 1, Pdf = 2, OtherFile = 3, Other = 4 };
LessonKind lessonKind(const Lesson& lesson);
// "quiz", "document" (a file host) or "play".
QString lessonIcon(const Lesson& lesson);
// The lesson's name, or for a quiz lesson its first quiz's title (empty when there is none).
QString lessonTitle(const Lesson& lesson);
// A quiz lesson's quiz id: a whole number (or its text); anything else cannot start a quiz.
std::optional<qint64> lessonQuizId(const nlohmann::json& quizId);

// The start dialog's time line: "<Quiz Time>: <question_time> <unit>", the unit "minute(s) per question"
// when the limit is per question (question_time_type 0), else "minute(s)" (also without a quiz). The three
// words come translated.
QString quizTimeLine(const std::optional<Quiz>& quiz, const QString& quizTime, const QString& minutes,
                     const QString& minutesPerQuestion);

// A question is sent as typed, unless it is only blanks (then nothing is sent) or one is on its way.
bool canSend(const QString& text, bool sending);

// The course grid's chips.
enum class CourseFilter { All = 0, InProgress = 1, Completed = 2 };
// What the chips and the order know of a course: its completion, and when a lesson of it was last opened
// on this machine (milliseconds since the epoch; 0: never).
struct CourseProgress {
  int percent = 0;
  qint64 openedAt = 0;
};
// Completed: 100 % or more. In progress: started (some completion, or a lesson opened) and not complete.
bool passes(const CourseProgress& course, CourseFilter filter);
// The courses shown, as positions in the list: those the chip lets through, in list order; with
// `recentFirst` the ones opened here come first, the latest first, then the others in list order.
std::vector<std::size_t> arrange(const std::vector<CourseProgress>& courses, CourseFilter filter, bool recentFirst);
// The position of the lesson with that id among the course's lessons; nothing when it is no longer there.
std::optional<int> lessonIndexOf(const CourseMain& course, qint64 lessonId);
// A card's "Continue" line: "<Continue>: <lesson>", empty when no lesson of the course was opened.
QString continueLine(const QString& continueWord, const QString& lessonName);

}  // namespace LearningRules

// One entry of a learning grid as the card shows it.
struct LearningRow {
  qint64 id = 0;
  QString title;
  QString image;
  QString instructor;
  double price = 0;
  double discount = 0;
  int percent = -1;  // courses only
};

// A grid's list (courses, classes or quizzes), with each entry's search keys upper-cased once.
class LearningListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by a controller")
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  enum Role { IdRole = Qt::UserRole + 1, TitleRole, ImageRole, InstructorRole, PriceRole, DiscountRole, PercentRole };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count(); }
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  virtual int count() const { return 0; }
  virtual LearningRow row(int) const { return {}; }
  // The upper-cased title and instructor of entry i.
  const QString& upperTitle(int i) const { return keys_[static_cast<std::size_t>(i)].first; }
  const QString& upperInstructor(int i) const { return keys_[static_cast<std::size_t>(i)].second; }
  Q_INVOKABLE QVariantMap get(int i) const;

 signals:
  void countChanged();
  // The entries were replaced (a load or a search).
  void listChanged();

 protected:
  void rebuildKeys();
  std::vector<std::pair<QString, QString>> keys_;
};

template <class R>
class RecordListModel final : public LearningListModel {
 public:
  using LearningListModel::LearningListModel;
  int count() const override { return static_cast<int>(items_.size()); }
  LearningRow row(int i) const override;
  const std::vector<R>& items() const { return items_; }
  void setItems(std::vector<R> items) {
    beginResetModel();
    items_ = std::move(items);
    rebuildKeys();
    endResetModel();
    emit countChanged();
    emit listChanged();
  }
  void clear() { setItems({}); }

 private:
  std::vector<R> items_;
};

using MyCourseListModel = RecordListModel<MyCourseModel>;
using MyClassListModel = RecordListModel<MyClassModel>;
using MyQuizListModel = RecordListModel<MyQuizModel>;

template <>
LearningRow RecordListModel<MyCourseModel>::row(int i) const;
template <>
LearningRow RecordListModel<MyClassModel>::row(int i) const;
template <>
LearningRow RecordListModel<MyQuizModel>::row(int i) const;
