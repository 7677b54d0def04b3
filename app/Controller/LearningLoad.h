// The student's own list loads (courses, classes, quizzes) share one pattern: the busy flag goes up, the
// answer is merged into the list (a refresh puts it in place instead), and the flag comes down on every
// outcome. A refused answer or a failure keeps the list; the load's state says why.
#pragma once

#include "DashboardController.h"
#include "HomeController.h"
#include "Service/LoadState.h"
#include "Service/Registry.h"
#include "LearningRules.h"
#include "Service/RemoteServices.h"
#include "utils/Async.h"
#include "utils/CustomSnackBar.h"

#include <QPointer>

#include <functional>
#include <iostream>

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

// The questions under a course or a quiz as the screens list them: the asker's picture and name, the date
// and the text (empty where the record has none).
inline QVariantList commentRows(const std::optional<std::vector<Comment>>& comments) {
  QVariantList out;
  if (!comments) return out;
  for (const Comment& c : *comments)
    out.push_back(QVariantMap{
        {"image", c.user ? QString::fromStdString(c.user->image) : QString()},
        {"name", c.user ? QString::fromStdString(c.user->name.value_or("")) : QString()},
        {"date", QString::fromStdString(c.commentDate.value_or(""))},
        {"comment", QString::fromStdString(c.comment.value_or(""))}});
  return out;
}

// A question posted under a course or a quiz: taken only with a 200 whose `success` is not false; the
// server's message either way (empty when the answer is not JSON or did not arrive).
struct Posted {
  bool accepted = false;
  QString message;
};
inline QCoro::Task<Posted> postQuestion(QString courseId, QString text) {
  Posted posted;
  try {
    const HttpAnswer answer = co_await RemoteServices::submitComment(courseId, text);
    const nlohmann::json body = RemoteServices::parseLenient(answer.body);
    if (body.is_discarded() || !body.is_object()) {
      std::cerr << "error : the answer to the question is not JSON (status " << answer.status << ")" << std::endl;
    } else {
      posted.message = RemoteServices::messageOf(body);
      posted.accepted = answer.status == 200 && !(body.contains("success") && body["success"] == false);
    }
  } catch (const std::exception& e) {
    logError(e);
  }
  co_return posted;
}

// A refused, unreadable or unreachable answer fails `state` with its reason; over a list with content the
// snackbar says why it did not refresh, over an empty one the screen shows the reason and "Retry".
template <class R, class Fetch>
QCoro::Task<void> run(QPointer<QObject> owner, RecordListModel<R>* model, bool replace, Fetch fetch,
                      std::function<void(bool)> setBusy, LoadState* state) {
  setBusy(true);
  const int ticket = state->begin();
  FailureReason failure = FailureReason::None;
  try {
    auto [reply, list] = co_await fetch();
    if (!owner) co_return;
    if (!list) {
      failure = FailureReason::ServerError;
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
    failure = Failure::of(e);
  }
  if (!owner) co_return;
  if (failure == FailureReason::None) {
    state->succeed(ticket);
  } else if (state->fail(ticket, failure) && model->count() > 0) {
    CustomSnackBar::instance()->snackBarError(Failure::text(failure));
  }
  setBusy(false);
}

}  // namespace LearningLoad
