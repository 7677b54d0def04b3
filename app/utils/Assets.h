// The app's packaged pictures and fonts, in the asset folder the engine was started with.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Assets : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  static void setRoot(const QString& folder);
  static QString root();
  // The app's fonts: registered on a worker thread from `startLoadingFonts` (fontconfig's first use is slow and
  // the start's first frame needs no text), made the program's font by `finishLoadingFonts` on the UI thread
  // before any text is laid out. `loadFonts` does both at once.
  static void startLoadingFonts();
  static void finishLoadingFonts();
  static void loadFonts();
  // The family that stands in for the design's "AvenirNext".
  static QString fontFamily();

  // "images/logo.png" -> a file URL inside the asset folder.
  Q_INVOKABLE static QUrl url(const QString& relative);
  Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
};
