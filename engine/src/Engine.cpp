/*
 * Implements the C interface through which a native host creates a QML engine, puts it behind a
 * view and runs an app library in it. Creating a view controller ties the engine to a new
 * QQuickView and then runs it, which loads the library and calls its entry point with a table of
 * engine pointers. The app shows its UI through that table's set_root, so the view has to be in
 * place before the run. From then on the controller owns the engine, and destroying the controller
 * destroys both. Window closing goes both ways over messenger channels: the app may hold a close,
 * is told when one is requested and can carry it out later.
 */
#include "EngineState.h"
#include "Automation.h"
#include "ThreadTurns.h"
#if defined(_WIN32)
#include "win32/MonitorDpi.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

#if defined(_WIN32)
constexpr uint32_t kCloseMessage = 0x0010;  // WM_CLOSE
#else
constexpr uint32_t kCloseMessage = VELLORA_WM_CLOSE;
#endif

// Closes the top-level window the view is embedded in, as its close button would (later, on the loop).
void closeTopLevel(VelloraViewControllerState* controller) {
  // Both branches only queue the close, so the caller can still send its reply before the window
  // and this controller begin to go away.
  if (!controller->window) return;
#if defined(_WIN32)
  const HWND top = GetAncestor(reinterpret_cast<HWND>(controller->window->winId()), GA_ROOT);
  if (top) PostMessageW(top, WM_CLOSE, 0, 0);
#else
  // A view without a parent is its own top level, so the walk may end where it starts.
  QWindow* top = controller->window.get();
  while (top->parent()) top = top->parent();
  // With `top` as the context object, the queued close is dropped if that window is destroyed
  // first.
  QMetaObject::invokeMethod(top, [top] { top->close(); }, Qt::QueuedConnection);
#endif
}

// The app's side of the window's close: "holdClose" {"hold": bool} holds or frees it, "close" closes the
// window after all (the hold ends).
void windowChannel(const char* method, const char* arguments, VelloraReplyRef reply, void* userData) {
  auto* controller = static_cast<VelloraViewControllerState*>(userData);
  const std::string_view m(method);
  if (m == "holdClose") {
    const QJsonObject args = QJsonDocument::fromJson(QByteArray(arguments)).object();
    // A missing key, malformed JSON or a non-boolean such as {"hold": 1} ends here and leaves the
    // current hold unchanged.
    if (!args.value(QStringLiteral("hold")).isBool()) {
      VelloraReplyError(reply, "bad-arguments", "holdClose needs a boolean \"hold\"", nullptr);
      return;
    }
    controller->closeHeld = args.value(QStringLiteral("hold")).toBool();
    VelloraReplySuccess(reply, nullptr);
  } else if (m == "close") {
    // The hold has to end first: the close comes back through the host as a top-level message, and
    // a hold still set would turn it into another closeRequested.
    controller->closeHeld = false;
    closeTopLevel(controller);
    VelloraReplySuccess(reply, nullptr);
  } else {
    VelloraReplyNotImplemented(reply);
  }
}

constexpr const char* kRegistrarBeforeRun =
    "Cannot get plugin registrar on an engine that isn't running; call Run first.";

// Keeps only the latest message; a later success does not clear it.
void fail(VelloraEngineState* engine, const std::string& message) {
  engine->lastError = message;
  std::cerr << message << std::endl;
}

