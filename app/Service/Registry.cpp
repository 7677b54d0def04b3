/*
 * Builds controllers on first lookup from one shared table of factories, and deletes a
 * non-permanent one when its last screen leaves. find creates the instance, acquire adds the
 * screen on top of find, and release takes it off. A plain find records no user, so it does not
 * keep the instance alive.
 */
#include "Registry.h"

#include <QQmlEngine>

QHash<QString, Registry::Entry>& Registry::entries() {
  static QHash<QString, Entry> table;
  return table;
}

bool Registry::lazyPut(const QString& type, Factory factory, bool permanent) {
  auto& table = entries();
  if (table.contains(type)) return false;
  table.insert(type, Entry{std::move(factory), permanent, nullptr, {}});
  return true;
}

QObject* Registry::find(const QString& type) {
  auto& table = entries();
  auto it = table.find(type);
  if (it == table.end()) return nullptr;
  if (!it->instance) {
    QObject* made = it->factory();
    // The factory may have looked up others (and so rehashed the table): find the entry again.
    it = table.find(type);
    // If a nested lookup filled this entry while the factory ran, that instance stays, so pointers
    // already handed out remain valid.
    if (it->instance) {
      delete made;
    } else {
      it->instance = made;
      // Controllers belong to the registry, never to QML's garbage collector.
      QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    }
  }
  return it->instance;
}

bool Registry::isRegistered(const QString& type) { return entries().contains(type); }

bool Registry::hasInstance(const QString& type) {
  auto it = entries().find(type);
  return it != entries().end() && it->instance;
}

QObject* Registry::acquire(const QString& type, const QObject* screen) {
  QObject* instance = find(type);
  // The check comes first because operator[] would insert an empty entry for an unregistered type.
  if (instance) entries()[type].users.insert(screen);
  return instance;
}

void Registry::release(const QString& type, const QObject* screen) {
  auto it = entries().find(type);
  if (it == entries().end()) return;
  it->users.remove(screen);
  // The users are a set: a screen that acquired twice is gone after one release.
  if (it->users.isEmpty() && !it->permanent && it->instance) {
    QObject* instance = it->instance;
    // Cleared before the deferred deletion, so a lookup in between builds a new instance from the
    // kept factory.
    it->instance = nullptr;
    instance->deleteLater();
  }
}

void Registry::resetForTests() {
  for (auto& e : entries())
    if (e.instance) delete e.instance.data();
  entries().clear();
}
