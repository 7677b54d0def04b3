#include "AnswerDecoder.h"

#include "utils/BenchMarks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace {

// The decoding thread lives as long as the process; its queued jobs run in the order they were posted.
QObject* decoderContext() {
  static QObject* context = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("answer decoder"));
    auto* object = new QObject;
    object->moveToThread(thread);
    thread->start();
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
