// Starts an operation without waiting for it (a screen's tap, a start-up load). A failure (network error,
// unreadable answer) ends that operation only and is written to the diagnostic log.
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <iostream>

// The diagnostic log's line for a failed operation.
inline void logError(const std::exception& e) { std::cerr << "error : " << e.what() << std::endl; }

template <class T>
void runLogged(QCoro::Task<T> task, std::function<void()> onFailure = {}) {
  [](QCoro::Task<T> t, std::function<void()> failed) -> QCoro::Task<void> {
    try {
      co_await t;
    } catch (const std::exception& e) {
      logError(e);
      if (failed) failed();
    }
  }(std::move(task), std::move(onFailure));
}

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <coroutine>

// `co_await resumeOnUiThread();` — continues on the application's thread. Some platform services (the
// credential store's back end, the network stack) may finish on threads of their own; the app's logic never
// runs there.
struct resumeOnUiThread {
  bool await_ready() const noexcept {
    return !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread();
  }
  void await_suspend(std::coroutine_handle<> handle) const {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};
