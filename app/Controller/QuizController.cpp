#include "QuizController.h"

#include "HomeController.h"
#include "LearningLoad.h"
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
        QMetaObject::invokeMethod(c, [c] { c->load(); }, Qt::QueuedConnection);
        return c;
      },
      /*permanent=*/true);
}

QuizController* QuizController::obtain() {
  registerLazily();
  return Registry::find<QuizController>();
}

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
    if (self) setLoadingDetails(false);
    throw;
  }
  setLoadingDetails(false);
}

QCoro::Task<bool> QuizController::startQuizFromLesson() {
  QPointer<QuizController> self(this);
  setStartingQuiz(true);
  std::optional<QuizStartModel> start;
  try {
    start = co_await RemoteServices::startQuiz(quizDetailsId_, lessonQuizId_);
  } catch (...) {
    if (self) setStartingQuiz(false);
    throw;
  }
  if (!self) co_return false;
  setStartingQuiz(false);
  if (!start || start->success != true) co_return false;
  quizStart_ = std::move(*start);
  co_return true;
}

void QuizController::startFromLesson() {
  if (isStartingQuiz_) return;  // one press, one attempt
  [](QuizController* self) -> QCoro::Task<void> {
    QPointer<QuizController> guard(self);
    bool opened = false;
    try {
      opened = co_await self->startQuizFromLesson();
    } catch (const std::exception& e) {
      logError(e);
    }
    if (!guard) co_return;
    if (!opened) {
      CustomSnackBar::instance()->show(HomeController::translate("Error"),
                                       HomeController::translate("Error Starting Quiz"), CustomSnackBar::red,
                                       CustomSnackBar::Bottom);
      co_return;
    }
    emit self->quizStarted();
    CatalogueNavigation::get()->push(QUrl(QStringLiteral("qrc:/Vellora/Views/MyCourseClassQuiz/QuizScreenPlaceholder.qml")),
                                     {{QStringLiteral("quizTitle"), self->quizTitle()}});
  }(this);
}
