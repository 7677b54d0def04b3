#include "ServerTranslator.h"

#include "Registry.h"
#include "SiteController.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QThread>
#include <QTranslator>

namespace {

class TableTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char*, const char* sourceText, const char*, int) const override {
    // Qt's own texts are looked up too, some on its worker threads: only the app's thread reads the table,
    // and the lookup never creates the controller.
    if (QThread::currentThread() != QCoreApplication::instance()->thread() ||
        !Registry::hasInstance(SiteController::staticMetaObject.className()))
      return {};
    return Registry::find<SiteController>()->lookup(QString::fromUtf8(sourceText));
  }
};

}  // namespace

namespace ServerTranslator {

void install(QQmlEngine* engine) {
  static TableTranslator* translator = nullptr;
  if (!translator) {
    translator = new TableTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
  }
  if (auto* site = Registry::find<SiteController>())
    QObject::connect(site, &SiteController::langChanged, engine, [engine] { engine->retranslate(); });
}

}  // namespace ServerTranslator
