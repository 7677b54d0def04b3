// The screen tests' host: the app's QML module and assets, as the program has them.
#include "utils/Assets.h"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

extern void qml_register_types_Vellora();

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() {
    Assets::setRoot(QStringLiteral(VELLORA_ASSETS_DIR));
    Assets::loadFonts();
    qml_register_types_Vellora();
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
    // Where tests that take pictures write them; empty: no pictures.
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                              qEnvironmentVariable("VELLORA_SCREENSHOT_DIR"));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)

#include "main.moc"
