// Answers are decoded and read into records on one thread of their own, so that no answer, however large,
// holds up the window. The reading runs there and the caller continues on the app's thread with its result
// (or its exception). Readings run one after another in the order they were handed over, and their callers
// continue in that same order: an answer that arrived first is applied first, as if it had been read on the
// app's thread.
//
//   AnswerDecoder::Reading<CourseMain> reading;
//   co_await AnswerDecoder::run(reading, [&] { return CourseMain::fromJson(...answer.body...); });
//   co_return reading.take();
//
// The reading refers to the caller's locals (capture by reference): the awaiter owns nothing, so no object
// with a destructor lives in the co_await expression.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class AnswerDecoder {
 public:
  // Runs job on the decoding thread, then done on the thread that called (which must run an event loop).
  // Jobs and their `done` calls keep the order of the calls.
  static void post(std::function<void()> job, std::function<void()> done);
  // Lets `held` go on the decoding thread, so that freeing a large record (its last owner) is no work for the
  // app's thread. In order with the readings.
  static void discard(std::shared_ptr<const void> held);

  // Where a reading leaves its record or its exception.
  template <class R>
  struct Reading {
    std::optional<R> value;
    std::exception_ptr error;
    R take() {
      if (error) std::rethrow_exception(error);
      return std::move(*value);
    }
  };

  template <class R, class F>
  struct Handoff {
    Reading<R>* out;
    F read;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      post(
          [out = out, read = read]() mutable {
            try {
              out->value.emplace(read());
            } catch (...) {
              out->error = std::current_exception();
            }
          },
          [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
  };

  template <class R, class F>
  static Handoff<R, F> run(Reading<R>& out, F read) {
    static_assert(std::is_trivially_destructible_v<F>, "the reading refers to the caller's locals by reference");
    return Handoff<R, F>{&out, read};
  }
};
