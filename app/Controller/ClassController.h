// The student's live classes as the dashboard lists them. One shared instance.
#pragma once

#include "LearningRules.h"
#include "Service/LoadState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

class ClassController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(LearningListModel* myClasses READ myClasses CONSTANT)
  Q_PROPERTY(bool classListBusy READ classListBusy NOTIFY classListBusyChanged)
  Q_PROPERTY(LoadState* classesState READ classesState CONSTANT)
 public:
  explicit ClassController(QObject* parent = nullptr);
  static ClassController* obtain();
  // Registers the lazy factory (first registration wins); the instance loads its list when created.
  static void registerLazily();

  LearningListModel* myClasses() { return &myClasses_; }
  MyClassListModel& classList() { return myClasses_; }
  bool classListBusy() const { return classListBusy_; }
  LoadState* classesState() { return &classesState_; }

  QCoro::Task<void> fetchAllMyClass(bool replace = false);

  Q_INVOKABLE void load();
  Q_INVOKABLE void refresh();

 signals:
  void classListBusyChanged();

 private:
  MyClassListModel myClasses_;
  bool classListBusy_ = false;
  LoadState classesState_{[this] { refresh(); }};
};
