/*
 * Drives one attempt at a quiz from its first question to its result. startController copies the
 * quiz and sizes the per-question lists, which share an index, so entry i of each belongs to the
 * same question. press checks an answer and sends it through singleSubmit; skipPress then moves on
 * or, from the last question, calls finalSubmit, which expiry and repeated absences can also
 * reach. finalSubmit sets ending_ to block further moves, and questionResultPreview waits for the
 * answer in flight, resends lost ones, submits the attempt and fetches the result. The coroutines
 * can outlive the controller, so they check a QPointer after waiting.
 */
#include "QuestionController.h"

#include "HomeController.h"
#include "QuizController.h"
#include "QuizRules.h"
#include "Service/LoadState.h"
#include "Service/Registry.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"
#include "utils/CustomSnackBar.h"
#include "Service/WindowClose.h"

#include <QColor>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace {
constexpr qint64 kWarmUpMs = 2000;
constexpr qint64 kPauseMs = 3000;
constexpr qint64 kAbsenceDialogMs = 2000;
constexpr qint64 kAnnouncementMs = 5000;
constexpr int kAnswerSends = 3;  // the first and two more

// Gives JSON ids one text form, so the number 7 and the string "7" compare equal. Null becomes an
// empty string, and other kinds fall back to their JSON text.
QString textOf(const nlohmann::json& v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<long long>());
  if (v.is_null()) return {};
  return QString::fromStdString(v.dump());
}
// The way back from a view's value to JSON: "12" becomes the number 12, while "a7" does not parse
// as an integer and stays a string.
nlohmann::json jsonOf(const QVariant& v) {
  bool ok = false;
  const qlonglong n = v.toLongLong(&ok);
  if (ok) return n;
  return v.toString().toStdString();
}
}  // namespace

QuestionController::QuestionController(QObject* parent)
    : QObject(parent), clock_(QuizClock::current()), random_(std::random_device{}()) {
  connect(WindowClose::instance(), &WindowClose::closeRequested, this, [this] {
    // With no attempt holding the window open there is nothing to ask, so the request passes
    // without a leave question.
    if (!WindowClose::instance()->held()) return;
    closeAsked_ = true;
    emit leaveAsked();
  });
}

// The timer callbacks capture this, so those still pending must be cancelled before the members
// go. The hold on the window is given up too, or it would outlast the attempt.
QuestionController::~QuestionController() {
  holdClose(false);
  for (quint64 id : {tickId_, expiryId_, pauseId_, warmUpId_, absenceId_, announcementId_})
    if (id) clock_->cancel(id);
}

void QuestionController::registerLazily() {
  Registry::lazyPut<QuestionController>([] { return new QuestionController; });
}

QuestionController* QuestionController::obtain() {
  registerLazily();
  return Registry::find<QuestionController>();
}

QString QuestionController::translated(const char* key) { return HomeController::translate(key); }

// Without a loaded quiz an empty one is started, which gives an attempt of no questions and no
// countdown.
void QuestionController::start() {
  QuizController* quizzes = QuizController::obtain();
  startController(quizzes && quizzes->quizDetails().quiz ? *quizzes->quizDetails().quiz : Quiz{});
}

