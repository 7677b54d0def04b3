// The live-class endpoints: a class's details and the BigBlueButton start address.
#include "RemoteServices.h"

#include "Controller/ClassRules.h"
#include "Model/Course/CourseMain.h"

QCoro::Task<std::optional<CourseMain>> RemoteServices::getClassDetails(qint64 id) {
  const HttpAnswer answer =
      co_await Http::get(QStringLiteral("/get-class-details/") + QString::number(id), HeaderGroup::WithoutToken);
  if (answer.status != 200) co_return std::nullopt;
  // Kept in a local because dataOf returns a reference into it, which the reader below still uses.
  const nlohmann::json body = decode(answer.body);
  co_return read([&] { return CourseMain::fromJson(dataOf(body)); });
}

// The task is handed on without being awaited, so the status is left to the caller and a network
// failure surfaces at the caller's own co_await.
QCoro::Task<HttpAnswer> RemoteServices::getBbbStartUrl(QString meetingId, QString userName) {
  return Http::get(ClassRules::bbbStartPath(meetingId, userName), HeaderGroup::WithToken);
}
