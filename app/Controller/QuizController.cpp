/*
 * Keeps the student's quiz list, the details and past attempts of one chosen quiz, and the attempt
 * last opened on the server, and tells the bound views when they change. The chosen ids drive the
 * details request, and the loaded details then supply the ids for fetching results, starting from
 * the details page and posting a comment. Requests are coroutines, and the controller may be
 * destroyed while one waits, so those that touch it afterwards first check a QPointer taken before
 * the wait.
 */
#include "QuizController.h"

#include "Config/AppConfig.h"
#include "HomeController.h"
#include "LearningLoad.h"
#include "QuizRules.h"
#include "Service/Navigation.h"
#include "Service/Registry.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"
#include "utils/CustomSnackBar.h"

#include <QPointer>
#include <QUrl>

QuizController::QuizController(QObject* parent) : QObject(parent) {
  LearningLoad::clearOnSignOut(this, [this] {
    myQuizzes_.clear();
    quizzesState_.clear();
  });
}

void QuizController::registerLazily() {
  Registry::lazyPut<QuizController>(
      [] {
        auto* c = new QuizController;
        // Queued, so loading starts from the event loop after the factory has returned the
        // instance to the registry, and is dropped if the instance is gone by then.
        QMetaObject::invokeMethod(c, [c] { c->load(); }, Qt::QueuedConnection);
        return c;
      },
      /*permanent=*/true);
}

QuizController* QuizController::obtain() {
  registerLazily();
  return Registry::find<QuizController>();
}

// Both id setters share one signal and stay silent when the value is unchanged, so a binding that
// writes the same id back does not set off another round.
void QuizController::setLessonQuizId(qint64 id) {
  if (lessonQuizId_ == id) return;
  lessonQuizId_ = id;
  emit quizIdsChanged();
}
void QuizController::setQuizDetailsId(qint64 id) {
  if (quizDetailsId_ == id) return;
  quizDetailsId_ = id;
  emit quizIdsChanged();
}
void QuizController::setStartingQuiz(bool busy) {
  if (isStartingQuiz_ == busy) return;
  isStartingQuiz_ = busy;
  emit isStartingQuizChanged();
}
void QuizController::setLoadingDetails(bool busy) {
  if (isLoadingDetails_ == busy) return;
  isLoadingDetails_ = busy;
  emit isLoadingDetailsChanged();
}

QString QuizController::quizTimeLine() const {
  return LearningRules::quizTimeLine(quizDetails_.quiz, HomeController::translate("Quiz Time"),
                                     HomeController::translate("minute(s)"),
                                     HomeController::translate("minute(s) per question"));
}

QString QuizController::quizTitle() const {
  // The nested quiz's title wins; without one the course record's title is used, and failing that
  // an empty string.
  if (quizDetails_.quiz && quizDetails_.quiz->title) return QString::fromStdString(*quizDetails_.quiz->title);
  return QString::fromStdString(quizDetails_.title.value_or(""));
}

QCoro::Task<void> QuizController::fetchAllMyQuiz(bool replace) {
  return LearningLoad::run<MyQuizModel>(
      this, &myQuizzes_, replace, [] { return RemoteServices::fetchAllMyQuizzes(); },
      [this](bool busy) {
        if (isLoadingQuizzes_ == busy) return;
        isLoadingQuizzes_ = busy;
        emit isLoadingQuizzesChanged();
      },
      &quizzesState_);
}

// The returned task may be dropped: a QCoro task starts at once and runs on without an owner.
void QuizController::load() { fetchAllMyQuiz(false); }
void QuizController::refresh() { fetchAllMyQuiz(true); }

QCoro::Task<void> QuizController::getLessonQuizDetails() {
  QPointer<QuizController> self(this);
  setLoadingDetails(true);
  try {
    std::optional<CourseMain> details = co_await RemoteServices::getLessonQuizDetails(lessonQuizId_);
    if (!self) co_return;
    quizDetails_ = details ? std::move(*details) : CourseMain{};
    emit quizDetailsChanged();
  } catch (...) {
    // The busy flag is lowered before the error goes on to the caller; otherwise a failed request
    // would leave the view loading.
    if (self) setLoadingDetails(false);
    throw;
  }
  setLoadingDetails(false);
}