// Replaces whatever attempt was there. The old timers are stopped first, since their callbacks
// would otherwise act on the new quiz. A quiz without an assign list gives an attempt of no
// questions.
void QuestionController::startController(const Quiz& quiz) {
  stopCountdown();
  cancelPause();
  quiz_ = quiz;
  attempt_ = quiz.assign.value_or(std::vector<Assign>{});
  // The shuffle has to come before types_ is filled below, because types_ copies the order of
  // attempt_ and the two are read with the same index.
  if (quiz.randomQuestion == 1) std::shuffle(attempt_.begin(), attempt_.end(), random_);
  const std::size_t n = attempt_.size();
  submitted_.assign(n, false);
  unsent_.assign(n, false);
  types_.clear();
  for (const Assign& a : attempt_)
    types_.push_back(a.questionBank ? a.questionBank->type : std::nullopt);
  ticked_.assign(n, {});
  texts_.assign(n, QString());
  fieldErrors_.assign(n, QString());
  index_ = 0;
  ending_ = false;
  closeAsked_ = false;
  // From here closing the window raises leaveAsked; the hold ends when questionResultPreview
  // succeeds or the controller is destroyed.
  holdClose(true);
  endFailure_.clear();
  absences_ = 0;
  away_ = false;
  resultPreview_ = QuizResultModel{};
  if (announcementId_) clock_->cancel(announcementId_);
  announcementId_ = 0;
  announcement_.clear();
  emit announcementChanged();
  // keyPressed ignores the keyboard while this is set. A warm-up still pending from an earlier
  // start is cancelled, or it would end the new one early.
  warmingUp_ = true;
  if (warmUpId_) clock_->cancel(warmUpId_);
  warmUpId_ = clock_->after(kWarmUpMs, [this] {
    warmUpId_ = 0;
    warmingUp_ = false;
    emit warmingUpChanged();
  });
  // No question, or no time limit: no countdown at all.
  if (n > 0 && QuizRules::hasTimeLimit(quiz)) startPeriod(0);
  emit attemptChanged();
  emit positionChanged();
  emit warmingUpChanged();
  emit processingChanged();
  emit resultChanged();
  emit tick();
  bump();
}

QString QuestionController::quizTitle() const { return QString::fromStdString(quiz_.title.value_or("")); }

QString QuestionController::questionCounter() const {
  return translated("Question") + ' ' + QString::number(questionNumber()) + '/' + QString::number(questionCount());
}

// ---- countdown ----------------------------------------------------------------------------------------------

int QuestionController::remainingSeconds() const {
  // The time left is worked out from the deadline rather than counted down, so late ticks add up
  // to no error. Part seconds are cut off: 59 999 ms reads as 59. Once the countdown has stopped,
  // the value saved in frozen_ is shown instead.
  if (!deadline_) return 0;
  if (!running_) return frozen_;
  const qint64 left = *deadline_ - clock_->now();
  return left <= 0 ? 0 : static_cast<int>(left / 1000);
}

QString QuestionController::timerText() const {
  return QuizRules::timerDigits(deadline_ ? remainingSeconds() : 0) + ' ' + translated("minute(s)");
}

bool QuestionController::timerWarning() const {
  return deadline_ && !ending_ && QuizRules::timerWarning(quiz_, remainingSeconds());
}

QString QuestionController::timerLabel() const { return translated(QuizRules::timerLabelKey(quiz_)); }

// Starts a full period and replaces one already running. expiryIndex is the question that onExpiry
// leaves when each question has its own time; in the other mode it plays no part.
void QuestionController::startPeriod(int expiryIndex) {
  stopCountdown();
  if (ending_ || attempt_.empty() || !QuizRules::hasTimeLimit(quiz_)) return;
  expiryIndex_ = expiryIndex;
  // questionTime is in minutes: 2 gives a length of 120 000 ms, and secondsBefore_ starts at 120.
  const qint64 length = *quiz_.questionTime * 60 * 1000;
  deadline_ = clock_->now() + length;
  secondsBefore_ = length / 1000;
  running_ = true;
  expiryId_ = clock_->after(length, [this] {
    // The timer has fired, so its id is cleared before onExpiry, which may start another period
    // and would otherwise cancel a spent id.
    expiryId_ = 0;
    onExpiry();
  });
  scheduleTick();
  emit tick();
}

void QuestionController::stopCountdown() {
  // This must be read while running_ is still true, because afterwards remainingSeconds returns
  // the old frozen_.
  if (running_) frozen_ = remainingSeconds();
  running_ = false;
  if (tickId_) clock_->cancel(tickId_);
  if (expiryId_) clock_->cancel(expiryId_);
  tickId_ = expiryId_ = 0;
}

// Arms a single tick, which arms the next when it fires. The chain ends by itself when no time is
// left; expiry has its own timer and does not depend on it.
void QuestionController::scheduleTick() {
  if (!deadline_) return;
  const qint64 left = *deadline_ - clock_->now();
  if (left <= 0) return;
  // The next moment the whole seconds left change.
  const qint64 shown = left / 1000;
  // With 59 400 ms left the wait is 400 ms, to 59 000, which still reads 59. There the remainder
  // is zero, so the next wait is 1 ms, to 58 999, which reads 58. The minimum of 1 keeps the timer
  // from being armed with no delay.
  const qint64 delay = std::max<qint64>(1, left - shown * 1000 + (left % 1000 == 0 ? 1 : 0));
  tickId_ = clock_->after(delay, [this] {
    tickId_ = 0;
    emit tick();
    announceIfDue();
    scheduleTick();
  });
}

