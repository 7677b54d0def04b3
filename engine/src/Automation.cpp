/*
 * Serves a line-based JSON protocol on a local socket, through which another process can inspect
 * and drive the running view. A line holds one command object and gets one JSON line back.
 * onReadyRead takes the lines: "frame" and "app" commands are answered later from a callback, the
 * others at once by handle. While a later answer is due, waitingForAnswer_ stops the reading, and
 * whatever sends that answer resumes it. The stall measurement has a thread of its own; the rest
 * runs on the UI thread, where sockets may vanish between events and are therefore held by
 * QPointer.
 */
#include "Automation.h"
#include "EngineState.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QTest>

#include <chrono>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <cerrno>
#endif

namespace {

// Opacity is not inherited in an item's own property, so the ancestors are walked too: an item
// with opacity 1 inside a container with opacity 0 does not count as shown.
bool shown(const QQuickItem* item) {
  for (const QQuickItem* p = item; p; p = p->parentItem()) {
    if (!p->isVisible() || p->opacity() <= 0.0) return false;
  }
  return true;
}

// Depth first, a parent before its children, so the outermost match comes first in searches.
void visit(QQuickItem* item, const std::function<void(QQuickItem*)>& fn) {
  if (!item) return;
  fn(item);
  for (QQuickItem* child : item->childItems()) visit(child, fn);
}

// The first shown item whose objectName (or, with byText, whose "text" property) matches; a hidden
// match only when no shown one exists.
QQuickItem* findItem(QQuickWindow* window, const QString& name, bool byText) {
  QQuickItem* hidden = nullptr;
  QQuickItem* found = nullptr;
  visit(window->contentItem(), [&](QQuickItem* item) {
    // visit cannot be stopped early, so the rest of the walk passes through here without changing
    // the result.
    if (found) return;
    const bool match = byText ? item->property("text").toString() == name : item->objectName() == name;
    if (!match) return;
    if (shown(item))
      found = item;
    else if (!hidden)
      hidden = item;
  });
  return found ? found : hidden;
}

QJsonValue toJson(const QVariant& v) { return QJsonValue::fromVariant(v); }

}  // namespace

// lstat judges a symbolic link itself and not its target, so a link to a socket is refused. A path
// that cannot be examined for a reason other than absence, such as a denied folder, is refused as
// well. Elsewhere than on Unix only an unused path passes.
bool Automation::replaceableSocketPath(const QString& path) {
#ifdef Q_OS_UNIX
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return errno == ENOENT;
  return S_ISSOCK(info.st_mode);
#else
  return !QFileInfo::exists(path);
#endif
}

// Null when the variable is unset or empty. A non-null result does not prove that the socket is
// open: the constructor only warns when it cannot listen.
std::unique_ptr<Automation> Automation::startIfRequested(VelloraViewControllerState* controller) {
  const QString path = qEnvironmentVariable("VELLORA_AUTOMATION_SOCKET");
  if (path.isEmpty()) return nullptr;
  return std::unique_ptr<Automation>(new Automation(controller));
}

Automation::Automation(VelloraViewControllerState* controller)
    : controller_(controller), server_(new QLocalServer(this)) {
  const QString path = qEnvironmentVariable("VELLORA_AUTOMATION_SOCKET");
  // Only a socket left by an earlier run is replaced: the path could name any file of the user's (a
  // mistyped variable, a link planted in a shared folder), and listening would delete it.
  if (!replaceableSocketPath(path)) {
    qWarning("automation: %s exists and is not a socket; not replaced", qPrintable(path));
    return;
  }
  // A socket file left on disk would make listen fail with the address in use.
  QLocalServer::removeServer(path);
  // Takes effect only when set before listen; it limits connections to the user who runs the
  // process.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path)) {
    qWarning("automation: cannot listen on %s", qPrintable(path));
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, &Automation::onConnection);
}