QCoro::Task<bool> QuizController::openAttempt(qint64 first, qint64 second) {
  QPointer<QuizController> self(this);
  setStartingQuiz(true);
  std::optional<QuizStartModel> start;
  try {
    start = co_await RemoteServices::startQuiz(first, second);
  } catch (...) {
    if (self) setStartingQuiz(false);
    throw;
  }
  if (!self) co_return false;
  setStartingQuiz(false);
  // No reply counts as a refusal, as does any success value other than true. quizStart_ is
  // replaced only after this check, so a refused start leaves the previous attempt's data in
  // place.
  if (!start || start->success != true) co_return false;
  quizStart_ = std::move(*start);
  co_return true;
}

QCoro::Task<bool> QuizController::startQuizFromLesson() { return openAttempt(quizDetailsId_, lessonQuizId_); }

QCoro::Task<bool> QuizController::startQuiz() {
  const auto id = quizDetails_.id;
  const auto quiz = quizDetails_.quizId;
  // Ids may arrive as a number or as text: 42 and "42" both give 42. Null, other kinds and text
  // that is not a number give 0.
  auto whole = [](const nlohmann::json& v) -> qint64 {
    if (v.is_number_integer()) return v.get<qint64>();
    if (v.is_string()) return QString::fromStdString(v.get<std::string>()).toLongLong();
    return 0;
  };
  return openAttempt(whole(id), whole(quiz));
}

QCoro::Task<void> QuizController::getMyQuizDetails() {
  QPointer<QuizController> self(this);
  const quint64 load = ++detailsLoad_;
  // Tests self first, because detailsLoad_ is a member and may be read only while the controller
  // lives. If load 2 starts while load 1 waits, load 1 finds 1 != 2, drops its answer and leaves
  // the busy flag to load 2.
  auto current = [&] { return self && load == detailsLoad_; };
  setLoadingDetails(true);
  try {
    std::optional<CourseMain> details = co_await RemoteServices::getQuizDetails(quizDetailsId_);
    if (!current()) co_return;
    quizDetails_ = details ? std::move(*details) : CourseMain{};
    emit quizDetailsChanged();
    // Has to follow the assignment above, since the results request takes its ids from
    // quizDetails_.
    co_await getMyQuizResults();
  } catch (...) {
    if (current()) setLoadingDetails(false);
    throw;
  }
  if (current()) setLoadingDetails(false);
}

QCoro::Task<void> QuizController::getMyQuizResults() {
  QPointer<QuizController> self(this);
  // Reads the counter without raising it, so the results belong to the details load under way and
  // are dropped together with it when a newer one starts.
  const quint64 load = detailsLoad_;
  auto current = [&] { return self && load == detailsLoad_; };
  // Turns an id into request text: 12 and "12" both give "12", anything else an empty string.
  auto text = [](const nlohmann::json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<qint64>());
    return QString();
  };
  setLoadingDetails(true);
  try {
    std::optional<MyQuizResultsModel> results =
        co_await RemoteServices::getQuizResult(text(quizDetails_.id), text(quizDetails_.quizId));
    if (!current()) co_return;
    myQuizResults_ = results ? std::move(*results) : MyQuizResultsModel{};
    emit myQuizResultsChanged();
  } catch (...) {
    if (current()) setLoadingDetails(false);
    throw;
  }
  if (current()) setLoadingDetails(false);
}

QVariantList QuizController::attemptRows() const {
  QVariantList rows;
  // A missing list and an empty one both give no rows; hasAttemptList() tells them apart.
  if (!myQuizResults_.data) return rows;
  for (const MyQuizResultsData& d : *myQuizResults_.data) {
    const QuizRules::AttemptRow r = QuizRules::attemptRow(d);
    rows.append(QVariantMap{{QStringLiteral("id"), d.id.is_number_integer() ? QVariant(d.id.get<qint64>())
                                                                            : QVariant(QString::fromStdString(d.id.dump()))},
                            {QStringLiteral("date"), r.date},
                            {QStringLiteral("mark"), r.mark},
                            {QStringLiteral("percentage"), r.percentage + QStringLiteral(" %")},
                            {QStringLiteral("verdict"), r.verdict},
                            {QStringLiteral("badge"), static_cast<int>(r.badge)}});
  }
  return rows;
}

void QuizController::loadDetails() { runLogged(getMyQuizDetails()); }