void QuestionController::announceIfDue() {
  const int now = remainingSeconds();
  // The rule gets the seconds at the previous tick as well as those now, so a moment jumped over
  // by a late tick can still be found. Zero means that none was passed.
  const int moment = QuizRules::announcementCrossed(quiz_, secondsBefore_, now);
  // Updated even when nothing is announced, so the next tick compares only the span since this
  // one.
  secondsBefore_ = now;
  if (!moment || ending_) return;
  // A newer announcement takes over the full display time; the older timer would otherwise clear
  // it too soon.
  if (announcementId_) clock_->cancel(announcementId_);
  announcement_ = translated(QuizRules::announcementKey(moment));
  emit announcementChanged();
  announcementId_ = clock_->after(kAnnouncementMs, [this] {
    announcementId_ = 0;
    announcement_.clear();
    emit announcementChanged();
  });
}

int QuestionController::unansweredCount() const { return QuizRules::unanswered(submitted_, unsent_); }

// Empty when no question is open, so the leave dialog has no detail to show.
QString QuestionController::leaveDetail() const {
  const int open = unansweredCount();
  return open ? translated("Unanswered questions") + QStringLiteral(": ") + QString::number(open) : QString();
}

// Ends the period and decides what follows. With questionTimeType 0 the time belongs to one
// question, so only that question is left; otherwise it covers the whole attempt, which is
// submitted.
void QuestionController::onExpiry() {
  running_ = false;
  // Set to zero directly, and running_ is cleared first, so the tick below shows zero whatever the
  // clock reads.
  frozen_ = 0;
  if (tickId_) clock_->cancel(tickId_);
  tickId_ = 0;
  emit tick();
  if (ending_) return;
  if (quiz_.questionTimeType == 0)
    skipPress(expiryIndex_);
  else
    finalSubmit();
}

void QuestionController::cancelPause() {
  if (pauseId_) clock_->cancel(pauseId_);
  pauseId_ = 0;
}

// ---- moves --------------------------------------------------------------------------------------------------

void QuestionController::moveTo(int i) {
  if (i < 0 || i >= questionCount()) return;
  index_ = i;
  emit positionChanged();
  bump();
}

void QuestionController::questionSelect(int i) {
  if (ending_ || i < 0 || i >= questionCount()) return;
  // A move still waiting from skipPress would otherwise pull the student away from the question
  // just chosen.
  cancelPause();
  moveTo(i);
  // When time is counted per question, the chosen one gets a fresh period. Otherwise the shared
  // countdown runs on untouched.
  if (quiz_.questionTimeType == 0) startPeriod(i);
}

// Leaves question i, which the caller names and which need not be the one on screen. With five
// questions, i = 3 moves to 4, while i = 4 meets 4 >= 4 and ends the attempt at once, without the
// pause for marks.
void QuestionController::skipPress(int i) {
  if (ending_) return;
  cancelPause();
  if (i >= questionCount() - 1) {
    // Leaving the last question ends the attempt.
    finalSubmit();
    return;
  }
  const int next = i + 1;
  // One step serves both the immediate and the delayed move. It captures next by value, so the
  // target stays the same during the pause.
  auto move = [this, next] {
    pauseId_ = 0;
    moveTo(next);
    if (quiz_.questionTimeType == 0) startPeriod(next);
  };
  if (quiz_.showResultEachSubmit == 1 && isSubmitted(i)) {
    // The marks of the accepted answer stay in view for a moment. The countdown runs on meanwhile; an
    // expiry or a move during the pause cancels it.
    pauseId_ = clock_->after(kPauseMs, move);
  } else {
    move();
  }
}

// ---- answers ------------------------------------------------------------------------------------------------

