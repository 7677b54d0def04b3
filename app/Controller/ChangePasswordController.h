// The change-password screen's controller: the three typed passwords, their messages, and the change.
// Registered when the screen is built and released with it (the texts go with it).
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class ChangePasswordController : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("reached through the registry")
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString oldPassword READ oldPassword WRITE setOldPassword NOTIFY textsChanged)
  Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY textsChanged)
  Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY textsChanged)
  // The key phrases of the messages under the three inputs ("" when there is none); they never block.
  Q_PROPERTY(QString oldMessage READ oldMessage NOTIFY textsChanged)
  Q_PROPERTY(QString newMessage READ newMessage NOTIFY textsChanged)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY textsChanged)

 public:
  explicit ChangePasswordController(QObject* parent = nullptr);
  ~ChangePasswordController() override;

  // The message under the old or the new password.
  Q_INVOKABLE static QString passwordMessage(const QString& password);
  // The message under the confirmation.
  Q_INVOKABLE static QString confirmationMessage(const QString& confirmation, const QString& newPassword);
  // The answer's `success`: true or false, or nothing when it is missing or not a boolean.
  static std::optional<bool> successOf(const QByteArray& body);

  bool busy() const { return busy_; }
  QString oldPassword() const { return old_; }
  QString newPassword() const { return new_; }
  QString confirmPassword() const { return confirm_; }
  void setOldPassword(const QString& v) { setText(old_, v); }
  void setNewPassword(const QString& v) { setText(new_, v); }
  void setConfirmPassword(const QString& v) { setText(confirm_, v); }
  QString oldMessage() const { return passwordMessage(old_); }
  QString newMessage() const { return passwordMessage(new_); }
  QString confirmMessage() const { return confirmationMessage(confirm_, new_); }

  // Sends the three texts as typed, with the stored token read just before.
  QCoro::Task<void> updatePassword();
  // "Update Password": runs the change (nothing while one is on its way).
  Q_INVOKABLE void startUpdatePassword();

 signals:
  void busyChanged();
  void textsChanged();
  // The change went through and the three texts were cleared.
  void cleared();

 private:
  void setBusy(bool busy);
  void setText(QString& field, const QString& value);
  void clearTexts();
  bool busy_ = false;
  QString old_, new_, confirm_;
};
