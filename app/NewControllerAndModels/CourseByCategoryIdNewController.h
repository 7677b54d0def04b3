// The courses of one category, for the category screen; created with the screen and gone with it.
#pragma once

#include "HomeController.h"
#include "LoadState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class CourseByCategoryIdNewController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool categoryBusy READ categoryBusy NOTIFY categoryBusyChanged)
  Q_PROPERTY(CourseListModel* categoryCourses READ categoryCourses CONSTANT)
  Q_PROPERTY(LoadState* categoryState READ categoryState CONSTANT)
 public:
  explicit CourseByCategoryIdNewController(QObject* parent = nullptr);
  bool categoryBusy() const { return categoryBusy_; }
  CourseListModel* categoryCourses() { return &categoryCourses_; }
  LoadState* categoryState() { return &categoryState_; }

  QCoro::Task<void> fetchCourses(qint64 categoryId);
  Q_INVOKABLE void startFetch(int categoryId);

  // The reason phrase of an HTTP status ("Not Found" for 404).
  static QString reasonPhrase(int status);

 signals:
  void categoryBusyChanged();

 private:
  void setBusy(bool busy);
  bool categoryBusy_ = true;
  CourseListModel categoryCourses_;
  qint64 categoryId_ = -1;
  LoadState categoryState_;
};