QString QuestionController::questionType(int i) const {
  // An index out of range and a question without a type both give an empty string, which press
  // treats as an unknown kind.
  if (i < 0 || i >= questionCount() || !types_[static_cast<std::size_t>(i)]) return {};
  return QString::fromStdString(*types_[static_cast<std::size_t>(i)]);
}

QString QuestionController::questionHtml(int i) const {
  if (i < 0 || i >= questionCount()) return {};
  const auto& bank = attempt_[static_cast<std::size_t>(i)].questionBank;
  return bank && bank->question ? QString::fromStdString(*bank->question) : QString();
}

QString QuestionController::questionImage(int i) const {
  if (i < 0 || i >= questionCount()) return {};
  const auto& bank = attempt_[static_cast<std::size_t>(i)].questionBank;
  return bank && bank->image.is_string() ? QString::fromStdString(bank->image.get<std::string>()) : QString();
}

// Ids are handed to the view as text; isTicked, optionMark and toggleOption therefore compare
// through textOf when an id comes back.
QVariantList QuestionController::options(int i) const {
  QVariantList list;
  if (i < 0 || i >= questionCount()) return list;
  const auto& bank = attempt_[static_cast<std::size_t>(i)].questionBank;
  if (!bank) return list;
  for (const QuestionMu& o : bank->questionMu)
    list.append(QVariantMap{{QStringLiteral("id"), textOf(o.id)},
                            {QStringLiteral("title"), QString::fromStdString(o.title.value_or(""))}});
  return list;
}

bool QuestionController::isTicked(int i, const QVariant& optionId) const {
  if (i < 0 || i >= questionCount()) return false;
  const QString id = optionId.toString();
  for (const auto& t : ticked_[static_cast<std::size_t>(i)])
    if (textOf(t) == id) return true;
  return false;
}

// Zero is also the answer for an index, question or option that is not found.
int QuestionController::optionMark(int i, const QVariant& optionId) const {
  if (i < 0 || i >= questionCount()) return 0;
  const auto& bank = attempt_[static_cast<std::size_t>(i)].questionBank;
  if (!bank) return 0;
  for (const QuestionMu& o : bank->questionMu)
    if (textOf(o.id) == optionId.toString())
      return static_cast<int>(QuizRules::optionMark(quiz_, isSubmitted(i), o.status));
  return 0;
}

bool QuestionController::optionsLocked(int i) const { return QuizRules::optionsLocked(quiz_, isSubmitted(i)); }

bool QuestionController::isSubmitted(int i) const {
  return i >= 0 && i < questionCount() && submitted_[static_cast<std::size_t>(i)];
}

bool QuestionController::isUnsent(int i) const {
  return i >= 0 && i < questionCount() && unsent_[static_cast<std::size_t>(i)];
}

int QuestionController::circle(int i) const {
  return static_cast<int>(QuizRules::circle(isSubmitted(i), i == index_, isUnsent(i)));
}

QString QuestionController::answerText(int i) const {
  return i >= 0 && i < questionCount() ? texts_[static_cast<std::size_t>(i)] : QString();
}

QString QuestionController::fieldError(int i) const {
  return i >= 0 && i < questionCount() ? fieldErrors_[static_cast<std::size_t>(i)] : QString();
}

void QuestionController::toggleOption(int i, const QVariant& optionId) {
  // Ticks are frozen during a send because the body was built when the button was pressed; a
  // change now would make the screen differ from what was sent.
  if (ending_ || submitting_ || i < 0 || i >= questionCount() || optionsLocked(i)) return;
  const auto& bank = attempt_[static_cast<std::size_t>(i)].questionBank;
  if (!bank) return;
  for (const QuestionMu& o : bank->questionMu)
    if (textOf(o.id) == optionId.toString()) {
      // Stores the quiz's own JSON id rather than the view's text, so a numeric id is still a
      // number in the answer body.
      QuizRules::toggle(ticked_[static_cast<std::size_t>(i)], o.id);
      bump();
      return;
    }
}