void QuizController::openQuiz(qint64 courseId) {
  // The id must be set before loadDetails(), which requests whatever quizDetailsId_ holds. The
  // draft is emptied so that text written for one quiz is not sent under another.
  setQuizDetailsId(courseId);
  setCommentText(QString());
  CatalogueNavigation::get()->push(
      QUrl(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/MyQuizDetailsPageView.qml")), {});
  loadDetails();
}

QString QuizController::instructionHtml() const {
  return quizDetails_.quiz ? QString::fromStdString(quizDetails_.quiz->instruction.value_or("")) : QString();
}

QString QuizController::quizTimeText() const {
  // The start dialog's line without its "Quiz Time: " heading.
  const QString line = quizTimeLine();
  // "Quiz Time: 20 minute(s)" becomes "20 minute(s)"; a line that does not begin with the heading
  // is returned whole.
  const QString heading = HomeController::translate("Quiz Time") + QStringLiteral(": ");
  return line.startsWith(heading) ? line.mid(heading.size()) : line;
}

QUrl QuizController::htmlBase() const { return QUrl(app_config::serverOrigin() + '/'); }

bool QuizController::canStart() const { return QuizRules::canStart(quizDetails_.quiz); }

QVariantList QuizController::comments() const {
  return LearningLoad::commentRows(quizDetails_.comments);
}

void QuizController::setCommentText(const QString& text) {
  if (commentText_ == text) return;
  commentText_ = text;
  emit commentTextChanged();
}

// The strings are taken by value so that they live in the coroutine's frame across the wait; a
// reference to commentText_ would follow later edits.
QCoro::Task<void> QuizController::submitComment(QString courseId, QString text) {
  QPointer<QuizController> self(this);
  isSubmittingComment_ = true;
  emit isSubmittingCommentChanged();
  // The text has not changed, but canSend also depends on the submitting flag and is announced
  // through this signal. The same holds when the flag is lowered below.
  emit commentTextChanged();
  const LearningLoad::Posted posted = co_await LearningLoad::postQuestion(courseId, text);
  if (!self) co_return;
  isSubmittingComment_ = false;
  emit isSubmittingCommentChanged();
  emit commentTextChanged();
  if (!posted.accepted) {
    CustomSnackBar::instance()->snackBarError(LearningLoad::reasonOf(posted.message));
    co_return;
  }
  CustomSnackBar::instance()->snackBarSuccess(posted.message);
  // Reached only when the comment was accepted, so a refused one leaves the draft in the field to
  // be sent again.
  runLogged(getMyQuizDetails());
  setCommentText(QString());
}

void QuizController::send() {
  if (!canSend()) return;
  const auto& id = quizDetails_.id;
  const QString courseId = id.is_number_integer() ? QString::number(id.get<qint64>())
                           : id.is_string()       ? QString::fromStdString(id.get<std::string>())
                                                  : QString();
  runLogged(submitComment(courseId, commentText_));
}

void QuizController::startFromLesson() { startAttempt(true); }
void QuizController::startFromDetails() { startAttempt(false); }

void QuizController::startAttempt(bool fromLesson) {
  // This guard works because the coroutine below runs at once up to its first wait, and
  // openAttempt() raises the flag before that point. A second press therefore finds it set.
  if (isStartingQuiz_) return;  // one press, one attempt
  // The lambda captures nothing and takes its values as parameters, which are copied into the
  // coroutine's frame. Captures would be lost with the temporary lambda at the end of this
  // statement, while the coroutine is still waiting.
  [](QuizController* self, bool lesson) -> QCoro::Task<void> {
    QPointer<QuizController> guard(self);
    bool opened = false;
    try {
      // One awaited task per branch: GCC 12 destroys the task of a conditional expression under co_await
      // twice, freeing the attempt's frame while it still hands over its result.
      if (lesson)
        opened = co_await self->startQuizFromLesson();
      else
        opened = co_await self->startQuiz();
    } catch (const std::exception& e) {
      // The error goes no further: opened stays false, so a failed request ends in the same
      // message as a refusal by the server.
      logError(e);
    }
    if (!guard) co_return;
    if (!opened) {
      CustomSnackBar::instance()->show(HomeController::translate("Error"),
                                       HomeController::translate("Error Starting Quiz"), CustomSnackBar::red,
                                       CustomSnackBar::Bottom);
      co_return;
    }
    // Emitted before the push, so directly connected handlers, such as one closing the start
    // dialog, run before the quiz screen is opened.
    emit self->quizStarted();
    CatalogueNavigation::get()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/StartQuizPage.qml")), {});
  }(this, fromLesson);
}
