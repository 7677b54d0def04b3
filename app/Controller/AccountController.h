// The account area's small shared state: a busy flag, a status line and two editable texts, next to the
// local store. It has no operations of its own.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LocalStore;

class AccountController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
  Q_PROPERTY(QString statusText READ statusText WRITE setStatusText NOTIFY statusTextChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
 public:
  explicit AccountController(QObject* parent = nullptr);

  LocalStore& store() const { return *store_; }
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  QString statusText() const { return statusText_; }
  void setStatusText(const QString& text);
  QString email() const { return email_; }
  void setEmail(const QString& text);
  QString password() const { return password_; }
  void setPassword(const QString& text);

 signals:
  void busyChanged();
  void statusTextChanged();
  void emailChanged();
  void passwordChanged();

 private:
  LocalStore* store_;
  bool busy_ = false;
  QString statusText_;
  QString email_;
  QString password_;
};