// Returns true when the key was used, and false to let it go on to other handlers. Enter counts as
// used even when press then refuses the answer.
bool QuestionController::keyPressed(int key, int modifiers) {
  // Combinations with Ctrl, Alt or Meta are left to shortcuts; Shift and the keypad flag pass.
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
  if (warmingUp_ || ending_ || submitting_ || !absenceMessage_.isEmpty() || index_ < 0 || index_ >= questionCount())
    return false;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    press(index_);
    return true;
  }
  if (key < Qt::Key_1 || key > Qt::Key_9 || questionType(index_) != QLatin1String("M") || optionsLocked(index_))
    return false;
  const auto& bank = attempt_[static_cast<std::size_t>(index_)].questionBank;
  // Digits count from one and options from zero: key 3 gives n = 2, the third option. A digit
  // beyond the last option is not used.
  const auto n = static_cast<std::size_t>(key - Qt::Key_1);
  if (!bank || n >= bank->questionMu.size()) return false;
  toggleOption(index_, textOf(bank->questionMu[n].id));
  return true;
}

void QuestionController::setAnswerText(int i, const QString& text) {
  if (i < 0 || i >= questionCount() || isSubmitted(i)) return;
  auto& slot = texts_[static_cast<std::size_t>(i)];
  // Setting the same text again does nothing, so a field that writes back what it was given causes
  // no further updates.
  if (slot == text) return;
  slot = text;
  if (!text.isEmpty()) fieldErrors_[static_cast<std::size_t>(i)].clear();
  bump();
}

// Builds the body from the current ticks and text. The index must be valid: at() throws for one
// out of range, while the other lists are not checked. The test id is null when no started quiz is
// known.
nlohmann::ordered_json QuestionController::answerBody(int i) const {
  const auto& a = attempt_.at(static_cast<std::size_t>(i));
  QuizController* quizzes = Registry::find<QuizController>();
  const nlohmann::json testId =
      quizzes && quizzes->quizStart().data ? quizzes->quizStart().data->id : nlohmann::json(nullptr);
  return QuizRules::answerBody(types_[static_cast<std::size_t>(i)].value_or(""), a.id, testId,
                               ticked_[static_cast<std::size_t>(i)], texts_[static_cast<std::size_t>(i)]);
}

// Checks that there is something to send, then sends it. An accepted answer and one lost on the
// network both move on to the next question; a refused one keeps the student here to try again.
void QuestionController::press(int i) {
  if (ending_ || submitting_ || i < 0 || i >= questionCount()) return;
  const QString type = questionType(i);
  if (type == QLatin1String("S") || type == QLatin1String("L")) {
    if (texts_[static_cast<std::size_t>(i)].isEmpty()) {
      fieldErrors_[static_cast<std::size_t>(i)] = translated("Please type something");
      bump();
      return;
    }
  } else if (type == QLatin1String("M")) {
    if (ticked_[static_cast<std::size_t>(i)].empty()) {
      CustomSnackBar::instance()->show(translated("Error"), translated("Please select an option"), QColor(0xFFFFA000),
                                       CustomSnackBar::Bottom);
      return;
    }
  } else {
    return;  // an unknown kind of question has nothing to send
  }
  // The lambda captures nothing and takes its values as parameters, because the lambda object is
  // gone after this statement while the coroutine's copies of its parameters live on. Nobody
  // awaits it, so exceptions are handled inside.
  [](QuestionController* self, nlohmann::ordered_json body, int i) -> QCoro::Task<void> {
    QPointer<QuestionController> guard(self);
    bool accepted = false;
    bool lost = false;
    try {
      accepted = co_await self->singleSubmit(std::move(body), i);
    } catch (const NetworkError& e) {
      logError(e);
      lost = true;
    } catch (const std::exception& e) {
      logError(e);
    }
    if (!guard) co_return;
    if (accepted) {
      self->skipPress(i);
    } else if (lost) {
      // Kept and marked: it goes again before the final submission, and the student goes on meanwhile.
      CustomSnackBar::instance()->show(translated("Error submitting answer"),
                                       translated("The answer will be sent again before the quiz ends"),
                                       QColor(0xFFFFA000), CustomSnackBar::Bottom);
      self->skipPress(i);
    } else {
      CustomSnackBar::instance()->show(translated("Error"), translated("Error submitting answer"), CustomSnackBar::red,
                                       CustomSnackBar::Bottom);
    }
  }(this, answerBody(i), i);
}

