// The process-wide registry of controllers, keyed by type. Lazy factories; the first registration of a
// type wins; permanent controllers live for the whole process; the others are released when no open screen
// uses them any more (screens acquire and release). QML reaches controllers only through here.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Registry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  using Factory = std::function<QObject*()>;

  // Registers a factory; ignored when the type is already registered (first registration wins).
  static bool lazyPut(const QString& type, Factory factory, bool permanent = false);
  template <class T>
  static bool lazyPut(std::function<T*()> factory, bool permanent = false) {
    return lazyPut(T::staticMetaObject.className(), [factory] { return static_cast<QObject*>(factory()); }, permanent);
  }
  // The instance, created on first lookup; nullptr when the type was never registered.
  static QObject* find(const QString& type);
  template <class T>
  static T* find() {
    return qobject_cast<T*>(find(T::staticMetaObject.className()));
  }
  static bool isRegistered(const QString& type);
  static bool hasInstance(const QString& type);

  // A screen starts or stops using a controller; the last release of a non-permanent one deletes it.
  static QObject* acquire(const QString& type, const QObject* screen);
  static void release(const QString& type, const QObject* screen);

  // For QML: Registry.get("HomeController").
  Q_INVOKABLE QObject* get(const QString& type) const { return find(type); }
  Q_INVOKABLE QObject* use(const QString& type, QObject* screen) const { return acquire(type, screen); }
  Q_INVOKABLE void leave(const QString& type, QObject* screen) const { release(type, screen); }

  // Tests only: forget everything.
  static void resetForTests();

 private:
  struct Entry {
    Factory factory;
    bool permanent = false;
    QPointer<QObject> instance;
    QSet<const QObject*> users;
  };
  static QHash<QString, Entry>& entries();
};
