// The sign-in prompt: a modal dialog with a title, a message and one button. The button closes the
// prompt and asks the shell (loginRequested) to take the student to the sign-in form. LoginAlertHost
// draws it over the window.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class CustomAlertBox : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString message READ message NOTIFY textsChanged)
  Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY textsChanged)
 public:
  static CustomAlertBox* instance();
  static CustomAlertBox* create(QQmlEngine*, QJSEngine*);

  Q_INVOKABLE void showLoginAlertDialog(const QString& title, const QString& message, const QString& buttonLabel);
  // The prompt's button.
  Q_INVOKABLE void accept();

  bool shown() const { return shown_; }
  QString title() const { return title_; }
  QString message() const { return message_; }
  QString buttonLabel() const { return buttonLabel_; }

 signals:
  void shownChanged();
  void textsChanged();
  // The shell closes the screens under the prompt and opens the Account tab's sign-in form.
  void loginRequested();

 private:
  explicit CustomAlertBox(QObject* parent = nullptr);
  bool shown_ = false;
  QString title_;
  QString message_;
  QString buttonLabel_;
};
