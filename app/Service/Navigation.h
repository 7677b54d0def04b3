// The one navigation service: a stack of screens over the shell, with the back-step rule (a showing
// snackbar absorbs one back step; the shell itself is never popped), the loading overlay, and the requests
// the shell answers (select a tab, open the drawer).
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QTimer;

class Navigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
  Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY loadingChanged)
  // The screen on top of the stack; it changes as soon as a screen is pushed or popped, before the
  // transition that slides the screens over each other ends (during which both are visible).
  Q_PROPERTY(QQuickItem* top READ top NOTIFY topChanged)
 public:
  static Navigation* instance();
  static Navigation* create(QQmlEngine*, QJSEngine*) { return instance(); }

  // The root's navigator: an item with depth, pushScreen(url, props), popScreen(), clearAndPush(url, props).
  Q_INVOKABLE void attach(QQuickItem* stackView);
  int depth() const;
  bool loading() const { return loading_; }
  void setLoading(bool loading);
  QQuickItem* top() const;
  // Whether `item` belongs to the screen `top` (is it or lies inside it). Without a stack (a screen shown on
  // its own) every item does.
  Q_INVOKABLE static bool holds(QQuickItem* top, QQuickItem* item);

  Q_INVOKABLE void push(const QUrl& url, const QVariantMap& properties = {});
  // One back step; returns true when something was closed.
  Q_INVOKABLE bool back();
  // Closes the screen on top when it leaves by itself (the message showing stays); never the shell.
  Q_INVOKABLE bool closeScreen();
  // Closes the `count` top screens at once (a result summary and the quiz screen under it).
  Q_INVOKABLE void popMany(int count);
  // Replaces the whole stack with one screen (no way back).
  Q_INVOKABLE void replaceAll(const QUrl& url, const QVariantMap& properties = {});
  Q_INVOKABLE void selectTab(int index) { emit tabRequested(index); }
  // Brings the program's window to the front (a notification of ours was activated).
  void raiseWindow();
  Q_INVOKABLE void openDrawer() { emit drawerRequested(); }

 signals:
  void depthChanged();
  void loadingChanged();
  void topChanged();
  void tabRequested(int index);
  void drawerRequested();

 private slots:
  // A screen left (popped, or replaced: the splash by the shell) is let go a second later, after its
  // transition; one pushed over keeps the one below.
  void onTopScreenChanged();

 private:
  // One instance only (QML reaches it through create()).
  explicit Navigation(QObject* parent = nullptr);
  QPointer<QQuickItem> stack_;
  bool loading_ = false;
  QTimer* release_ = nullptr;
  int topDepth_ = 0;  // the depth when the top screen last changed
};
