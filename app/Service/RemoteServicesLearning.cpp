// The learning endpoints: the student's own lists, the enrolled course, questions, the lesson quiz start.
#include "RemoteServices.h"

#include "Model/Course/CourseMain.h"
#include "Model/Quiz/QuizStartModel.h"
#include "NewControllerAndModels/MyClassModel.h"
#include "NewControllerAndModels/MyCourseModel.h"
#include "NewControllerAndModels/MyQuizModel.h"

namespace {

// The student's lists can be long: unpacked and read on the decoding thread.
template <class R, class Reader>
QCoro::Task<std::pair<RemoteServices::Reply, std::optional<std::vector<R>>>> myList(QString path, Reader reader) {
  using Outcome = std::pair<RemoteServices::Reply, std::optional<std::vector<R>>>;
  const HttpAnswer answer = co_await Http::getPacked(path, HeaderGroup::WithToken);
  // The lambda borrows answer and reader by reference. Both live in this coroutine's frame, which
  // stays suspended until the co_await finishes, so the read has to be awaited here and not handed
  // on.
  co_return co_await RemoteServices::readAnswer<Outcome>(answer, [&](const QByteArray& text) -> Outcome {
    // A refusal still brings the server's message to the caller, with no list beside it. Its body
    // need not be JSON, hence the lenient parse.
    if (answer.status != 200)
      return {RemoteServices::Reply{false, RemoteServices::messageOf(RemoteServices::parseLenient(text))}, std::nullopt};
    const nlohmann::json body = RemoteServices::decode(text);
    const nlohmann::json& data = RemoteServices::dataOf(body);
    // Null data under a 200 means an empty list: the caller gets a vector of zero items, distinct
    // from the nullopt of a refusal.
    if (data.is_null()) return {RemoteServices::Reply{true, RemoteServices::messageOf(body)}, std::vector<R>{}};
    // The flag follows the HTTP status alone, so a caller that sees true must still check the
    // optional list.
    return {RemoteServices::Reply{true, RemoteServices::messageOf(body)}, RemoteServices::read([&] { return reader(data); })};
  });
}

}  // namespace

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<std::vector<MyCourseModel>>>>
RemoteServices::fetchMyCourse() {
  return myList<MyCourseModel>(QStringLiteral("/my-courses"), myCourseModelsFromJson);
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<std::vector<MyClassModel>>>>
RemoteServices::fetchAllMyClass() {
  return myList<MyClassModel>(QStringLiteral("/my-classes"), myClassModelsFromJson);
}

QCoro::Task<std::pair<RemoteServices::Reply, std::optional<std::vector<MyQuizModel>>>>
RemoteServices::fetchAllMyQuizzes() {
  return myList<MyQuizModel>(QStringLiteral("/my-quizzes"), myQuizModelsFromJson);
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::getMyCourseDetails(qint64 id) { return getCourseDetails(id); }

// The raw answer goes back unjudged: the caller has to look at the status itself.
QCoro::Task<HttpAnswer> RemoteServices::submitComment(QString courseId, QString comment) {
  return Http::postForm(QStringLiteral("/comment"),
                        {{QStringLiteral("course_id"), courseId}, {QStringLiteral("comment"), comment}},
                        HeaderGroup::Hand);
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::getLessonQuizDetails(qint64 id) {
  return courseRecordAt(QStringLiteral("/get-lesson-quiz-details/") + QString::number(id));
}

// The order of the ids matters, as they become path segments: startQuiz(12, 34) posts to
// /quiz-start/12/34.
QCoro::Task<std::optional<QuizStartModel>> RemoteServices::startQuiz(qint64 first, qint64 second) {
  const HttpAnswer answer = co_await Http::postEmpty(
      QStringLiteral("/quiz-start/") + QString::number(first) + '/' + QString::number(second), HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  // The model is built from the whole decoded body, not from its data part as in myList.
  co_return co_await readAnswer<QuizStartModel>(
      answer, [](const QByteArray& body) { return read([&] { return QuizStartModel::fromJson(decode(body)); }); });
}
