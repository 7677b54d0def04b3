#include "AnswerDecoder.h"

#include "utils/BenchMarks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The decoding thread lives as long as the process; its queued jobs run in the order they were posted.
QObject* decoderContext() {
  static QObject* context = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("answer decoder"));
    auto* object = new QObject;
    object->moveToThread(thread);
    // Below the window's threads: a long reading yields the processor to them (a laptop has two cores, and
    // the window's and the renderer's threads need them at once while the list is decoded).
    thread->start(QThread::LowPriority);
#if defined(Q_OS_LINUX)
    // Linux keeps QThread's priorities from threads of the normal policy: the thread's nice value says it.
    QMetaObject::invokeMethod(object, [] { setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5); }, Qt::QueuedConnection);
#endif
    if (auto* app = QCoreApplication::instance()) {
      // Stop the thread with the application, before the objects it would call back are gone.
      QObject::connect(app, &QObject::destroyed, [thread] {
        thread->quit();
        thread->wait();
      });
    }
    return object;
  }();
  return context;
}

}  // namespace

void AnswerDecoder::post(std::function<void()> job, std::function<void()> done) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    // Not on the app's thread (no event loop of ours to come back to): read right here.
    job();
    done();
    return;
  }
  BenchMarks::now(QStringLiteral("answer"));
  QPointer<QCoreApplication> back(app);
  QMetaObject::invokeMethod(
      decoderContext(),
      [job = std::move(job), done = std::move(done), back]() mutable {
        job();
        if (back) QMetaObject::invokeMethod(back.data(), std::move(done), Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void AnswerDecoder::discard(std::shared_ptr<const void> held) {
  if (!held) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;  // let go right here
  QMetaObject::invokeMethod(
      decoderContext(), [held = std::move(held)]() mutable { held.reset(); }, Qt::QueuedConnection);
}
