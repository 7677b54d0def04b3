// One quiz attempt that the server has opened: the order of the questions, the countdown, the answers the
// student ticks or types (kept per question here, not in the cards), which answers the server accepted, the
// moves from question to question, the absences from the window, and the ending (final submission, result
// preview, summary). The attempt ends once: when the ending starts, the countdown, the pause and the
// absences stop acting. Registered by the quiz screen and released with it.
#pragma once

#include "Model/Quiz/QuestionResultModel.h"
#include "Model/Quiz/Quiz.h"
#include "QuizClock.h"

#include <QObject>
#include <QWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <random>
#include <vector>

class QuestionController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(int questionCount READ questionCount NOTIFY attemptChanged)
  Q_PROPERTY(int questionNumber READ questionNumber NOTIFY positionChanged)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY positionChanged)
  Q_PROPERTY(bool isLastQuestion READ isLastQuestion NOTIFY positionChanged)
  Q_PROPERTY(QString quizTitle READ quizTitle NOTIFY attemptChanged)
  Q_PROPERTY(QString questionCounter READ questionCounter NOTIFY positionChanged)
  Q_PROPERTY(bool hasCountdown READ hasCountdown NOTIFY attemptChanged)
  Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY tick)
  Q_PROPERTY(QString timerText READ timerText NOTIFY tick)
  Q_PROPERTY(QString timerLabel READ timerLabel NOTIFY attemptChanged)
  Q_PROPERTY(bool timerWarning READ timerWarning NOTIFY tick)
  // The spoken warning before the end of the period ("One minute left", "Ten seconds left"), for a few
  // seconds after its moment; empty otherwise.
  Q_PROPERTY(QString announcement READ announcement NOTIFY announcementChanged)
  // The leave question's line on what is still open ("Unanswered questions: 3"), empty when all are answered.
  Q_PROPERTY(QString leaveDetail READ leaveDetail NOTIFY revisionChanged)
  Q_PROPERTY(bool isWarmingUp READ isWarmingUp NOTIFY warmingUpChanged)
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY submittingChanged)
  Q_PROPERTY(bool isProcessingResult READ isProcessingResult NOTIFY processingChanged)
  Q_PROPERTY(bool ending READ ending NOTIFY processingChanged)
  Q_PROPERTY(QString endFailure READ endFailure NOTIFY processingChanged)
  Q_PROPERTY(QString absenceMessage READ absenceMessage NOTIFY absenceMessageChanged)
  // Bumped whenever a question's answer, acceptance or marks change: bindings that read a question's state
  // through the invokables below name it so they are evaluated again.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
  // The finished attempt's preview, as the summary and the review show it.
  Q_PROPERTY(QString timeTaken READ timeTaken NOTIFY resultChanged)
  Q_PROPERTY(bool resultPublished READ resultPublished NOTIFY resultChanged)
  Q_PROPERTY(QString correctText READ correctText NOTIFY resultChanged)
  Q_PROPERTY(QString wrongText READ wrongText NOTIFY resultChanged)
  Q_PROPERTY(QString skippedText READ skippedText NOTIFY resultChanged)
  Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY resultChanged)
  Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY resultChanged)

 public:
  explicit QuestionController(QObject* parent = nullptr);
  ~QuestionController() override;
  // The registered instance (registered, not permanent, when none is).
  static QuestionController* obtain();
  static void registerLazily();

  // Starts the attempt: the questions in attempt order (shuffled when the quiz asks), the first one shown,
  // the warm-up and, for a positive time limit, the countdown.
  void startController(const Quiz& quiz);
  // Starts with the quiz of QuizController's details.
  Q_INVOKABLE void start();

  int questionCount() const { return static_cast<int>(attempt_.size()); }
  int questionNumber() const { return index_ + 1; }
  int currentIndex() const { return index_; }
  bool isLastQuestion() const { return questionNumber() == questionCount(); }
  QString quizTitle() const;
  QString questionCounter() const;
  bool hasCountdown() const { return deadline_.has_value(); }
  int remainingSeconds() const;
  QString timerText() const;
  QString timerLabel() const;
  bool timerWarning() const;
  QString announcement() const { return announcement_; }
  QString leaveDetail() const;
  int unansweredCount() const;
  bool isWarmingUp() const { return warmingUp_; }
  bool isSubmitting() const { return submitting_; }
  bool isProcessingResult() const { return processing_; }
  bool ending() const { return ending_; }
  QString endFailure() const { return endFailure_; }
  QString absenceMessage() const { return absenceMessage_; }
  int revision() const { return revision_; }
  int absences() const { return absences_; }
  const std::vector<Assign>& attemptQuestions() const { return attempt_; }
  const std::vector<bool>& submittedFlags() const { return submitted_; }
  const std::vector<bool>& unsentFlags() const { return unsent_; }
  // How long one sending of an answer may take before it counts as lost (each answer is sent up to three
  // times before it is kept as unsent).
  void setAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }
  const std::vector<std::optional<std::string>>& questionTypes() const { return types_; }
  const QuizResultModel& resultPreview() const { return resultPreview_; }

  // One question (0-based index in attempt order).
  Q_INVOKABLE QString questionType(int i) const;
  Q_INVOKABLE QString questionHtml(int i) const;
  Q_INVOKABLE QString questionImage(int i) const;
  // The options of an "M" question, in the server's order: {id, title}.
  Q_INVOKABLE QVariantList options(int i) const;
  Q_INVOKABLE bool isTicked(int i, const QVariant& optionId) const;
  // 0 none, 1 right, 2 wrong (after an accepted answer when results are shown after each answer).
  Q_INVOKABLE int optionMark(int i, const QVariant& optionId) const;
  Q_INVOKABLE bool optionsLocked(int i) const;
  Q_INVOKABLE bool isSubmitted(int i) const;
  // The answer was given but did not reach the server: it is sent again before the final submission.
  Q_INVOKABLE bool isUnsent(int i) const;
  // 0 plain, 1 shown, 2 accepted, 3 unsent.
  Q_INVOKABLE int circle(int i) const;
  Q_INVOKABLE bool checkSelected(int i) const { return i == index_; }
  Q_INVOKABLE QString answerText(int i) const;
  Q_INVOKABLE QString fieldError(int i) const;
  Q_INVOKABLE void toggleOption(int i, const QVariant& optionId);
  Q_INVOKABLE void setAnswerText(int i, const QString& text);
  // The body "Continue"/"Submit" would send for question i.
  nlohmann::ordered_json answerBody(int i) const;

  // The palette: question i is shown (a per-question limit starts a fresh period).
  Q_INVOKABLE void questionSelect(int i);
  // "Skip Question", an accepted answer, a per-question expiry: leave question i (the last one ends).
  Q_INVOKABLE void skipPress(int i);
  // "Continue" / "Submit" on question i: checks the answer is there, sends it, moves on when accepted.
  Q_INVOKABLE void press(int i);
  // The leave dialog's "Yes", a whole-quiz expiry, the absence limit: the attempt ends.
  Q_INVOKABLE void finalSubmit();
  // The ending failed: try it again.
  Q_INVOKABLE void retryEnding() { finalSubmit(); }
  // The leave question's "No": the attempt goes on (a close of the window asked for meanwhile is dropped).
  Q_INVOKABLE void stay() { closeAsked_ = false; }
  // The window was minimised or hidden (false) or shown again (true). Focus changes do not count.
  Q_INVOKABLE void windowShown(bool shown);
  // Follows the window the quiz screen is drawn in and the top-level window around it (the view is
  // embedded in the program's own window, and the window manager minimises that one): hidden or minimised
  // either way counts as away, shown again as back.
  Q_INVOKABLE void watchWindow(QWindow* window);
  // A key on the shown question: 1-9 tick or untick option n of a multiple-choice question, Enter sends
  // the answer as "Continue"/"Submit" does. Inert during the warm-up, the ending, the absence warning and
  // while an answer is on its way; a key held with Ctrl, Alt or Meta is not the quiz's. True when the key
  // did something.
  Q_INVOKABLE bool keyPressed(int key, int modifiers = 0);
  // The Results tab's row: the preview of that attempt, for the answer review.
  Q_INVOKABLE void openAttemptReview(const QVariant& quizTestId);

  // Sends one answer: true when the server accepted it, false when it refused it. A send that gets no
  // answer in time, or loses its connection, is repeated twice; when all three are lost the question is
  // marked unsent and the NetworkError comes out.
  QCoro::Task<bool> singleSubmit(nlohmann::ordered_json body, int i);
  QCoro::Task<void> questionResultPreview(nlohmann::json quizTestId);
  QCoro::Task<void> getQuizResultPreview(nlohmann::json quizTestId);

  // The summary's values.
  QString timeTaken() const;
  bool resultPublished() const;
  QString correctText() const;
  QString wrongText() const;
  QString skippedText() const;
  bool hasDuration() const;
  QVariantList reviewRows() const;

 signals:
  void attemptChanged();
  void positionChanged();
  void tick();
  void warmingUpChanged();
  void submittingChanged();
  void processingChanged();
  void absenceMessageChanged();
  void announcementChanged();
  void revisionChanged();
  void resultChanged();
  // The ending was accepted and its preview fetched: the summary opens.
  void summaryReady();
  // The answer review of an attempt is ready.
  void reviewReady();
  // The student closed the window during the attempt: the leave question is asked. "Yes" ends the attempt,
  // and once the ending is accepted the window closes.
  void leaveAsked();

 private:
  void moveTo(int i);
  void startPeriod(int expiryIndex);
  void stopCountdown();
  void scheduleTick();
  void onExpiry();
  void cancelPause();
  void bump();
  void setSubmitting(bool v);
  void setProcessing(bool v);
  void showAbsenceDialog(const QString& message);
  void announceIfDue();
  // Sends the unsent answers again before the final submission; false when one is still lost.
  QCoro::Task<bool> sendUnsent();
  static QString translated(const char* key);
  // The window's close is held from the start of the attempt until its ending was accepted.
  void holdClose(bool held);

  QuizClock* clock_;
  std::mt19937 random_;
  Quiz quiz_;
  std::vector<Assign> attempt_;
  std::vector<bool> submitted_;
  std::vector<bool> unsent_;
  std::vector<std::optional<std::string>> types_;
  std::vector<std::vector<nlohmann::json>> ticked_;
  std::vector<QString> texts_;
  std::vector<QString> fieldErrors_;
  int index_ = 0;
  std::optional<qint64> deadline_;
  bool running_ = false;
  int frozen_ = 0;
  int expiryIndex_ = 0;
  quint64 tickId_ = 0, expiryId_ = 0, pauseId_ = 0, warmUpId_ = 0, absenceId_ = 0, announcementId_ = 0;
  qint64 secondsBefore_ = 0;  // the seconds left at the previous tick
  QString announcement_;
  int answerTimeoutMs_ = 10'000;
  bool closeAsked_ = false;
  bool holdingClose_ = false;
  bool warmingUp_ = false;
  bool submitting_ = false;
  bool processing_ = false;
  bool ending_ = false;
  QString endFailure_;
  bool away_ = false;
  int absences_ = 0;
  QString absenceMessage_;
  int revision_ = 0;
  QuizResultModel resultPreview_;
};