// Sends one answer, and has three outcomes: true when accepted, false when refused or when the
// controller has gone, and an exception when the send failed. It does not look at submitting_
// itself; the callers make sure that no other send is running.
QCoro::Task<bool> QuestionController::singleSubmit(nlohmann::ordered_json body, int i) {
  QPointer<QuestionController> self(this);
  setSubmitting(true);
  // The body is turned into bytes once, so repeated sends carry exactly the same answer.
  const QByteArray wire = QByteArray::fromStdString(body.dump());
  const bool slot = i >= 0 && i < questionCount();
  bool accepted = false;
  for (int send = 1;; ++send) {
    try {
      accepted = co_await RemoteServices::singleAnswerSubmit(wire, answerTimeoutMs_);
      break;
    } catch (const NetworkError& e) {
      if (!self) throw;
      // Sends 1 and 2 are followed by another try after a network error; the third falls through
      // and marks the answer as lost. A certificate error is not retried, since sending again
      // would meet the same certificate.
      if (send < kAnswerSends && e.kind != NetworkError::Certificate) {
        logError(e);
        continue;
      }
      // Lost: marked before the busy flag ends, so whoever waits for it sees the mark.
      if (slot && !submitted_[static_cast<std::size_t>(i)]) unsent_[static_cast<std::size_t>(i)] = true;
      setSubmitting(false);
      bump();
      throw;
    } catch (...) {
      // Other errors do not mark the answer for resending. The busy flag must still fall, or
      // questionResultPreview would wait for it without end.
      if (self) setSubmitting(false);
      throw;
    }
  }
  if (!self) co_return false;
  // A refused resend leaves an earlier accepted answer accepted: the server still holds it. A refused
  // answer is not waiting to be sent any more: the server has said no.
  if (slot) {
    if (accepted) submitted_[static_cast<std::size_t>(i)] = true;
    unsent_[static_cast<std::size_t>(i)] = false;
  }
  // The marks are stored before this, because its signal wakes a waiting questionResultPreview,
  // which goes on to read them.
  setSubmitting(false);
  bump();
  co_return accepted;
}

// ---- ending -------------------------------------------------------------------------------------------------

void QuestionController::finalSubmit() {
  // A second call while the ending runs is dropped. After a failed ending processing_ is false
  // again, so calling this once more repeats the whole sequence.
  if (processing_) return;
  // Set before anything is sent and kept after a failure, so the student cannot go back to
  // answering while the ending is tried again.
  ending_ = true;
  stopCountdown();
  cancelPause();
  QuizController* quizzes = Registry::find<QuizController>();
  const nlohmann::json testId =
      quizzes && quizzes->quizStart().data ? quizzes->quizStart().data->id : nlohmann::json(nullptr);
  runLogged(questionResultPreview(testId));
}

QCoro::Task<void> QuestionController::questionResultPreview(nlohmann::json quizTestId) {
  QPointer<QuestionController> self(this);
  endFailure_.clear();
  setProcessing(true);
  QString failure;
  try {
    // An answer on its way finishes first; answers that did not reach the server go again. While one is
    // still lost the attempt is not submitted: the student is never told it ended with an answer missing.
    while (submitting_) {
      // submittingChanged fires for both directions of the flag, so the loop tests the flag again
      // after waking.
      co_await qCoro(this, &QuestionController::submittingChanged);
      if (!self) co_return;
    }
    if (!co_await sendUnsent()) {
      if (!self) co_return;
      // Caught by the handler at the end of this function, which turns it into the failure text
      // like other network errors.
      throw NetworkError("an answer could not be sent");
    }
    if (!self) co_return;
    const QByteArray body = QByteArray::fromStdString(QuizRules::finalBody(quizTestId, types_).dump());
    const std::optional<bool> accepted = co_await RemoteServices::finalQuizSubmit(body);
    if (!self) co_return;
    if (!accepted) {
      failure = Failure::text(FailureReason::ServerError);
    } else {
      std::optional<QuizResultModel> preview;
      try {
        // Only an unreadable answer is tolerated here. Other errors reach the outer handler and
        // count as a failed ending, even though the submission itself went through.
        preview = co_await RemoteServices::questionResult(textOf(quizTestId));
      } catch (const UnreadableAnswer& e) {
        logError(e);  // an unreadable preview shows as one not ready yet
      }
      if (!self) co_return;
      resultPreview_ = preview ? std::move(*preview) : QuizResultModel{};
      emit resultChanged();
      // The quiz's details and attempts follow the finished attempt; their failure is the details page's.
      if (QuizController* quizzes = Registry::find<QuizController>()) runLogged(quizzes->getMyQuizDetails());
    }
  } catch (const std::exception& e) {
    logError(e);
    if (!self) co_return;
    failure = Failure::text(Failure::of(e));
  }
  // Stored before processing ends, so a view that reacts to processingChanged already finds the
  // reason.
  endFailure_ = failure;
  setProcessing(false);
  // After a failure the window stays held and no summary is announced; the attempt is still open
  // to another finalSubmit.
  if (!failure.isEmpty()) co_return;
  holdClose(false);
  if (closeAsked_)
    WindowClose::instance()->closeNow();  // the student closed the window and chose to leave
  else
    emit summaryReady();
}

