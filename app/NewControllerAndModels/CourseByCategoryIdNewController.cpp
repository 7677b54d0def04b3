/*
 * Loads the courses of one category over HTTP and publishes them together with a busy flag and a
 * load state. The coroutine fetchCourses marks the start, awaits the answer and its decoding,
 * stores the courses or shows a message, and then reports the outcome to categoryState_. The
 * object may be destroyed during an await, so a QPointer is tested before members are used again.
 */
#include "CourseByCategoryIdNewController.h"

#include "AnswerDecoder.h"
#include "AppConfig.h"
#include "CustomSnackBar.h"
#include "Http.h"
#include "LoadState.h"
#include "RemoteServices.h"

#include <QHash>
#include <QPointer>

#include <iostream>

// The callback repeats the fetch for the category requested last; a negative categoryId_ makes it
// do nothing.
CourseByCategoryIdNewController::CourseByCategoryIdNewController(QObject* parent)
    : QObject(parent), categoryState_([this] { if (categoryId_ >= 0) startFetch(static_cast<int>(categoryId_)); }, this) {}

// The early return avoids a signal without a change, and the flag is stored before the signal so
// that directly connected slots read the new value.
void CourseByCategoryIdNewController::setBusy(bool busy) {
  if (categoryBusy_ == busy) return;
  categoryBusy_ = busy;
  emit categoryBusyChanged();
}

QString CourseByCategoryIdNewController::reasonPhrase(int status) {
  static const QHash<int, QString> phrases = {
      {400, "Bad Request"},        {401, "Unauthorized"},          {402, "Payment Required"},
      {403, "Forbidden"},          {404, "Not Found"},             {405, "Method Not Allowed"},
      {408, "Request Timeout"},    {409, "Conflict"},              {410, "Gone"},
      {422, "Unprocessable Entity"}, {429, "Too Many Requests"},   {500, "Internal Server Error"},
      {501, "Not Implemented"},    {502, "Bad Gateway"},           {503, "Service Unavailable"},
      {504, "Gateway Timeout"},    {201, "Created"},               {204, "No Content"},
      {301, "Moved Permanently"},  {302, "Found"},                 {304, "Not Modified"},
  };
  // A status outside the table gives an empty phrase, so 418 shows "Failed to load courses: " with
  // nothing after it.
  return phrases.value(status, QString());
}

QCoro::Task<void> CourseByCategoryIdNewController::fetchCourses(qint64 categoryId) {
  QPointer<CourseByCategoryIdNewController> self(this);
  setBusy(true);
  // Stored before the first await, so the callback given to categoryState_ can repeat this
  // category if the fetch fails.
  categoryId_ = categoryId;
  // The ticket is kept across the awaits and handed back to succeed or fail, so the outcome is
  // reported for this run.
  const int ticket = categoryState_.begin();
  // The outcome besides the messages: loaded, or failed with its reason (never "No Data Available").
  FailureReason failure = FailureReason::None;
  const QString path = QStringLiteral("/get-all-courses?category=") + QString::number(categoryId);
  std::cerr << "Fetching Courses from: " << (app_config::baseUrl() + path).toStdString() << std::endl;
  auto* bar = CustomSnackBar::instance();
  try {
    const HttpAnswer answer = co_await Http::get(path, HeaderGroup::None);
    std::cerr << "Response Status Code: " << answer.status << std::endl;
    if (!self) co_return;
    if (answer.status == 200) {
      AnswerDecoder::Reading<nlohmann::json> reading;
      // The lambda refers to answer, which stays alive in the coroutine frame while the decoding
      // is awaited.
      co_await AnswerDecoder::run(reading, [&] { return RemoteServices::decode(answer.body); });
      if (!self) co_return;
      const nlohmann::json body = reading.take();
      std::cerr << "Response Body: " << answer.body.toStdString() << std::endl;
      // Membership is tested first because operator[] on a const json must not be given a missing
      // key. A missing member becomes null and fails the boolean test that follows, as does
      // {"success": 1}.
      const nlohmann::json& success = body.is_object() && body.contains("success") ? body["success"] : nlohmann::json();
      if (!success.is_boolean()) throw UnreadableAnswer("success is missing or not a boolean");
      if (success.get<bool>()) {
        // The array is read in full before setCourses is called, so a bad element throws and the
        // previous courses stay in place.
        categoryCourses_.setCourses(RemoteServices::read([&] { return coursesFromJson(RemoteServices::dataOf(body)); }));
      } else {
        failure = FailureReason::ServerError;
        // The body is known to be an object here, since only an object could have supplied a
        // boolean success.
        const nlohmann::json& message = body.contains("message") ? body["message"] : nlohmann::json();
        std::cerr << "API Error: " << (message.is_null() ? "null" : vk::textForm(message)) << std::endl;
        bar->show(QStringLiteral("Error"),
                  message.is_null() ? QStringLiteral("Unknown error occurred")
                                    : QString::fromStdString(vk::textForm(message)),
                  QColor(), CustomSnackBar::Top);
      }
    } else {
      failure = FailureReason::ServerError;
      std::cerr << "Failed to load courses. Response: " << answer.body.toStdString() << std::endl;
      bar->show(QStringLiteral("Error"), QStringLiteral("Failed to load courses: ") + reasonPhrase(answer.status),
                QColor(), CustomSnackBar::Top);
    }
  } catch (const std::exception& e) {
    std::cerr << "Exception: " << e.what() << std::endl;
    failure = Failure::of(e);
    bar->show(QStringLiteral("Error"), QStringLiteral("Something went wrong"), QColor(), CustomSnackBar::Top);
  }
  // An exception from either await ends up here too; the catch block uses only locals and the
  // snack bar, so no member is touched before this test.
  if (!self) co_return;
  // An empty course list also counts as success, because failure is set only by an error answer or
  // an exception.
  if (failure == FailureReason::None)
    categoryState_.succeed(ticket);
  else
    categoryState_.fail(ticket, failure);
  setBusy(false);
}

// The returned task is dropped without being awaited; a QCoro task starts at once and runs on by
// itself.
void CourseByCategoryIdNewController::startFetch(int categoryId) { fetchCourses(categoryId); }
