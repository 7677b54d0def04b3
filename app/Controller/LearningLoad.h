// The student's own list loads (courses, classes, quizzes) share one pattern: the busy flag goes up, the
// answer is merged into the list (a refresh puts it in place instead), and the flag comes down on every
// outcome. A refused answer or a failure keeps the list and leaves its reason for the screen, which offers
// a retry when there is nothing to show.
#pragma once

#include "DashboardController.h"
#include "HomeController.h"
#include "Service/Registry.h"
#include "LearningRules.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"

#include <QPointer>

#include <functional>

namespace LearningLoad {

// The student's own lists belong to the signed-in student: they are let go when the session ends.
inline void clearOnSignOut(QObject* owner, std::function<void()> clear) {
  if (auto* session = Registry::find<DashboardController>())
    QObject::connect(session, &DashboardController::signedInChanged, owner, [session, clear] {
      if (!session->signedIn()) clear();
    });
}

// The reason shown for a refused answer: the server's message, or a general one.
inline QString reasonOf(const QString& message) {
  return message.isEmpty() ? HomeController::translate("Something went wrong") : message;
}

template <class R, class Fetch>
QCoro::Task<void> run(QPointer<QObject> owner, RecordListModel<R>* model, bool replace, Fetch fetch,
                      std::function<void(bool)> setBusy, std::function<void(QString)> setError) {
  setBusy(true);
  setError(QString());
  QString failure;
  try {
    auto [reply, list] = co_await fetch();
    if (!owner) co_return;
    if (!list) {
      failure = reasonOf(reply.message);
    } else if (list->empty()) {
      model->clear();
    } else if (replace) {
      model->setItems(LearningRules::uniqueById(*list));
    } else {
      std::vector<R> items = model->items();
      const std::size_t before = items.size();
      LearningRules::mergeById(items, *list);
      if (items.size() != before) model->setItems(std::move(items));
    }
  } catch (const std::exception& e) {
    logError(e);
    failure = reasonOf(QString());
  }
  if (!owner) co_return;
  setError(failure);
  setBusy(false);
}

}  // namespace LearningLoad
