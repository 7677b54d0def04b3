// The catalogue and cart endpoints.
#include "RemoteServices.h"
#include "AnswerDecoder.h"
#include "utils/Async.h"

#include "Model/Cart/CartList.h"
#include "Model/Course/CourseMain.h"
#include "Model/Settings/Language.h"
#include "NewControllerAndModels/Category.h"
#include "NewControllerAndModels/Course.h"
#include "NewControllerAndModels/CourseKeys.h"
#include "NewControllerAndModels/CourseText.h"

#include <iostream>

namespace {

// The largest answers: unpacked and read straight from the text on the decoding thread, and there handed to
// `then` (which gives what the caller gets).
template <class R, class Then>
QCoro::Task<std::optional<R>> courseList(QString path, Then then) {
  const HttpAnswer answer = co_await Http::getPacked(path, HeaderGroup::WithoutToken);
  if (answer.status != 200) co_return std::nullopt;
  // `then` can be captured by reference because this coroutine's frame holds it until the awaited
  // reading has finished.
  co_return co_await RemoteServices::readAnswer<R>(answer, [&then](const QByteArray& body) {
    const vk::TextBuffer text(std::string_view(body.constData(), body.size()), Http::roomAfter(body));
    // Only the parsing runs inside read(), which turns a record error into an UnreadableAnswer.
    // `then` runs after it, still on the decoding thread but outside that conversion.
    return then(RemoteServices::read([&] { return coursesFromBuffer(text, "data"); }));
  });
}

// The plain form hands the list through unchanged. Path and lambda are passed by value into the
// other coroutine, so its task can be returned without being awaited here.
QCoro::Task<std::optional<std::vector<Course>>> courseList(QString path) {
  return courseList<std::vector<Course>>(std::move(path), [](std::vector<Course> list) { return list; });
}

// A filter panel read: 200 -> the decoded body; otherwise the server's message.
QCoro::Task<std::pair<RemoteServices::Reply, nlohmann::json>> panelRead(QString path) {
  const HttpAnswer answer = co_await Http::get(path, HeaderGroup::None);
  // Parsed before the status is looked at, since a refusal carries its message in the body. The
  // lenient parse keeps a refusal that is not JSON from throwing; its message is then empty.
  const nlohmann::json body = RemoteServices::parseLenient(answer.body);
  if (answer.status != 200) co_return {RemoteServices::Reply{false, RemoteServices::messageOf(body)}, nlohmann::json()};
  // A 200 that is not JSON is an exception and not a refusal, so a caller that sees ok false knows
  // the server answered with another status.
  if (body.is_discarded()) throw UnreadableAnswer("the answer is not JSON");
  co_return {RemoteServices::Reply{true, {}}, body};
}

}  // namespace

QCoro::Task<std::optional<std::vector<TopCategory>>> RemoteServices::fetchTopCat() {
  const HttpAnswer answer = co_await Http::getPacked(QStringLiteral("/top-categories"), HeaderGroup::WithoutToken);
  if (answer.status != 200) co_return std::nullopt;
  // dataOf() gives a reference into the temporary that decode() returns. That temporary lives
  // until the end of the full expression, so the records must be built within this same
  // expression.
  co_return co_await readAnswer<std::vector<TopCategory>>(
      answer, [](const QByteArray& body) { return read([&] { return topCategoryFromArray(dataOf(decode(body))); }); });
}

QCoro::Task<std::optional<std::vector<Course>>> RemoteServices::fetchpopularCat() {
  return courseList(QStringLiteral("/get-popular-courses"));
}

QCoro::Task<std::optional<std::vector<Course>>> RemoteServices::fetchPopularClasses() {
  return courseList(QStringLiteral("/get-popular-classes"));
}

QCoro::Task<std::optional<CourseListUpdate>> RemoteServices::fetchallCourse(CourseListBasis shown) {
  // Awaited here instead of returning the task: the lambda refers to `shown`, which lives in this
  // coroutine's frame. The basis is moved out, which works because courseList() calls the lambda
  // at most once.
  co_return co_await courseList<CourseListUpdate>(QStringLiteral("/get-all-courses"), [&shown](std::vector<Course> list) {
    return compareCourses(std::move(shown), std::move(list));
  });
}

QCoro::Task<std::optional<std::vector<Course>>> RemoteServices::fetchAllClass() {
  return courseList(QStringLiteral("/get-all-classes"));
}

QCoro::Task<std::optional<std::vector<Course>>> RemoteServices::fetchAllQuizzes() {
  try {
    // The co_await has to stand inside the try, because the task's exception is rethrown at that
    // point. Returning the bare task would carry the error past the catch to the caller.
    co_return co_await courseList(QStringLiteral("/get-all-quizzes"));
  } catch (const std::exception& e) {
    logError(e);
  }
  // A caught error ends like an answer other than 200, so callers cannot tell the two apart.
  co_return std::nullopt;
}

