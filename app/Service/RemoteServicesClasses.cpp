// The live-class endpoints: a class's details and the BigBlueButton start address.
#include "RemoteServices.h"

#include "Controller/ClassRules.h"
#include "Model/Course/CourseMain.h"

QCoro::Task<std::optional<CourseMain>> RemoteServices::getClassDetails(qint64 id) {
  return courseRecordAt(QStringLiteral("/get-class-details/") + QString::number(id));
}

// The task is handed on without being awaited, so the status is left to the caller and a network
// failure surfaces at the caller's own co_await.
QCoro::Task<HttpAnswer> RemoteServices::getBbbStartUrl(QString meetingId, QString userName) {
  return Http::get(ClassRules::bbbStartPath(meetingId, userName), HeaderGroup::WithToken);
}
