/*
 * Three clocks stand behind one interface: one hands each callback to its own Qt timer, one stands
 * still until it is advanced, and one is real time plus an offset that jumps enlarge. The last two
 * keep waiting callbacks in a map ordered by due time and then id, so the first entry is the next
 * to run and equal due times run in the order they were scheduled.
 */
#include "QuizClock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace {

class SystemQuizClock final : public QuizClock {
 public:
  SystemQuizClock() { elapsed_.start(); }
  qint64 now() const override { return elapsed_.elapsed(); }
  quint64 after(qint64 delayMs, std::function<void()> fn) override {
    const quint64 id = ++next_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The id is forgotten before fn runs, so fn may cancel it again without effect. The timer is
    // still emitting here, which is why cancel() leaves its deletion to the event loop.
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn)] {
      cancel(id);
      fn();
    });
    timers_[id] = timer;
    timer->start(static_cast<int>(std::max<qint64>(0, delayMs)));
    return id;
  }
  void cancel(quint64 id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (it->second) {
      it->second->stop();
      it->second->deleteLater();
    }
    timers_.erase(it);
  }

 private:
  QElapsedTimer elapsed_;
  quint64 next_ = 0;
  std::unordered_map<quint64, QPointer<QTimer>> timers_;
};

QuizClock*& chosen() {
  static QuizClock* clock = nullptr;
  return clock;
}

}  // namespace

QuizClock* QuizClock::current() {
  // With no clock set, the system clock is built on first use and counts from then. Passing null
  // to setCurrent() brings it back; a set clock stays the caller's to keep alive.
  if (chosen()) return chosen();
  static SystemQuizClock system;
  return &system;
}

void QuizClock::setCurrent(QuizClock* clock) { chosen() = clock; }

quint64 ManualQuizClock::after(qint64 delayMs, std::function<void()> fn) {
  const quint64 id = ++next_;
  due_.emplace(std::make_pair(now_ + std::max<qint64>(0, delayMs), id), std::move(fn));
  return id;
}

void ManualQuizClock::cancel(quint64 id) {
  for (auto it = due_.begin(); it != due_.end(); ++it)
    if (it->first.second == id) {
      due_.erase(it);
      return;
    }
}

void ManualQuizClock::advance(qint64 ms) {
  const qint64 end = now_ + ms;
  while (!due_.empty() && due_.begin()->first.first <= end) {
    auto it = due_.begin();
    now_ = std::max(now_, it->first.first);
    // Moved out and erased before the call, since fn may add or cancel entries. A callback that
    // reschedules itself every 1000 ms runs three times in advance(3000).
    auto fn = std::move(it->second);
    due_.erase(it);
    fn();
  }
  now_ = end;
}

// ---- JumpingQuizClock ---------------------------------------------------------------------------------------

struct JumpingQuizClock::State {
  QElapsedTimer elapsed;
  QTimer timer;  // armed for the earliest due callback
};

JumpingQuizClock::JumpingQuizClock() : state_(std::make_unique<State>()) {
  state_->elapsed.start();
  state_->timer.setSingleShot(true);
  state_->timer.setTimerType(Qt::PreciseTimer);
  // The timer belongs to State, so it goes with the clock and cannot fire on a destroyed one.
  QObject::connect(&state_->timer, &QTimer::timeout, [this] { runDue(); });
}

JumpingQuizClock::~JumpingQuizClock() = default;

qint64 JumpingQuizClock::now() const { return state_->elapsed.elapsed() + offset_; }

quint64 JumpingQuizClock::after(qint64 delayMs, std::function<void()> fn) {
  const quint64 id = ++next_;
  due_.emplace(std::make_pair(now() + std::max<qint64>(0, delayMs), id), std::move(fn));
  arm();
  return id;
}

void JumpingQuizClock::cancel(quint64 id) {
  for (auto it = due_.begin(); it != due_.end(); ++it)
    if (it->first.second == id) {
      due_.erase(it);
      break;
    }
  arm();
}

void JumpingQuizClock::jump(qint64 ms) {
  // As if the time had passed: each callback runs with "now" at its due time, so what it schedules
  // counts from there (and may fall due within the same jump).
  const qint64 end = now() + std::max<qint64>(0, ms);
  running_ = true;
  while (!due_.empty() && due_.begin()->first.first <= end) {
    auto it = due_.begin();
    // Only the shortfall is added: at 1000 with a callback due at 3000, the offset grows by 2000.
    if (const qint64 at = it->first.first; at > now()) offset_ += at - now();
    auto fn = std::move(it->second);
    due_.erase(it);
    fn();
  }
  if (end > now()) offset_ += end - now();
  running_ = false;
  // Runs what fell due while the callbacks took real time, then arms the timer, which arm()
  // refuses while running_ is set.
  runDue();
}

void JumpingQuizClock::runDue() {
  // A callback may schedule or cancel others; the loop looks at the map afresh each time.
  if (running_) return;
  running_ = true;
  while (!due_.empty() && due_.begin()->first.first <= now()) {
    auto it = due_.begin();
    auto fn = std::move(it->second);
    due_.erase(it);
    fn();
  }
  running_ = false;
  arm();
}

void JumpingQuizClock::arm() {
  if (running_) return;
  if (due_.empty()) {
    state_->timer.stop();
    return;
  }
  // An overdue entry gives 0, and the wait is capped at one day; waking early is harmless because
  // runDue() finds nothing due and arms again.
  state_->timer.start(static_cast<int>(std::clamp<qint64>(due_.begin()->first.first - now(), 0, 24 * 3600 * 1000)));
}
