// The one action a snackbar may offer ("Try again"): its label and what it does, for as long as the snackbar
// it was offered with is the one showing. Any later snackbar takes it away.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

class SnackBarAction : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // "" while the showing snackbar has no action.
  Q_PROPERTY(QString label READ label NOTIFY changed)

 public:
  static SnackBarAction* instance();
  static SnackBarAction* create(QQmlEngine*, QJSEngine*);

  // Offers `action` on the snackbar showing now.
  void offer(const QString& label, std::function<void()> action);
  // The action pressed: the snackbar closes, then the action runs (once).
  Q_INVOKABLE void run();

  QString label() const { return label_; }

 signals:
  void changed();

 private:
  explicit SnackBarAction(QObject* parent = nullptr);
  void drop();

  QString label_;
  std::function<void()> action_;
  int serial_ = -1;  // the snackbar it belongs to
};