QCoro::Task<std::optional<CourseListUpdate>> RemoteServices::filterCourse(QString category, QString price,
                                                                          CourseListBasis shown) {
  // Level and language are fixed at 0; only category and price vary. Category 5 with price 0 asks
  // for /filter-course?category=5&level=0&language=0&price=0. Both values are encoded so that a
  // character such as & inside one cannot start another parameter.
  co_return co_await courseList<CourseListUpdate>(
      QStringLiteral("/filter-course?category=") + Http::encode(category) + QStringLiteral("&level=0&language=0&price=") +
          Http::encode(price),
      [&shown](std::vector<Course> list) { return compareCourses(std::move(shown), std::move(list)); });
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<CategoryList>>> RemoteServices::fetchCategories() {
  auto [status, body] = co_await panelRead(QStringLiteral("/categories"));
  if (!status.ok) co_return {status, std::nullopt};
  // `body` is a local of this coroutine, so the reference from dataOf() stays valid while the list
  // is built.
  co_return {status, read([&] { return CategoryList::fromJson(dataOf(body)); })};
}

QCoro::Task<RemoteServices::Reply> RemoteServices::fetchLevels() {
  auto [status, body] = co_await panelRead(QStringLiteral("/levels"));
  // The built list is dropped; reading it serves as a check, as a 200 whose levels do not read
  // throws UnreadableAnswer instead of reporting ok.
  if (status.ok) read([&] { return LevelList::fromJson(dataOf(body)); });
  co_return status;
}

QCoro::Task<RemoteServices::Reply> RemoteServices::fetchLanguagesForFilter() {
  auto [status, body] = co_await panelRead(QStringLiteral("/languages"));
  // Read for the check alone, as in fetchLevels().
  if (status.ok) read([&] { return LanguageList::fromJson(dataOf(body)); });
  co_return status;
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::courseRecordAt(QString path) {
  const HttpAnswer answer = co_await Http::getPacked(path, HeaderGroup::WithoutToken);
  if (answer.status != 200) co_return std::nullopt;
  co_return co_await readAnswer<CourseMain>(
      answer, [](const QByteArray& body) { return read([&] { return CourseMain::fromJson(dataOf(decode(body))); }); });
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::getCourseDetails(qint64 id) {
  return courseRecordAt(QStringLiteral("/get-course-details/") + QString::number(id));
}

QCoro::Task<RemoteServices::Reply> RemoteServices::addToCart(qint64 id) {
  const HttpAnswer answer =
      co_await Http::get(QStringLiteral("/add-to-cart/") + QString::number(id), HeaderGroup::WithToken);
  // The status alone decides `ok`. A body that is not JSON costs only the message, so a 200 with
  // such a body still counts as added.
  co_return Reply{answer.status == 200, messageOf(RemoteServices::parseLenient(answer.body))};
}

QCoro::Task<std::pair<RemoteServices::Reply, nlohmann::json>> RemoteServices::buyNow(qint64 id) {
  const nlohmann::json request = {{"id", id}};
  const HttpAnswer answer = co_await Http::postJson(QStringLiteral("/buy-now"), QByteArray::fromStdString(request.dump()),
                                                    HeaderGroup::WithToken);
  const nlohmann::json body = RemoteServices::parseLenient(answer.body);
  // A body that is not JSON is replaced by an empty object, so the caller never receives a
  // discarded value. It can therefore get ok true together with {}.
  co_return {Reply{answer.status == 200, messageOf(body)}, body.is_discarded() ? nlohmann::json::object() : body};
}

QCoro::Task<HttpAnswer> RemoteServices::submitReview(QString courseId, QString review, QString rating) {
  return Http::postForm(QStringLiteral("/submit-review"),
                        {{QStringLiteral("course_id"), courseId}, {QStringLiteral("review"), review},
                         {QStringLiteral("rating"), rating}},
                        HeaderGroup::Hand);
}

QCoro::Task<std::optional<std::vector<CartList>>> RemoteServices::getCartList() {
  const HttpAnswer answer = co_await Http::get(QStringLiteral("/cart-list"), HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  const nlohmann::json body = decode(answer.body);
  // A reference into `body`, which must stay a named local: the loop below keeps using it across
  // its awaits.
  const nlohmann::json& data = dataOf(body);
  std::vector<CartList> entries;
  // No list at all is an empty cart; a list of another shape is an answer that does not read (never
  // shown as an empty cart while the server still holds entries).
  if (data.is_null()) co_return entries;
  if (!data.is_array()) throw UnreadableAnswer("the cart is not a list");
  for (const nlohmann::json& element : data) {
    CartList entry = read([&] { return CartList::fromJson(element); });
    // Each course is awaited before the next entry is read, which keeps the server's order but
    // adds a request per entry: three entries with course ids mean three requests after the list.
    // An answer other than 200 leaves the entry in the cart without its course, while an exception
    // ends the whole read.
    if (entry.courseId) entry.course = co_await cartCourseDetails(*entry.courseId);
    entries.push_back(std::move(entry));
  }
  co_return entries;
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::cartCourseDetails(qint64 courseId) {
  return getCourseDetails(courseId);
}

QCoro::Task<std::optional<nlohmann::json>> RemoteServices::couponApply(QString code, QString total) {
  // Both values go out as JSON strings, the total too: code A1 and total 50 give
  // {"code":"A1","total":"50"}.
  const nlohmann::json request = {{"code", code.toStdString()}, {"total", total.toStdString()}};
  const HttpAnswer answer = co_await Http::postJson(QStringLiteral("/apply-coupon"),
                                                    QByteArray::fromStdString(request.dump()), HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  // Throws UnreadableAnswer for a 200 that is not JSON, so an empty result means the status was
  // not 200.
  co_return decode(answer.body);
}

QCoro::Task<std::optional<QString>> RemoteServices::remoteCartRemove(qint64 id) {
  const HttpAnswer answer =
      co_await Http::get(QStringLiteral("/remove-to-cart/") + QString::number(id), HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  const nlohmann::json body = RemoteServices::parseLenient(answer.body);
  // Membership is tested first because `body` is const, and the const operator[] must not be used
  // with a missing key.
  const nlohmann::json message =
      body.is_object() && body.contains("message") ? body["message"] : nlohmann::json();
  // dump() writes JSON, so a text keeps its quotes: Removed comes back as "Removed" with the
  // quotes included. Without a message the result is the word null, not an empty optional.
  co_return QString::fromStdString(message.dump());
}
