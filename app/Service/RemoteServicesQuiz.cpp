// The quiz endpoints: answers one by one, the final submission, the result preview, the attempts, details.
#include "RemoteServices.h"

#include "Model/Course/CourseMain.h"
#include "Model/Quiz/MyQuizResultsModel.h"
#include "Model/Quiz/QuestionResultModel.h"

// The body is sent as given, so it must already be serialized JSON. Only the status decides the
// result; the answer's text is not read.
QCoro::Task<bool> RemoteServices::singleAnswerSubmit(QByteArray body, int timeoutMs) {
  const HttpAnswer answer =
      co_await Http::postJson(QStringLiteral("/quiz-single-submit"), body, HeaderGroup::WithToken, timeoutMs);
  co_return answer.status == 200;
}

// The result is either true or empty, never false, so testing has_value() is enough.
QCoro::Task<std::optional<bool>> RemoteServices::finalQuizSubmit(QByteArray body) {
  const HttpAnswer answer = co_await Http::postJson(QStringLiteral("/quiz-final-submit"), body, HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  co_return true;
}

QCoro::Task<std::optional<QuizResultModel>> RemoteServices::questionResult(QString quizTestId) {
  // This id is text, so it is encoded before it joins the path; the numeric ids of getQuizDetails
  // need no such step.
  const HttpAnswer answer = co_await Http::postEmpty(QStringLiteral("/quiz-result-preview/") + Http::encode(quizTestId),
                                                     HeaderGroup::WithToken);
  if (answer.status != 200) co_return std::nullopt;
  co_return co_await readAnswer<QuizResultModel>(answer, [](const QByteArray& body) { return read([&] { return QuizResultModel::fromJson(decode(body)); }); });
}

QCoro::Task<std::optional<MyQuizResultsModel>> RemoteServices::getQuizResult(QString courseId, QString quizId) {
  // Each id is encoded on its own, which keeps the slash between them a separator: "7" and "12"
  // give /quiz-result/7/12.
  const HttpAnswer answer = co_await Http::postEmpty(
      QStringLiteral("/quiz-result/") + Http::encode(courseId) + '/' + Http::encode(quizId), HeaderGroup::WithToken);
  // A status other than 200 ends here, and the server's message is dropped with the body.
  if (answer.status != 200) co_return std::nullopt;
  co_return co_await readAnswer<MyQuizResultsModel>(answer, [](const QByteArray& body) { return read([&] { return MyQuizResultsModel::fromJson(decode(body)); }); });
}

QCoro::Task<std::optional<CourseMain>> RemoteServices::getQuizDetails(qint64 id) {
  return courseRecordAt(QStringLiteral("/get-quiz-details/") + QString::number(id));
}