// Called by the app through appHost.set_root, with the engine as its context. Only an error
// already known when setSource returns gives false; a URL that is still loading counts as success.
bool setRoot(void* context, const char* url) {
  auto* engine = static_cast<VelloraEngineState*>(context);
  if (!engine->view) {
    fail(engine, "No view to show the root in.");
    return false;
  }
  engine->view->setSource(QUrl(QString::fromUtf8(url)));
  if (engine->view->status() == QQuickView::Error) {
    std::string text = "Could not load " + std::string(url) + ":";
    for (const auto& error : engine->view->errors()) text += "\n" + error.toString().toStdString();
    fail(engine, text);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

VelloraEngineRef VelloraEngineCreate(const VelloraEngineProperties* properties) {
  // The QObject and QML engine made below need the application object, so the host must create
  // that first.
  if (!properties || !QCoreApplication::instance()) return nullptr;
  auto* engine = new VelloraEngineState;
  engine->assetsPath = properties->assets_path ? properties->assets_path : "";
  engine->icuDataPath = properties->icu_data_path ? properties->icu_data_path : "";
  engine->appLibraryPath = properties->app_library_path ? properties->app_library_path : "";
  // The argument count is kept whatever is null: a count of 2 with a null array gives two empty
  // strings.
  for (int i = 0; i < properties->entrypoint_argc; ++i) {
    const char* arg = properties->entrypoint_argv ? properties->entrypoint_argv[i] : nullptr;
    engine->arguments.emplace_back(arg ? arg : "");
  }
  engine->context = std::make_unique<QObject>();
  engine->messenger.context = engine->context.get();
  engine->qml = std::make_unique<QQmlEngine>();
  // QML modules built into the app library live under qrc:/<URI>/.
  engine->qml->addImportPath(QStringLiteral("qrc:/"));
  return engine;
}

bool VelloraEngineRun(VelloraEngineRef engine) {
  if (!engine) return false;
  // A second call succeeds without entering the app again. After a failed entry `running` is
  // false, so another call tries anew.
  if (engine->running) return true;
  engine->appLibrary.setFileName(QString::fromStdString(engine->appLibraryPath));
  if (!engine->appLibrary.load()) {
    fail(engine, "Failed to load the app library " + engine->appLibraryPath + ": " +
                     engine->appLibrary.errorString().toStdString());
    return false;
  }
  using Entry = int (*)(const VelloraAppHost*, int, const char* const*);
  auto entry = reinterpret_cast<Entry>(engine->appLibrary.resolve(VELLORA_APP_ENTRY_POINT));
  if (!entry) {
    fail(engine, "The app library " + engine->appLibraryPath + " has no entry point " VELLORA_APP_ENTRY_POINT ".");
    return false;
  }
  engine->appHost.context = engine;
  engine->appHost.qml_engine = engine->qml.get();
  engine->appHost.messenger = &engine->messenger;
  // Points into the engine's own string, so assetsPath must not change while the app may read it.
  engine->appHost.assets_path = engine->assetsPath.c_str();
  engine->appHost.set_root = &setRoot;

  // The pointer array lives only until this function returns, while the strings stay in
  // engine->arguments. The closing null is not part of the count passed to the app.
  std::vector<const char*> argv;
  for (const auto& a : engine->arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // Set before the entry point is called because the app may ask for a plugin registrar from
  // inside it, which is refused while the engine isn't running.
  engine->running = true;
  const int rc = entry(&engine->appHost, static_cast<int>(engine->arguments.size()), argv.data());
  if (rc != 0) {
    engine->running = false;
    fail(engine, "The app's entry point failed with code " + std::to_string(rc) + ".");
    return false;
  }
  return true;
}

bool VelloraEngineIsRunning(VelloraEngineRef engine) { return engine && engine->running; }

void VelloraEngineDestroy(VelloraEngineRef engine) {
  if (!engine) return;
  // Queued work goes before the objects it refers to, and the root item is unloaded while its QML
  // engine still exists.
  engine->context.reset();  // drops queued deliveries
  if (engine->view) engine->view->setSource(QUrl());
  engine->qml.reset();
  delete engine;  // the app library stays mapped: objects it made may still be alive until exit
}

VelloraMessengerRef VelloraEngineGetMessenger(VelloraEngineRef engine) {
  return engine ? &engine->messenger : nullptr;
}

VelloraRegistrarRef VelloraEngineGetPluginRegistrar(VelloraEngineRef engine, const char* pluginName) {
  if (!engine) return nullptr;
  if (!engine->running) {
    std::cerr << kRegistrarBeforeRun << std::endl;
    return nullptr;
  }
  // Each call makes a new registrar, even for a name used before. They are held by pointer, so
  // those handed out stay valid as the vector grows, until the engine is destroyed.
  auto registrar = std::make_unique<VelloraRegistrarState>();
  registrar->pluginName = pluginName ? pluginName : "";
  registrar->engine = engine;
  engine->registrars.push_back(std::move(registrar));
  return engine->registrars.back().get();
}

void VelloraEngineSetNextFrameCallback(VelloraEngineRef engine, void (*callback)(void*), void* userData) {
  if (!engine || !callback) return;
  // There is one slot: a callback set before the previous one has fired replaces it.
  engine->nextFrame = [callback, userData] { callback(userData); };
  if (!engine->view) return;
  // frameSwapped may come from the render thread: hop to the UI thread, and fire once.
  auto* guard = new QObject(engine->context.get());
  QObject::connect(
      engine->view.data(), &QQuickWindow::frameSwapped, guard,
      [engine, guard] {
        // A frame drawn before the app has set its root is the view's empty background: wait for the first
        // frame with content, so the window never first shows a blank one.
        if (!engine->nextFrame || !engine->view || !engine->view->rootObject()) return;
        if (qEnvironmentVariable("VELLORA_BENCH_MARKS") == QLatin1String("1")) {
          // For scripts/bench.sh: when the first frame with content was presented (monotonic clock).
          const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch()).count();
          std::fprintf(stderr, "vellora-mark first-frame %lld\n", static_cast<long long>(ns));
          std::fflush(stderr);
        }
        // The slot is emptied before the call so that the callback can register another one from
        // inside. The guard is deleted later because this lambda belongs to its connection and is
        // still running.
        auto run = std::move(engine->nextFrame);
        engine->nextFrame = nullptr;
        guard->deleteLater();
        run();
      },
      Qt::QueuedConnection);
}

void VelloraEngineReloadSystemFonts(VelloraEngineRef engine) {
  if (!engine) return;
  // Qt follows font changes by itself; ask every window to draw again with the current set.
  if (engine->view) engine->view->update();
}

// The pointer holds until the next failure is recorded or the engine is destroyed.
const char* VelloraEngineLastError(VelloraEngineRef engine) { return engine ? engine->lastError.c_str() : ""; }

// Takes over the engine: if the run fails, the engine is destroyed too and the caller must not use
// it again.
VelloraViewControllerRef VelloraViewControllerCreate(int width, int height, VelloraEngineRef engine) {
  if (!engine) return nullptr;
  auto controller = std::make_unique<VelloraViewControllerState>();
  controller->engine = engine;
  controller->window = std::make_unique<QQuickView>(engine->qml.get(), nullptr);
  controller->window->setResizeMode(QQuickView::SizeRootObjectToView);
  controller->window->setColor(Qt::white);
  // The window's thread goes ahead of busier threads when it wakes (ThreadTurns.h).
  threadturns::askForCallingThread(threadturns::kWindowThread);
  const qreal ratio = controller->window->devicePixelRatio() > 0 ? controller->window->devicePixelRatio() : 1.0;
  // The host gives physical pixels and Qt takes logical ones: a width of 1280 at ratio 1.5 becomes
  // 853, the fraction cut off.
  controller->window->resize(QSize(static_cast<int>(width / ratio), static_cast<int>(height / ratio)));
  controller->view.window = controller->window.get();
  // The view and the window channel are set up before the run, since the entry point may already
  // set the root or hold the close.
  engine->view = controller->window.get();
  VelloraMessengerSetMethodHandler(&engine->messenger, "vellora/window", &windowChannel, controller.get());
  if (!VelloraEngineRun(engine)) {
    engine->view = nullptr;
    VelloraEngineDestroy(engine);
    return nullptr;
  }
  controller->automation = Automation::startIfRequested(controller.get());
  return controller.release();
}

void VelloraViewControllerDestroy(VelloraViewControllerRef controller) {
  if (!controller) return;
  // Automation goes first, as it keeps a raw pointer to this controller and has to stop while the
  // window and engine still exist.
  controller->automation.reset();
  VelloraEngineState* engine = controller->engine;
  if (engine) {
    // The handler was registered with this controller as its user data, which is about to be
    // deleted.
    VelloraMessengerSetMethodHandler(&engine->messenger, "vellora/window", nullptr, nullptr);
    engine->context.reset();
    if (controller->window) controller->window->setSource(QUrl());
  }
  // The window uses the engine's QML engine, so it goes first. engine->view is a QPointer and
  // turns null here, so VelloraEngineDestroy skips its own unloading.
  controller->window.reset();
  VelloraEngineDestroy(engine);
  delete controller;
}

VelloraEngineRef VelloraViewControllerGetEngine(VelloraViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

VelloraViewRef VelloraViewControllerGetView(VelloraViewControllerRef controller) {
  return controller ? &controller->view : nullptr;
}

void VelloraViewControllerForceRedraw(VelloraViewControllerRef controller) {
  if (controller && controller->window) controller->window->update();
}

// Returns true only for a close message while the app holds the close, which tells the host to
// leave the window open. `result` is zeroed in every case.
bool VelloraViewControllerHandleTopLevelWindowMessage(VelloraViewControllerRef controller, VelloraNativeWindow,
                                                      uint32_t message, uintptr_t, intptr_t, intptr_t* result) {
  if (result) *result = 0;
  // A held close stays open: the app is asked, and closes the window itself if it goes after all.
  if (controller && controller->closeHeld && message == kCloseMessage && controller->engine) {
    VelloraMessengerInvokeMethod(&controller->engine->messenger, "vellora/close-requests", "closeRequested", "{}",
                                 nullptr, nullptr);
    return true;
  }
  // The Qt view handles its own input; the host keeps every other top-level message.
  return false;
}

VelloraNativeWindow VelloraViewGetWindow(VelloraViewRef view) {
#if defined(_WIN32)
  // The Windows host embeds the view's own window handle.
  return view && view->window ? static_cast<VelloraNativeWindow>(view->window->winId()) : 0;
#else
  // The handle is a QWindow pointer, not a QQuickView one, so it must be cast back to that type.
  return view ? reinterpret_cast<VelloraNativeWindow>(static_cast<QWindow*>(view->window)) : 0;
#endif
}

unsigned VelloraGetDpiForMonitor(VelloraNativeMonitor monitor) {
#if defined(_WIN32)
  // An HMONITOR from the Windows host.
  return vellora_win32::monitorDpi(reinterpret_cast<HMONITOR>(monitor));
#endif
  // Here a monitor handle is a QScreen pointer, and zero means the primary screen.
  QScreen* screen = monitor ? reinterpret_cast<QScreen*>(monitor) : QGuiApplication::primaryScreen();
  if (!screen) return 96;
  // Adding 0.5 rounds to the nearest whole DPI: ratio 1.25 gives 120, and 1.1 gives 105.6, so 106.
  return static_cast<unsigned>(96.0 * screen->devicePixelRatio() + 0.5);
}

void VelloraResyncOutputStreams(void) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::ios::sync_with_stdio(true);
}

}  // extern "C"