Automation::~Automation() {
  // The probe thread uses this object's members, so it must have ended before they go. Its calls
  // are queued and never wait for the UI thread, so joining from here cannot deadlock.
  probing_ = false;
  if (probe_.joinable()) probe_.join();
}

void Automation::startStallProbe() {
  // Only the first call starts the thread; later ones find the flag already set.
  if (probing_.exchange(true)) return;
  // Receiver of the queued probes: once it is deleted with this object, probes still in the queue
  // are dropped.
  auto* context = new QObject(this);
  probe_ = std::thread([this, context] {
    using clock = std::chrono::steady_clock;
    auto pending = std::make_shared<std::atomic<bool>>(false);
    while (probing_) {
      // At most one probe is in the queue. A UI thread blocked for 200 ms thus yields one
      // measurement of about 200 ms and not some 200 piled-up calls.
      if (!pending->exchange(true)) {
        const auto posted = clock::now();
        QMetaObject::invokeMethod(
            context,
            [this, posted, pending] {
              const long long waited =
                  std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - posted).count();
              long long worst = worstStallUs_.load();
              // Raises the maximum without locking: a failed exchange reloads worst, and the loop
              // ends once the stored value is at least as large.
              while (waited > worst && !worstStallUs_.compare_exchange_weak(worst, waited)) {
              }
              *pending = false;
            },
            Qt::QueuedConnection);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

void Automation::answerAfterFrame(QLocalSocket* socket) {
  QQuickWindow* window = controller_->window.get();
  waitingForAnswer_ = true;
  // Carries the connection for a single answer; deleting it disconnects the signal.
  auto* once = new QObject(this);
  QPointer<QLocalSocket> client(socket);
  // With a threaded render loop frameSwapped is emitted on the render thread, so the queued
  // connection brings the answer back to the UI thread.
  connect(
      window, &QQuickWindow::frameSwapped, once,
      [this, client, once] {
        // Further swaps may already be queued before the deferred deletion takes effect; they must
        // not answer again.
        if (once->property("done").toBool()) return;
        once->setProperty("done", true);
        once->deleteLater();
        waitingForAnswer_ = false;
        if (QLocalSocket* socket = client.data(); socket && socket->state() == QLocalSocket::ConnectedState) {
          socket->write(QByteArrayLiteral("{\"ok\":true}\n"));
          socket->flush();
          onReadyRead(socket);  // lines that came meanwhile
        }
      },
      Qt::QueuedConnection);
  // Requests a frame, since an idle scene would not swap and the client would wait on.
  window->update();
}

void Automation::answerLater(QLocalSocket* socket, const QByteArray& answer) {
  // Cleared before the socket is checked, so a client that has left does not keep the flag set.
  waitingForAnswer_ = false;
  if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
  socket->write(answer + '\n');
  socket->flush();
  onReadyRead(socket);  // lines that came meanwhile
}

void Automation::answerFromApp(QLocalSocket* socket, const QJsonObject& command) {
  // Travels through the C callback as a raw pointer. Either object may be gone when the app
  // answers, hence the two QPointers.
  struct Pending {
    QPointer<Automation> self;
    QPointer<QLocalSocket> socket;
  };
  waitingForAnswer_ = true;
  const QByteArray method = command.value("method").toString().toUtf8();
  const QByteArray args = QJsonDocument(command.value("args").toObject()).toJson(QJsonDocument::Compact);
  VelloraMessengerInvokeMethod(
      &controller_->engine->messenger, "vellora/automation", method.constData(), args.constData(),
      [](VelloraReplyKind kind, const char* result, const char* message, const char*, void* data) {
        // Takes ownership back first, so every return below frees the allocation.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        if (!pending->self) return;
        QJsonObject out;
        if (kind == VELLORA_REPLY_SUCCESS) {
          out = {{"ok", true}};
          // The result may be a bare value such as 5, while a JSON document is parsed here as an
          // array or object: it becomes [5] and element 0 is taken.
          out["result"] = QJsonDocument::fromJson(QByteArray("[") + result + "]").array().at(0);
        } else {
          out = {{"ok", false},
                 {"error", kind == VELLORA_REPLY_ERROR ? QString::fromUtf8(message) : QStringLiteral("not implemented")}};
        }
        pending->self->answerLater(pending->socket.data(), QJsonDocument(out).toJson(QJsonDocument::Compact));
      },
      new Pending{this, socket});
}

void Automation::onConnection() {
  // One signal may stand for several waiting connections.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Commands run from the event loop, not inside the socket's own signal: a command may run the loop
    // itself, and a peer that sent its line and left is deleted there, under the signal's feet.
    connect(socket, &QLocalSocket::readyRead, this, [this, client = QPointer<QLocalSocket>(socket)] {
      QMetaObject::invokeMethod(
          this, [this, client] { if (client) onReadyRead(client); }, Qt::QueuedConnection);
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void Automation::onReadyRead(QLocalSocket* socket) {
  // A command may run the event loop (a click delivers its events, a screenshot waits for a frame), and a
  // peer that sent one line and left is deleted in it: the socket is used only while it is still there.
  const QPointer<QLocalSocket> alive(socket);
  // A line without its newline yet stays buffered until more data arrives.
  while (alive && !waitingForAnswer_ && socket->canReadLine()) {
    const QByteArray line = socket->readLine().trimmed();
    const QJsonObject cmd = QJsonDocument::fromJson(line).object();
    if (cmd.value("cmd").toString() == QLatin1String("frame")) {
      answerAfterFrame(socket);
      // The loop is left here because the later answer calls onReadyRead again for the lines that
      // remain.
      return;
    }
    if (cmd.value("cmd").toString() == QLatin1String("app")) {
      answerFromApp(socket, cmd);
      return;
    }
    const QByteArray answer = handle(line);
    if (!alive) return;
    socket->write(answer + '\n');
    socket->flush();
  }
}

// Runs one immediate command and returns its answer without the newline. Text that is not a JSON
// object parses as an empty one and ends as an unknown command.
QByteArray Automation::handle(const QByteArray& line) {
  const QJsonObject cmd = QJsonDocument::fromJson(line).object();
  const QString op = cmd.value("cmd").toString();
  QQuickWindow* window = controller_->window.get();
  QJsonObject out{{"ok", true}};
  auto reply = [&] { return QJsonDocument(out).toJson(QJsonDocument::Compact); };
  auto error = [&](const QString& text) {
    out = {{"ok", false}, {"error", text}};
    return reply();
  };
  if (!window) return error("no view");

  // "text" selects a control by its label unless "name" is given too. For "type" it is the input
  // instead: {"cmd":"type","text":"abc"} leaves key empty and goes to the focused item.
  const bool byText = cmd.contains("text") && !cmd.contains("name") && op != "type";
  const QString key = byText ? cmd.value("text").toString() : cmd.value("name").toString();
  // An empty key must not reach findItem, where it would match the first item without a name.
  auto target = [&]() -> QQuickItem* { return key.isEmpty() ? nullptr : findItem(window, key, byText); };

  if (op == "ping") {
    out["visible"] = window->isVisible();
    return reply();
  }
  if (op == "stalls") {
    startStallProbe();
    // Read before the reset, so the answer still covers the period that ends here; 12500
    // microseconds give 12.5. The first call starts the probe and has little to report yet.
    out["worst_ms"] = static_cast<double>(worstStallUs_.load()) / 1000.0;
    if (cmd.value("reset").toBool()) worstStallUs_ = 0;
    return reply();
  }
  if (op == "plugins") {
    QJsonArray names;
    for (const auto& r : controller_->engine->registrars) names.append(QString::fromStdString(r->pluginName));
    out["plugins"] = names;
    return reply();
  }
  if (op == "find") {
    // A missing control is a normal answer here, not an error, so a client can poll for one to
    // appear. A hidden one gives found true and visible false.
    QQuickItem* item = target();
    out["found"] = item != nullptr;
    out["visible"] = item && shown(item);
    if (item) {
      out["text"] = item->property("text").toString();
      out["enabled"] = item->isEnabled();
      const QPointF at = item->mapToScene(QPointF(0, 0));
      out["x"] = at.x();
      out["y"] = at.y();
    }
    return reply();
  }
  if (op == "get") {
    QQuickItem* item = target();
    if (!item) return error("no control " + key);
    // A property the item does not have comes back as null.
    out["value"] = toJson(item->property(cmd.value("prop").toString().toUtf8().constData()));
    return reply();
  }
  if (op == "dump") {
    QJsonArray names;
    visit(window->contentItem(), [&](QQuickItem* item) {
      if (!item->objectName().isEmpty() && shown(item)) names.append(item->objectName());
    });
    out["names"] = names;
    return reply();
  }
  if (op == "click") {
    QQuickItem* item = target();
    if (!item || !shown(item)) return error("no shown control " + key);
    // The centre in scene coordinates: an untransformed 100 by 40 item at (20, 10) is clicked at
    // (70, 30).
    const QPointF pos = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // Through the window system's own entry, as a real pointer would: move, press, release.
    QTest::mouseMove(window, pos.toPoint());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos.toPoint());
    return reply();
  }
  if (op == "focus") {
    // The control that has the keyboard focus: its own name or its nearest named container's, and whether
    // a focus ring is drawn for it.
    QQuickItem* item = window->activeFocusItem();
    QQuickItem* named = item;
    while (named && named->objectName().isEmpty()) named = named->parentItem();
    out["name"] = named ? named->objectName() : QString();
    bool ring = false;
    // Looks among the direct children of the focused item and of each ancestor up to the named
    // one, which is still included.
    for (QQuickItem* up = item; up && !ring; up = up->parentItem()) {
      for (QQuickItem* child : up->childItems())
        if (child->objectName() == QLatin1String("focusRing") && child->isVisible()) ring = true;
      if (up == named) break;
    }
    out["ring"] = ring;
    return reply();
  }
  if (op == "type") {
    // Without a name: into whatever has the keyboard focus, as a keyboard would.
    QQuickItem* item = key.isEmpty() ? window->activeFocusItem() : target();
    if (!item || !shown(item)) return error("no shown control " + key);
    // Key events sent to the window go to its focused item, so the target must take the focus
    // first.
    if (!key.isEmpty()) item->forceActiveFocus(Qt::MouseFocusReason);
    // Each character travels as event text with key code 0; handlers that look at key codes need
    // the "key" command.
    for (const QChar ch : cmd.value("text").toString()) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(window, &press);
      QCoreApplication::sendEvent(window, &release);
    }
    return reply();
  }
  if (op == "key") {
    const QKeySequence seq = QKeySequence::fromString(cmd.value("key").toString());
    if (seq.isEmpty()) return error("unknown key");
    // Only the first chord of a sequence is sent: "Ctrl+A, Ctrl+B" presses Ctrl+A.
    const QKeyCombination combo = seq[0];
    QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers());
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
    return reply();
  }
  if (op == "screenshot") {
    const QString path = cmd.value("path").toString();
    // The file is written before the answer goes out, so the client can open it on receiving ok.
    if (path.isEmpty() || !window->grabWindow().save(path, "PNG")) return error("cannot save " + path);
    return reply();
  }
  if (op == "close") {
    // As the user would: close the top-level window the view is embedded in.
    QWindow* top = window;
    while (top->parent()) top = top->parent();
    // Later: closing tears down the engine, and this automation with it.
    QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
    // The close is only queued, so this answer is written before the window goes.
    return reply();
  }
  return error("unknown command " + op);
}
