#include "ClassController.h"

#include "LearningLoad.h"
#include "Service/Registry.h"
#include "Service/RemoteServices.h"

ClassController::ClassController(QObject* parent) : QObject(parent) {
  LearningLoad::clearOnSignOut(this, [this] {
    myClasses_.clear();
    classesState_.clear();
  });
}

void ClassController::registerLazily() {
  Registry::lazyPut<ClassController>(
      [] {
        auto* c = new ClassController;
        QMetaObject::invokeMethod(c, [c] { c->load(); }, Qt::QueuedConnection);
        return c;
      },
      /*permanent=*/true);
}

ClassController* ClassController::obtain() {
  registerLazily();
  return Registry::find<ClassController>();
}

QCoro::Task<void> ClassController::fetchAllMyClass(bool replace) {
  return LearningLoad::run<MyClassModel>(
      this, &myClasses_, replace, [] { return RemoteServices::fetchAllMyClass(); },
      [this](bool busy) {
        if (classListBusy_ == busy) return;
        classListBusy_ = busy;
        emit classListBusyChanged();
      },
      &classesState_);
}

void ClassController::load() { fetchAllMyClass(false); }
void ClassController::refresh() { fetchAllMyClass(true); }
