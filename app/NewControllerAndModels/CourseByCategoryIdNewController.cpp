#include "CourseByCategoryIdNewController.h"

#include "AnswerDecoder.h"
#include "AppConfig.h"
#include "CustomSnackBar.h"
#include "Http.h"
#include "LoadState.h"
#include "NewControllerAndModels/CourseText.h"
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

namespace {

// What a category answer says, read on the decoding thread.
struct CategoryAnswer {
  std::optional<CourseListUpdate> courses;  // 200 with `success` true: the list, set against the one shown
  std::optional<std::string> message;       // 200 with `success` false: the message's text form, when there is one
};

// Unpacks and reads the answer where it is decoded, and logs its body there: a category's answer can be as
// long as the whole catalogue, and neither reading nor writing it out is work for the app's thread.
CategoryAnswer readCategoryAnswer(const HttpAnswer& answer, CourseListBasis shown) {
  const QByteArray body = Http::plainBody(answer);
  const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
  if (answer.status != 200) {
    std::cerr << "Failed to load courses. Response: " << text << std::endl;
    return {};
  }
  // Nearly always a list that reads: straight from the text. A refusal, or an answer that does not read, is
  // read through the tree, which tells the reasons apart.
  if (auto list = coursesOfSucceededAnswer(vk::TextBuffer(text, Http::roomAfter(body)), "data")) {
    std::cerr << "Response Body: " << text << std::endl;
    return {compareCourses(std::move(shown), std::move(*list)), std::nullopt};
  }
  const nlohmann::json envelope = RemoteServices::decode(body);
  std::cerr << "Response Body: " << text << std::endl;
  const nlohmann::json& success =
      envelope.is_object() && envelope.contains("success") ? envelope["success"] : nlohmann::json();
  if (!success.is_boolean()) throw UnreadableAnswer("success is missing or not a boolean");
  if (success.get<bool>()) {
    std::vector<Course> list = RemoteServices::read([&] { return coursesFromJson(RemoteServices::dataOf(envelope)); });
    return {compareCourses(std::move(shown), std::move(list)), std::nullopt};
  }
  const nlohmann::json& message = envelope.contains("message") ? envelope["message"] : nlohmann::json();
  return {std::nullopt, message.is_null() ? std::nullopt : std::optional<std::string>(vk::textForm(message))};
}

}  // namespace

QCoro::Task<void> CourseByCategoryIdNewController::fetchCourses(qint64 categoryId) {
  QPointer<CourseByCategoryIdNewController> self(this);
  setBusy(true);
  categoryId_ = categoryId;
  const int ticket = categoryState_.begin();
  // The outcome besides the messages: loaded, or failed with its reason (never "No Data Available").
  FailureReason failure = FailureReason::None;
  const QString path = QStringLiteral("/get-all-courses?category=") + QString::number(categoryId);
  std::cerr << "Fetching Courses from: " << (app_config::baseUrl() + path).toStdString() << std::endl;
  auto* bar = CustomSnackBar::instance();
  try {
    const HttpAnswer answer = co_await Http::getPacked(path, HeaderGroup::None);
    std::cerr << "Response Status Code: " << answer.status << std::endl;
    if (!self) co_return;
    const CourseListBasis shown = categoryCourses_.basis();
    AnswerDecoder::Reading<CategoryAnswer> reading;
    co_await AnswerDecoder::run(reading, [&] { return readCategoryAnswer(answer, shown); });
    if (!self) co_return;
    CategoryAnswer read = reading.take();
    if (answer.status != 200) {
      failure = FailureReason::ServerError;
      bar->show(QStringLiteral("Error"), QStringLiteral("Failed to load courses: ") + reasonPhrase(answer.status),
                QColor(), CustomSnackBar::Top);
    } else if (read.courses) {
      categoryCourses_.apply(std::move(*read.courses));
    } else {
      failure = FailureReason::ServerError;
      std::cerr << "API Error: " << read.message.value_or("null") << std::endl;
      bar->show(QStringLiteral("Error"),
                read.message ? QString::fromStdString(*read.message) : QStringLiteral("Unknown error occurred"),
                QColor(), CustomSnackBar::Top);
    }
  } catch (const std::exception& e) {
    std::cerr << "Exception: " << e.what() << std::endl;
    failure = Failure::of(e);
    bar->show(QStringLiteral("Error"), QStringLiteral("Something went wrong"), QColor(), CustomSnackBar::Top);
  }
  if (!self) co_return;
  if (failure == FailureReason::None)
    categoryState_.succeed(ticket);
  else
    categoryState_.fail(ticket, failure);
  setBusy(false);
}

// The returned task is dropped without being awaited; a QCoro task starts at once and runs on by
// itself.
void CourseByCategoryIdNewController::startFetch(int categoryId) { fetchCourses(categoryId); }
