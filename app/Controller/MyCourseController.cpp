/*
 * Keeps the student's enrolled courses and the one course being viewed, and turns them into values
 * the screens can draw. The list comes from the saved copy first and then from the server; a
 * change in it, in the filter or in the last opened lessons rebuilds the shown list. Opening a
 * course sets its id, loads its record and then pushes the view, while lessons, questions and
 * "Continue" work on that loaded record. Loads run as coroutines that check, where they use the
 * controller after waiting, whether it still exists.
 */
#include "MyCourseController.h"

#include "AccountController.h"
#include "HomeController.h"
#include "LearningCache.h"
#include "LearningLoad.h"
#include "QuizController.h"
#include "Service/Navigation.h"
#include "Service/Registry.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"
#include "utils/CustomSnackBar.h"
#include "utils/ValueKinds.h"
#include "Service/PermissionsService.h"

#include "Service/LocalStore.h"

#include <QDateTime>
#include <QPointer>

#include <iostream>
#include <QUrl>

using nlohmann::json;

namespace {
Navigation* nav() { return CatalogueNavigation::get(); }
const QUrl kView(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/MyCourseDetailsView.qml"));
// The lessons last opened, per course, in the preferences.
const QString kLastLessons = QStringLiteral("lastOpenedLessons");
}  // namespace

MyCourseController::MyCourseController(QObject* parent) : QObject(parent) {
  // The account controller is at hand for the view's pictures and names.
  Registry::find<AccountController>();
  if (LocalStore::isOpen()) lastLessons_ = LocalStore::instance().value(kLastLessons).toMap();
  // Connected before the saved list is put in below, so a change signal from that list already
  // arranges the shown courses.
  connect(&myCourses_, &LearningListModel::listChanged, this, &MyCourseController::arrangeCourses);
  // The list last loaded shows at once; the first answer replaces it. Each loaded list is saved.
  if (std::optional<std::vector<MyCourseModel>> saved = LearningCache::savedCourses(); saved && !saved->empty()) {
    myCourses_.setItems(std::move(*saved));
    savedCopy_ = true;
  }
  // The state also changes when a load begins or fails, so anything but a loaded state is passed
  // over. Saving then would overwrite the stored list with one the server has not confirmed.
  connect(&coursesState_, &LoadState::changed, this, [this] {
    if (!coursesState_.loaded()) return;
    LearningCache::saveCourses(myCourses_.items());
    setSaved(false, detailsSaved_);
  });
  // Sign-out empties both the memory and the stored copies, so the next student on this machine
  // does not start with the previous one's lessons, courses or half-written question.
  LearningLoad::clearOnSignOut(this, [this] {
    lastLessons_.clear();
    if (LocalStore::isOpen()) LocalStore::instance().remove(kLastLessons);
    LearningCache::clear();
    setSaved(false, false);
    ++lastLessonsRevision_;
    emit lastLessonsChanged();
    myCourses_.clear();
    coursesState_.clear();
    detailsState_.clear();
    setCourseDetails(CourseMain{});
    setCommentText(QString());
  });
}

void MyCourseController::registerLazily() {
  Registry::lazyPut<MyCourseController>(
      [] {
        auto* c = new MyCourseController;
        // Queued, so the load starts from the event loop after the factory has handed the instance
        // back. With c as the context object, the call is dropped if the instance is destroyed
        // first.
        QMetaObject::invokeMethod(c, [c] { c->load(); }, Qt::QueuedConnection);
        return c;
      },
      /*permanent=*/true);
}

MyCourseController* MyCourseController::obtain() {
  registerLazily();
  return Registry::find<MyCourseController>();
}

void MyCourseController::setOpenedCourseId(int id) {
  if (openedCourseId_ == id) return;
  openedCourseId_ = id;
  emit openedCourseIdChanged();
}
void MyCourseController::setSelectedLessonId(int id) {
  if (selectedLessonId_ == id) return;
  selectedLessonId_ = id;
  emit selectedLessonIdChanged();
}
void MyCourseController::setDetailsTab(int tab) {
  if (detailsTab_ == tab) return;
  detailsTab_ = tab;
  emit detailsTabChanged();
}
void MyCourseController::setCommentText(const QString& text) {
  if (commentText_ == text) return;
  commentText_ = text;
  emit commentTextChanged();
  // Whether sending is possible depends on the text as well as on a running submission, so both
  // setters announce it.
  emit canSendChanged();
}
void MyCourseController::setLoadingCourses(bool busy) {
  if (isLoadingCourses_ == busy) return;
  isLoadingCourses_ = busy;
  emit isLoadingCoursesChanged();
}
void MyCourseController::setLoadingDetails(bool busy) {
  if (isLoadingDetails_ == busy) return;
  isLoadingDetails_ = busy;
  emit isLoadingDetailsChanged();
}
void MyCourseController::setSubmittingComment(bool busy) {
  if (isSubmittingComment_ == busy) return;
  isSubmittingComment_ = busy;
  emit isSubmittingCommentChanged();
  emit canSendChanged();
}
void MyCourseController::setSaved(bool list, bool details) {
  // The two flags share one signal. Callers that change one of them pass the other's current value
  // along.
  if (savedCopy_ == list && detailsSaved_ == details) return;
  savedCopy_ = list;
  detailsSaved_ = details;
  emit savedCopyChanged();
}

void MyCourseController::setCourseDetails(CourseMain course) {
  courseDetails_ = std::move(course);
  emit courseDetailsChanged();
}

// ---- what the view shows ----------------------------------------------------------------------------------

QVariant MyCourseController::courseId() const {
  // The record's id is raw JSON: an integer becomes a qint64, null becomes an invalid QVariant and
  // anything else its text. Callers comparing ids therefore compare their text forms.
  if (courseDetails_.id.is_number_integer()) return QVariant::fromValue(courseDetails_.id.get<qint64>());
  if (courseDetails_.id.is_null()) return {};
  return QString::fromStdString(vk::textForm(courseDetails_.id));
}
double MyCourseController::courseRating() const { return CatalogueRules::ratingOf(courseDetails_.review); }
QString MyCourseController::courseRatingText() const {
  // The count stays absent when the record carries no review list, which the rating line can tell
  // apart from a list of zero reviews.
  std::optional<std::size_t> count;
  if (courseDetails_.reviews) count = courseDetails_.reviews->size();
  return CatalogueRules::ratingLine(courseDetails_.review, count, HomeController::translate("based on"),
                                    HomeController::translate("review"));
}

QVariantList MyCourseController::chapters() const {
  QVariantList out;
  if (!courseDetails_.chapters) return out;
  int position = 0;
  for (const Chapter& chapter : *courseDetails_.chapters) {
    QVariantList lessons;
    std::vector<std::string> durations;
    if (courseDetails_.lessons) {
      int index = 0;
      for (const Lesson& lesson : *courseDetails_.lessons) {
        // Counts through the whole lesson list, other chapters' lessons included, because
        // openLesson uses this index on that same list. With lessons of chapters A, B, A, chapter
        // A's rows carry 0 and 2.
        const int lessonIndex = index++;
        if (!CatalogueRules::sameChapter(chapter.id, lesson.chapterId)) continue;
        durations.push_back(lesson.duration);
        lessons.push_back(QVariantMap{
            {"index", lessonIndex},
            {"lessonId", lesson.id.is_number_integer() ? QVariant::fromValue(lesson.id.get<qint64>()) : QVariant()},
            {"title", LearningRules::lessonTitle(lesson)},
            {"icon", LearningRules::lessonIcon(lesson)},
            {"kind", static_cast<int>(LearningRules::lessonKind(lesson))}});
      }
    }
    out.push_back(QVariantMap{
        {"position", ++position},
        {"name", QString::fromStdString(chapter.name.value_or(""))},
        {"total", CatalogueRules::chapterTotalText(CatalogueRules::chapterTotalMinutes(durations))},
        {"lessons", lessons}});
  }
  return out;
}

QVariantList MyCourseController::files() const {
  QVariantList out;
  if (!courseDetails_.files) return out;
  for (const FileElement& f : *courseDetails_.files)
    out.push_back(QVariantMap{{"fileName", QString::fromStdString(f.fileName.value_or(""))},
                              {"file", QString::fromStdString(f.file.value_or(""))}});
  return out;
}

QVariantList MyCourseController::comments() const {
  return LearningLoad::commentRows(courseDetails_.comments);
}

// ---- the list -----------------------------------------------------------------------------------------------

void MyCourseController::setCourseFilter(int filter) {
  // Clamped before the cast, so a number from the view outside the three filters still gives a
  // valid one: 7 becomes 2 and -1 becomes 0.
  const auto f = static_cast<LearningRules::CourseFilter>(std::clamp(filter, 0, 2));
  if (courseFilter_ == f) return;
  courseFilter_ = f;
  arrangeCourses();
  emit arrangementChanged();
}

void MyCourseController::setRecentFirst(bool recent) {
  if (recentFirst_ == recent) return;
  recentFirst_ = recent;
  arrangeCourses();
  emit arrangementChanged();
}

void MyCourseController::arrangeCourses() {
  const std::vector<MyCourseModel>& all = myCourses_.items();
  // Runs parallel to the course list, one entry per course at the same position, because arrange
  // answers with positions. A course without an opened lesson has no "at" value and counts as time
  // 0.
  std::vector<LearningRules::CourseProgress> progress;
  progress.reserve(all.size());
  for (const MyCourseModel& c : all)
    progress.push_back({static_cast<int>(c.totalCompletePercentage),
                        lastLessons_.value(QString::number(c.id)).toMap().value("at").toLongLong()});
  std::vector<MyCourseModel> shown;
  // The positions refer to the full list, so the courses are copied out of it in the order arrange
  // gives, and the full list keeps its own order.
  for (std::size_t i : LearningRules::arrange(progress, courseFilter_, recentFirst_)) shown.push_back(all[i]);
  shownCourses_.setItems(std::move(shown));
}

QVariantMap MyCourseController::lastLesson(qint64 courseId) const {
  return lastLessons_.value(QString::number(courseId)).toMap();
}

QString MyCourseController::continueLine(qint64 courseId) const {
  return LearningRules::continueLine(HomeController::translate("Continue"), lastLesson(courseId).value("name").toString());
}

void MyCourseController::rememberLesson(qint64 courseId, qint64 lessonId, const QString& name) {
  // Inserting under the course id replaces the course's earlier record, so one lesson is kept per
  // course. The time is what "recent first" sorts by.
  lastLessons_.insert(QString::number(courseId),
                      QVariantMap{{"lesson", lessonId}, {"name", name}, {"at", QDateTime::currentMSecsSinceEpoch()}});
  if (LocalStore::isOpen()) LocalStore::instance().setValue(kLastLessons, lastLessons_);
  ++lastLessonsRevision_;
  emit lastLessonsChanged();
  // The grid is rebuilt only where the new record can alter it: in recent order or under the
  // in-progress filter.
  if (recentFirst_ || courseFilter_ == LearningRules::CourseFilter::InProgress) arrangeCourses();
}

// Once a load succeeds, the constructor's connection lowers savedCopy_, so a later plain load
// merges its answer while a refresh still replaces the list.
QCoro::Task<void> MyCourseController::fetchMyCourse(bool replace) {
  // Over the saved copy the answer is put in place (the saved completions are not kept).
  return LearningLoad::run<MyCourseModel>(
      this, &myCourses_, replace || savedCopy_, [] { return RemoteServices::fetchMyCourse(); },
      [this](bool busy) { setLoadingCourses(busy); }, &coursesState_);
}

// QCoro tasks start when called, so the fetch runs although its task object is dropped here.
void MyCourseController::load() { fetchMyCourse(false); }
void MyCourseController::refresh() { fetchMyCourse(true); }

// ---- the enrolled course ----------------------------------------------------------------------------------

QCoro::Task<void> MyCourseController::getCourseDetails() {
  // The controller can be destroyed while the request is under way; the guard is tested after the
  // wait, before a member is touched.
  QPointer<MyCourseController> self(this);
  // Copied before the wait, so the answer is saved under the id that was asked for even if another
  // course is opened meanwhile.
  const int id = openedCourseId_;
  setLoadingDetails(true);
  const int ticket = detailsState_.begin();
  try {
    std::optional<CourseMain> course = co_await RemoteServices::getMyCourseDetails(id);
    if (!self) co_return;
    if (course) {
      detailsState_.succeed(ticket);
      // Saved before the record is moved into the view below, while it still holds its contents.
      LearningCache::saveCourse(id, *course);
    } else {
      detailsState_.fail(ticket, FailureReason::ServerError);
    }
    setSaved(savedCopy_, false);
    // An answer without a course puts in an empty record, which makes hasCourse false, instead of
    // leaving the previous course on screen.
    setCourseDetails(course ? std::move(*course) : CourseMain{});
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return;
    detailsState_.fail(ticket, e);
    // Out of reach: the course's saved copy, when there is one. Otherwise the course held stays only when
    // it is the one asked for; another course's record would take the questions posted here.
    std::optional<CourseMain> saved;
    // The saved copy is read for an unreachable server alone; another failure, such as an
    // unreadable answer, does not bring it up.
    if (Failure::of(e) == FailureReason::Offline) saved = LearningCache::savedCourse(id);
    // Compared as text because the held id may be an integer or a string: 12 and "12" count as the
    // same course.
    const QVariant held = courseId();
    if (saved) {
      setCourseDetails(std::move(*saved));
      setSaved(savedCopy_, true);
    } else if (!(held.isValid() && !held.isNull() && held.toString() == QString::number(id))) {
      setCourseDetails(CourseMain{});
      setSaved(savedCopy_, false);
    }
  }
  setLoadingDetails(false);
  if (auto* home = Registry::find<HomeController>()) home->resetOwned();
}

void MyCourseController::retryDetails() { runLogged(getCourseDetails()); }

QCoro::Task<void> MyCourseController::openCourse(qint64 courseId) {
  Navigation* n = nav();
  n->setLoading(true);
  setOpenedCourseId(static_cast<int>(courseId));
  setDetailsTab(0);
  setSelectedLessonId(0);
  // getCourseDetails handles standard exceptions itself, so the view is pushed after a failed load
  // too, and detailsState_ holds the failure for it to show.
  co_await getCourseDetails();
  n->push(kView);
  n->setLoading(false);
}

void MyCourseController::startOpenCourse(int courseId) { runLogged(openCourse(courseId)); }

QCoro::Task<void> MyCourseController::openLesson(int lessonIndex) {
  if (!courseDetails_.lessons || lessonIndex < 0 || lessonIndex >= static_cast<int>(courseDetails_.lessons->size()))
    co_return;
  // A copy, because the course record can be replaced while this coroutine is waiting.
  const Lesson lesson = (*courseDetails_.lessons)[static_cast<std::size_t>(lessonIndex)];
  // An id that is not an integer becomes 0, the value that also means no lesson is selected, and
  // such a lesson is not remembered below.
  const int lessonId = lesson.id.is_number_integer() ? static_cast<int>(lesson.id.get<qint64>()) : 0;
  Navigation* n = nav();
  // Remembered before the lesson's kind is looked at, so "Continue" can lead back to a quiz as
  // well as to a playable lesson.
  if (lessonId != 0) {
    const QString title = LearningRules::lessonTitle(lesson);
    rememberLesson(openedCourseId_, lessonId, title.isEmpty() ? QString::fromStdString(lesson.name.value_or("")) : title);
  }
  if (LearningRules::lessonKind(lesson) != LearningRules::LessonKind::Quiz) {
    n->setLoading(true);
    setSelectedLessonId(lessonId);
    HomeController::openPlayableLesson(lesson);
    n->setLoading(false);
    co_return;
  }
  // A quiz lesson: its quiz's details, then the start dialog.
  setSelectedLessonId(lessonId);
  const std::optional<qint64> quizId = LearningRules::lessonQuizId(lesson.quizId);
  if (!quizId) {
    CustomSnackBar::instance()->show(HomeController::translate("Error"), HomeController::translate("Error Starting Quiz"),
                                     CustomSnackBar::red, CustomSnackBar::Bottom);
    co_return;
  }
  n->setLoading(true);
  QPointer<MyCourseController> self(this);
  QuizController* quiz = QuizController::obtain();
  // Both ids are set before the load, since getLessonQuizDetails takes no arguments and can learn
  // of them only through the quiz controller.
  quiz->setLessonQuizId(*quizId);
  quiz->setQuizDetailsId(openedCourseId_);
  try {
    co_await quiz->getLessonQuizDetails();
  } catch (const std::exception& e) {
    logError(e);  // the dialog opens all the same, with an empty quiz time
  }
  // Reached after success and failure alike, so the overlay comes down even when the quiz details
  // did not load.
  n->setLoading(false);
  if (self) emit quizDialogRequested();
}

void MyCourseController::startOpenLesson(int lessonIndex) { runLogged(openLesson(lessonIndex)); }

QCoro::Task<void> MyCourseController::continueCourse(qint64 courseId) {
  QPointer<MyCourseController> self(this);
  // 0 when no lesson of the course was recorded; the course then opens and nothing more happens.
  const qint64 lessonId = lastLesson(courseId).value("lesson").toLongLong();
  co_await openCourse(courseId);
  if (!self || lessonId == 0 || !hasCourse()) co_return;
  // Looked up again by id in the freshly loaded record, because the lesson may have moved or been
  // removed since it was opened.
  if (const std::optional<int> index = LearningRules::lessonIndexOf(courseDetails_, lessonId)) {
    setSelectedLessonId(static_cast<int>(lessonId));
    co_await openLesson(*index);
  }
}

void MyCourseController::startContinueCourse(int courseId) { runLogged(continueCourse(courseId)); }

// ---- questions --------------------------------------------------------------------------------------------

QCoro::Task<void> MyCourseController::submitComment(QString courseId, QString text) {
  QPointer<MyCourseController> self(this);
  setSubmittingComment(true);
  const LearningLoad::Posted posted = co_await LearningLoad::postQuestion(courseId, text);
  if (!self) co_return;
  setSubmittingComment(false);
  // A refused question leaves the typed text in place, so it can be sent again without retyping.
  if (!posted.accepted) {
    CustomSnackBar::instance()->snackBarError(LearningLoad::reasonOf(posted.message));
    co_return;
  }
  CustomSnackBar::instance()->snackBarSuccess(posted.message);
  // The reload brings the new question into the list. It is not awaited, so the text is cleared
  // and the questions tab chosen without waiting for the answer.
  runLogged(getCourseDetails());
  setCommentText(QString());
  setDetailsTab(2);
}

void MyCourseController::send() {
  if (!canSend()) return;
  const QVariant id = courseId();
  runLogged(submitComment(id.isValid() && !id.isNull() ? id.toString() : QString(), commentText_));
}

void MyCourseController::closeView() {
  setCommentText(QString());
  setSelectedLessonId(0);
}

void MyCourseController::askStoragePermission() {
  PermissionsService::requestPermission([] { std::cerr << "Storage permission denied" << std::endl; });
}
