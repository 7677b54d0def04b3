// The student's quizzes: the dashboard's quiz list and the start of a quiz from a lesson of an enrolled
// course (the quiz's details, then the attempt opened on the server). One shared instance.
#pragma once

#include "LearningRules.h"
#include "Service/LoadState.h"
#include "Model/Course/CourseMain.h"
#include "Model/Quiz/QuizStartModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class QuizController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(LearningListModel* myQuizzes READ myQuizzes CONSTANT)
  Q_PROPERTY(bool isLoadingQuizzes READ isLoadingQuizzes NOTIFY isLoadingQuizzesChanged)
  Q_PROPERTY(LoadState* quizzesState READ quizzesState CONSTANT)
  Q_PROPERTY(int lessonQuizId READ lessonQuizId WRITE setLessonQuizId NOTIFY quizIdsChanged)
  Q_PROPERTY(int quizDetailsId READ quizDetailsId WRITE setQuizDetailsId NOTIFY quizIdsChanged)
  Q_PROPERTY(bool isStartingQuiz READ isStartingQuiz NOTIFY isStartingQuizChanged)
  Q_PROPERTY(bool isLoadingDetails READ isLoadingDetails NOTIFY isLoadingDetailsChanged)
  // The start dialog's time line, and the quiz's title.
  Q_PROPERTY(QString quizTimeLine READ quizTimeLine NOTIFY quizDetailsChanged)
  Q_PROPERTY(QString quizTitle READ quizTitle NOTIFY quizDetailsChanged)
 public:
  explicit QuizController(QObject* parent = nullptr);
  static QuizController* obtain();
  // Registers the lazy factory (first registration wins); the instance loads its list when created.
  static void registerLazily();

  LearningListModel* myQuizzes() { return &myQuizzes_; }
  MyQuizListModel& quizList() { return myQuizzes_; }
  bool isLoadingQuizzes() const { return isLoadingQuizzes_; }
  LoadState* quizzesState() { return &quizzesState_; }
  int lessonQuizId() const { return static_cast<int>(lessonQuizId_); }
  void setLessonQuizId(qint64 id);
  int quizDetailsId() const { return static_cast<int>(quizDetailsId_); }
  void setQuizDetailsId(qint64 id);
  bool isStartingQuiz() const { return isStartingQuiz_; }
  bool isLoadingDetails() const { return isLoadingDetails_; }
  const CourseMain& quizDetails() const { return quizDetails_; }
  const QuizStartModel& quizStart() const { return quizStart_; }
  QString quizTimeLine() const;
  QString quizTitle() const;

  QCoro::Task<void> fetchAllMyQuiz(bool replace = false);
  // /get-lesson-quiz-details/{lessonQuizId} into quizDetails (an empty record when nothing came back).
  QCoro::Task<void> getLessonQuizDetails();
  // POST /quiz-start/{quizDetailsId}/{lessonQuizId}: true when the server opened the attempt.
  QCoro::Task<bool> startQuizFromLesson();

  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();
  // "Start" in the lesson's start dialog: the quiz screen on success, the error snackbar otherwise.
  Q_INVOKABLE void startFromLesson();

 signals:
  void isLoadingQuizzesChanged();
  void quizIdsChanged();
  void isStartingQuizChanged();
  void isLoadingDetailsChanged();
  void quizDetailsChanged();
  // The attempt is open: the start dialog closes.
  void quizStarted();

 private:
  void setStartingQuiz(bool busy);
  void setLoadingDetails(bool busy);

  MyQuizListModel myQuizzes_;
  bool isLoadingQuizzes_ = false;
  LoadState quizzesState_{[this] { refresh(); }};
  qint64 lessonQuizId_ = 1;
  qint64 quizDetailsId_ = 1;
  bool isStartingQuiz_ = false;
  bool isLoadingDetails_ = false;
  CourseMain quizDetails_;
  QuizStartModel quizStart_;
};
