// The clock of a quiz attempt: a monotonic "now" and one-shot callbacks. The attempt's countdown, warm-up,
// pause and absence dialog all run on it, so a test (or an automated run) can move time by hand.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>

class QuizClock {
 public:
  virtual ~QuizClock() = default;
  // Milliseconds on a monotonic clock (never set back, not stretched by a stalled event loop).
  virtual qint64 now() const = 0;
  // Runs `fn` once, `delayMs` from now, on the UI thread. The id cancels it.
  virtual quint64 after(qint64 delayMs, std::function<void()> fn) = 0;
  virtual void cancel(quint64 id) = 0;

  // The clock new attempts use: the system's, unless one was set (tests, automation).
  static QuizClock* current();
  static void setCurrent(QuizClock* clock);
};

// Time that moves only when told to: due callbacks run in order of their due time.
class ManualQuizClock final : public QuizClock {
 public:
  qint64 now() const override { return now_; }
  quint64 after(qint64 delayMs, std::function<void()> fn) override;
  void cancel(quint64 id) override;
  void advance(qint64 ms);
  int pending() const { return static_cast<int>(due_.size()); }

 private:
  qint64 now_ = 0;
  quint64 next_ = 0;
  std::map<std::pair<qint64, quint64>, std::function<void()>> due_;
};

// Real time that an automated run can also move forward at once: `now()` is the monotonic clock plus the
// jumps made so far, and a jump runs every callback that falls due within it, in order of due time and
// with "now" at its due time (so a countdown can be taken to its end without waiting). The program uses it only when automation is on.
class JumpingQuizClock final : public QuizClock {
 public:
  JumpingQuizClock();
  ~JumpingQuizClock() override;
  qint64 now() const override;
  quint64 after(qint64 delayMs, std::function<void()> fn) override;
  void cancel(quint64 id) override;
  // Moves time forward by `ms` (negative counts as 0) and runs what fell due.
  void jump(qint64 ms);
  int pending() const { return static_cast<int>(due_.size()); }

 private:
  void runDue();
  void arm();

  struct State;
  std::unique_ptr<State> state_;
  qint64 offset_ = 0;
  quint64 next_ = 0;
  bool running_ = false;
  std::map<std::pair<qint64, quint64>, std::function<void()>> due_;
};