void QuestionController::holdClose(bool held) {
  if (held == holdingClose_) return;  // only the attempt that holds the close lets it go
  holdingClose_ = held;
  WindowClose::instance()->setHeld(held);
}

// Resends the lost answers in question order. True means that none is lost any longer, even if
// some were refused. The first network failure stops the round: if questions 2 and 5 are waiting
// and 2 fails, 5 is not tried, and both keep their mark for the next ending.
QCoro::Task<bool> QuestionController::sendUnsent() {
  QPointer<QuestionController> self(this);
  for (int i = 0; i < questionCount(); ++i) {
    if (!unsent_[static_cast<std::size_t>(i)] || submitted_[static_cast<std::size_t>(i)]) continue;
    try {
      if (!co_await singleSubmit(answerBody(i), i)) {
        // Refused now: it stays unanswered, and the student hears of it.
        CustomSnackBar::instance()->show(translated("Error"), translated("Error submitting answer"),
                                         CustomSnackBar::red, CustomSnackBar::Bottom);
      }
    } catch (const NetworkError& e) {
      logError(e);
      co_return false;
    }
    if (!self) co_return false;
  }
  co_return true;
}

// Loads the result of a given attempt without submitting anything. Errors are passed on after the
// state is tidied, so the caller's logging sees them.
QCoro::Task<void> QuestionController::getQuizResultPreview(nlohmann::json quizTestId) {
  QPointer<QuestionController> self(this);
  setProcessing(true);
  try {
    std::optional<QuizResultModel> preview = co_await RemoteServices::questionResult(textOf(quizTestId));
    if (!self) co_return;
    resultPreview_ = preview ? std::move(*preview) : QuizResultModel{};
  } catch (...) {
    if (self) {
      // Emptied on failure, so the result of a previously opened attempt is not shown as this
      // one's.
      resultPreview_ = QuizResultModel{};
      setProcessing(false);
      emit resultChanged();
    }
    throw;
  }
  setProcessing(false);
  emit resultChanged();
}

void QuestionController::openAttemptReview(const QVariant& quizTestId) {
  runLogged(getQuizResultPreview(jsonOf(quizTestId)));
  // Announced without waiting for the result: the review opens while it loads and fills in on
  // resultChanged.
  emit reviewReady();
}

// ---- absences -----------------------------------------------------------------------------------------------

void QuestionController::watchWindow(QWindow* window) {
  if (!window) return;
  // The view's window may sit inside others, and minimizing the outermost need not change the
  // inner one's visibility, so both are watched.
  QWindow* top = window;
  while (top->parent()) top = top->parent();
  QPointer<QWindow> view(window), outer(top);
  auto check = [this, view, outer] {
    auto shown = [](const QWindow* w) {
      // A window that no longer exists counts as shown, so its destruction is not taken for an
      // absence. Being covered by another window does not count either; only minimized and hidden
      // do.
      return !w || (w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden);
    };
    windowShown(shown(view.data()) && shown(outer.data()));
  };
  connect(window, &QWindow::visibilityChanged, this, check);
  if (top != window) connect(top, &QWindow::visibilityChanged, this, check);
}

