// The student's quizzes: the dashboard's quiz list and the start of a quiz from a lesson of an enrolled
// course (the quiz's details, then the attempt opened on the server). One shared instance.
#pragma once

#include "LearningRules.h"
#include "Service/LoadState.h"
#include "Model/Course/CourseMain.h"
#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuizStartModel.h"

#include <QObject>
#include <QUrl>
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
  // The Results tab: one row per attempt {id, date, mark, percentage, verdict, badge}.
  Q_PROPERTY(QVariantList attemptRows READ attemptRows NOTIFY myQuizResultsChanged)
  Q_PROPERTY(bool hasAttemptList READ hasAttemptList NOTIFY myQuizResultsChanged)
  // The details page: the instructions, whether "Start Quiz" is offered, the questions and the one being
  // written.
  Q_PROPERTY(QString instructionHtml READ instructionHtml NOTIFY quizDetailsChanged)
  Q_PROPERTY(bool canStart READ canStart NOTIFY quizDetailsChanged)
  // Where the relative addresses inside a quiz's HTML (pictures) are read from: the server's origin.
  Q_PROPERTY(QUrl htmlBase READ htmlBase CONSTANT)
  // The Instruction tab's time: "<question_time> minute(s)" or "... minute(s) per question".
  Q_PROPERTY(QString quizTimeText READ quizTimeText NOTIFY quizDetailsChanged)
  Q_PROPERTY(QVariantList comments READ comments NOTIFY quizDetailsChanged)
  Q_PROPERTY(QString commentText READ commentText WRITE setCommentText NOTIFY commentTextChanged)
  Q_PROPERTY(bool isSubmittingComment READ isSubmittingComment NOTIFY isSubmittingCommentChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY commentTextChanged)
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
  const MyQuizResultsModel& myQuizResults() const { return myQuizResults_; }
  QVariantList attemptRows() const;
  bool hasAttemptList() const { return myQuizResults_.data.has_value(); }
  QString instructionHtml() const;
  bool canStart() const;
  QUrl htmlBase() const;
  QString quizTimeText() const;
  QVariantList comments() const;
  QString commentText() const { return commentText_; }
  void setCommentText(const QString& text);
  bool isSubmittingComment() const { return isSubmittingComment_; }
  bool canSend() const { return LearningRules::canSend(commentText_, isSubmittingComment_); }
  // POST /comment under the quiz course: on success the details reload and the text empties.
  QCoro::Task<void> submitComment(QString courseId, QString text);

  QCoro::Task<void> fetchAllMyQuiz(bool replace = false);
  // /get-lesson-quiz-details/{lessonQuizId} into quizDetails (an empty record when nothing came back).
  QCoro::Task<void> getLessonQuizDetails();
  // POST /quiz-start/{quizDetailsId}/{lessonQuizId}: true when the server opened the attempt.
  QCoro::Task<bool> startQuizFromLesson();
  // POST /quiz-start/{id}/{quiz_id} of quizDetails: true when the server opened the attempt.
  QCoro::Task<bool> startQuiz();
  // /get-quiz-details/{quizDetailsId} into quizDetails, then the attempts. A later load (another quiz
  // opened, the reload after an attempt) supersedes an earlier one: the earlier answers are dropped.
  QCoro::Task<void> getMyQuizDetails();
  // POST /quiz-result/{id}/{quiz_id} of quizDetails into myQuizResults (empty when nothing came back).
  QCoro::Task<void> getMyQuizResults();

  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();
  // "Start" in the lesson's start dialog: the quiz screen on success, the error snackbar otherwise.
  Q_INVOKABLE void startFromLesson();
  // A quiz card: its details page opens at once and loads.
  Q_INVOKABLE void openQuiz(qint64 courseId);
  // The Q/A tab's send button (blank text or a question on its way: nothing).
  Q_INVOKABLE void send();
  // The details of the quiz `quizDetailsId` and its attempts (the details page's load and F5).
  Q_INVOKABLE void loadDetails();
  // "Start" in the quiz details' start dialog.
  Q_INVOKABLE void startFromDetails();

 signals:
  void isLoadingQuizzesChanged();
  void quizIdsChanged();
  void isStartingQuizChanged();
  void isLoadingDetailsChanged();
  void quizDetailsChanged();
  void myQuizResultsChanged();
  void commentTextChanged();
  void isSubmittingCommentChanged();
  // The attempt is open: the start dialog closes.
  void quizStarted();

 private:
  void setStartingQuiz(bool busy);
  void setLoadingDetails(bool busy);
  QCoro::Task<bool> openAttempt(qint64 first, qint64 second);
  void startAttempt(bool fromLesson);

  MyQuizListModel myQuizzes_;
  bool isLoadingQuizzes_ = false;
  LoadState quizzesState_{[this] { refresh(); }};
  qint64 lessonQuizId_ = 1;
  qint64 quizDetailsId_ = 1;
  // The newest details load; only its answers are kept and only it ends the busy flag.
  quint64 detailsLoad_ = 0;
  bool isStartingQuiz_ = false;
  bool isLoadingDetails_ = false;
  CourseMain quizDetails_;
  QuizStartModel quizStart_;
  MyQuizResultsModel myQuizResults_;
  QString commentText_;
  bool isSubmittingComment_ = false;
};
