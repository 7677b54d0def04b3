// Desktop notifications for the app ("vellora/notifications"), through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
//
//   initialize {channelKey, …}          the app's channel settings; kept, answered null
//   show {tag, title, body, action}     a notification whose default action is `action`; answers {"id": n},
//                                       or the error "unavailable" when no notification server answers
//
// When the student activates a notification (clicks it, or its action), the app hears of it on its own
// channel "vellora/notification-events": activated {tag}. A notification the server closed is forgotten.
#include "vellora/engine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QList>
#include <QPair>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

#define VELLORA_PLUGIN_EXPORT __attribute__((visibility("default")))

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

class Notifications final : public QObject {
  Q_OBJECT
 public:
  explicit Notifications(VelloraMessengerRef messenger) : messenger_(messenger) {}

  void handle(const char* method, const char* arguments, VelloraReplyRef reply) {
    const QJsonObject args = QJsonDocument::fromJson(QByteArray(arguments ? arguments : "{}")).object();
    if (qstrcmp(method, "initialize") == 0) {
      channelName_ = args.value(QStringLiteral("channelName")).toString();
      VelloraReplySuccess(reply, "null");
    } else if (qstrcmp(method, "show") == 0) {
      show(args, reply);
    } else {
      VelloraReplyNotImplemented(reply);
    }
  }

  // Called by the bus.
 public slots:
  void actionInvoked(uint id, const QString& action) {
    const auto it = tags_.constFind(id);
    if (it == tags_.constEnd() || action != QLatin1String("default")) return;
    const QByteArray args = json({{"tag", *it}});
    VelloraMessengerInvokeMethod(messenger_, "vellora/notification-events", "activated", args.constData(), nullptr,
                                 nullptr);
  }
  void notificationClosed(uint id, uint) { tags_.remove(id); }

 private:
  // The session bus is reached on the first notification, not at start (connecting costs the window's
  // first frame a few milliseconds, and asking the server's capabilities starts a notification server that
  // is activated on demand). A notification waits for the capabilities: they decide how its body is written.
  void show(const QJsonObject& args, VelloraReplyRef reply) {
    if (capabilities_ == Capabilities::Known) {
      notify(args, reply);
      return;
    }
    waiting_.append({args, reply});
    if (capabilities_ == Capabilities::Asking) return;
    capabilities_ = Capabilities::Asking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(notificationClosed(uint, uint)));
    // Whether the server reads markup in a body: then a text of ours is escaped, so that a class topic with
    // "<" or "&" shows as written.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"))), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
      watcher->deleteLater();
      const QDBusPendingReply<QStringList> answer = *watcher;
      if (!answer.isError()) bodyMarkup_ = answer.value().contains(QStringLiteral("body-markup"));
      capabilities_ = Capabilities::Known;
      for (const auto& [args, reply] : std::exchange(waiting_, {})) notify(args, reply);
    });
  }

  void notify(const QJsonObject& args, VelloraReplyRef reply) {
    const QString tag = args.value(QStringLiteral("tag")).toString();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vellora"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    if (!channelName_.isEmpty()) hints.insert(QStringLiteral("x-vellora-channel"), channelName_);
    call << QStringLiteral("فيلورا") << uint(0) << QStringLiteral("vellora") << args.value(QStringLiteral("title")).toString()
         << (bodyMarkup_ ? args.value(QStringLiteral("body")).toString().toHtmlEscaped()
                         : args.value(QStringLiteral("body")).toString())
         << QStringList{QStringLiteral("default"), args.value(QStringLiteral("action")).toString()} << hints
         << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, tag, reply] {
      watcher->deleteLater();
      const QDBusPendingReply<uint> answer = *watcher;
      if (answer.isError()) {
        VelloraReplyError(reply, "unavailable", answer.error().message().toUtf8().constData(), nullptr);
        return;
      }
      tags_.insert(answer.value(), tag);
      VelloraReplySuccess(reply, json({{"id", static_cast<qint64>(answer.value())}}).constData());
    });
  }

  VelloraMessengerRef messenger_;
  QString channelName_;
  enum class Capabilities { NotAsked, Asking, Known };
  Capabilities capabilities_ = Capabilities::NotAsked;
  bool bodyMarkup_ = true;  // when the server does not say (most read markup)
  QList<QPair<QJsonObject, VelloraReplyRef>> waiting_;  // notifications shown while the capabilities are asked
  QHash<uint, QString> tags_;  // the server's notification id → the app's tag
};

Notifications* g_notifications = nullptr;

void handle(const char* method, const char* arguments, VelloraReplyRef reply, void*) {
  g_notifications->handle(method, arguments, reply);
}

}  // namespace

extern "C" VELLORA_PLUGIN_EXPORT void NotificationsPluginRegisterWithRegistrar(VelloraRegistrarRef registrar) {
  VelloraMessengerRef messenger = VelloraRegistrarGetMessenger(registrar);
  delete g_notifications;
  g_notifications = new Notifications(messenger);
  VelloraMessengerSetMethodHandler(messenger, "vellora/notifications", &handle, nullptr);
}

#include "NotificationsPlugin.moc"