// An absence is counted when the window goes and judged when it comes back. away_ makes repeated
// reports, such as those from the inner and outer window, count as one.
void QuestionController::windowShown(bool shown) {
  if (!shown) {
    if (away_ || ending_) return;
    away_ = true;
    ++absences_;
    return;
  }
  if (!away_) return;
  away_ = false;
  const std::int64_t limit = quiz_.losingFocusLimit();
  // With a limit of 3, the third absence gives 3 >= 3: on return the student sees the message and
  // the attempt is submitted.
  const bool reached = absences_ >= limit;
  QString message = translated("You have been out of Quiz") + ' ' + QString::number(absences_) + ' ' + translated("times");
  if (reached) message += QStringLiteral(", ") + translated("Your answer has been submitted") + '.';
  showAbsenceDialog(message);
  if (reached) finalSubmit();
}

// Shows the message for a short time, during which keyPressed ignores keys. A newer message
// cancels the older timer and gets its full time.
void QuestionController::showAbsenceDialog(const QString& message) {
  if (absenceId_) clock_->cancel(absenceId_);
  absenceMessage_ = message;
  emit absenceMessageChanged();
  absenceId_ = clock_->after(kAbsenceDialogMs, [this] {
    absenceId_ = 0;
    absenceMessage_.clear();
    emit absenceMessageChanged();
  });
}

// ---- state --------------------------------------------------------------------------------------------------

void QuestionController::bump() {
  // Getters that take a question index are methods and have no change signal of their own; this
  // counter gives views one signal that tells them to read again.
  ++revision_;
  emit revisionChanged();
}
void QuestionController::setSubmitting(bool v) {
  // Signals only a real change, so a coroutine waiting on submittingChanged is not woken for
  // nothing.
  if (submitting_ == v) return;
  submitting_ = v;
  emit submittingChanged();
}
void QuestionController::setProcessing(bool v) {
  processing_ = v;
  emit processingChanged();
}

// ---- summary ------------------------------------------------------------------------------------------------

QString QuestionController::timeTaken() const {
  const QString duration = resultPreview_.data && resultPreview_.data->duration
                               ? QString::fromStdString(*resultPreview_.data->duration)
                               : QString();
  return translated("Time taken") + QStringLiteral(": ") + QuizRules::timeStringFromDecimal(duration) + ' ' + translated("minute(s)");
}
bool QuestionController::resultPublished() const { return QuizRules::published(resultPreview_); }
QString QuestionController::correctText() const { return QuizRules::correctText(QuizRules::counters(resultPreview_)); }
QString QuestionController::wrongText() const { return QuizRules::wrongText(QuizRules::counters(resultPreview_)); }
QString QuestionController::skippedText() const { return QuizRules::skippedText(QuizRules::counters(resultPreview_)); }
bool QuestionController::hasDuration() const { return resultPreview_.data && resultPreview_.data->duration; }

// Turns the result into one row per question, numbered from 1 in the order received. Without
// result data the list is empty. Typed answers carry no options, and a missing question or answer
// text is shown as "_".
QVariantList QuestionController::reviewRows() const {
  QVariantList rows;
  if (!resultPreview_.data) return rows;
  int n = 0;
  for (const Question& q : resultPreview_.data->questions) {
    ++n;
    const QString type = QString::fromStdString(q.type.value_or(""));
    const bool text = type == QLatin1String("S") || type == QLatin1String("L");
    QVariantList options;
    if (!text && q.option)
      for (const Option& o : *q.option)
        options.append(QVariantMap{{QStringLiteral("title"), QString::fromStdString(o.title.value_or(""))},
                                   {QStringLiteral("right"), o.right}});
    // The picture beside the options: none for a skipped question, right or wrong otherwise.
    const QString verdict = q.isSubmit == false ? QString()
                            : q.isWrong == false ? QStringLiteral("right")
                                                 : QStringLiteral("wrong");
    rows.append(QVariantMap{{QStringLiteral("number"), QString::number(n) + QStringLiteral(") ")},
                            {QStringLiteral("html"), QString::fromStdString(q.qus.value_or("_"))},
                            {QStringLiteral("text"), text},
                            {QStringLiteral("answer"), QString::fromStdString(q.answer.value_or("_"))},
                            {QStringLiteral("options"), options},
                            {QStringLiteral("verdict"), verdict}});
  }
  return rows;
}
