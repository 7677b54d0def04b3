// A Win32 stand-in for the UI engine library, for testing the Windows program under a Windows runtime.
// It is not the product's engine: its view is a child window painted with GDI, it "runs" the app library by
// calling its entry point, and it writes what the host asked of it to standard error ("test-engine: ...").
// Its message channels are real: a call goes, from the message loop, to the handler set for its channel
// ("not implemented" without one), and the call and its answer are written.
//
// Switches (environment):
//   VELLORA_TEST_ENGINE_FAIL=engine|view   engine or view creation answers none
//   VELLORA_TEST_ENGINE_DEFER_RUN=1        the view does not run the engine (registrars are then refused)
#include "vellora/engine.h"
#include "win32/MonitorDpi.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Lives inside its engine, so a messenger pointer is good only as long as that engine. Handlers
// are kept by channel name, one for each, and a later one replaces the earlier.
struct VelloraMessengerState {
  VelloraEngineState* engine = nullptr;
  struct Handler {
    VelloraMethodHandler handler = nullptr;
    void* data = nullptr;
  };
  std::map<std::string, Handler> handlers;
  // Holds its own copies of the texts, so the sender's pointers need not last until delivery.
  struct Call {
    std::string channel, method, arguments;
    VelloraReplyCallback callback = nullptr;
    void* data = nullptr;
  };
  // First in, first out. One kCallMessage is posted for each entry, and each message delivers the
  // entry at the front.
  std::deque<Call> pending;
};

struct VelloraRegistrarState {
  std::string pluginName;
  VelloraEngineState* engine = nullptr;
};

// One call's answer: written as "test-engine: reply <channel> <method> ..." and given to the caller.
struct VelloraReplyState {
  std::string channel, method;
  VelloraReplyCallback callback = nullptr;
  void* data = nullptr;
};

struct VelloraEngineState {
  std::string assetsPath;
  std::string icuDataPath;
  std::string appLibraryPath;
  std::vector<std::string> arguments;
  bool running = false;
  std::string lastError;
  VelloraMessengerState messenger;
  // A deque because callers keep pointers to its elements: push_back on a deque leaves existing
  // elements where they are, while a vector could move them.
  std::deque<VelloraRegistrarState> registrars;
  // Serves one frame only: viewProc clears it just before calling it.
  void (*nextFrame)(void*) = nullptr;
  void* nextFrameData = nullptr;
  HMODULE app = nullptr;
  VelloraViewControllerState* controller = nullptr;
};

struct VelloraViewState {
  HWND window = nullptr;
};

// Owns the view window, the frame bitmap and the engine; VelloraViewControllerDestroy releases all
// three.
struct VelloraViewControllerState {
  VelloraEngineState* engine = nullptr;
  VelloraViewState view;
  HBITMAP frame = nullptr;
  int width = 0;
  int height = 0;
  int framesDrawn = 0;
  bool painted = false;
};

namespace {

constexpr UINT kRenderMessage = WM_APP + 1;
constexpr UINT kFrameShownMessage = WM_APP + 2;
constexpr UINT kCallMessage = WM_APP + 3;
constexpr wchar_t kViewClass[] = L"VELLORA_TEST_ENGINE_VIEW";
constexpr wchar_t kParkingClass[] = L"VELLORA_TEST_ENGINE_PARKING";
constexpr wchar_t kCallsClass[] = L"VELLORA_TEST_ENGINE_CALLS";
constexpr char kRegistrarBeforeRun[] =
    "Cannot get plugin registrar on an engine that isn't running; call Run first.";

// std::endl flushes, so a line is out at once even if the program ends abruptly afterwards.
void record(const std::string& line) { std::cerr << "test-engine: " << line << std::endl; }

bool switchIs(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set && std::strcmp(set, value) == 0;
}

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted, and empty or failed input gives an empty string.
std::wstring widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// While the view is parked, its root is the hidden parking window, so this is false; it turns true
// once the view sits in a window that is shown.
bool rootVisible(HWND view) {
  HWND root = GetAncestor(view, GA_ROOT);
  return root && root != view && IsWindowVisible(root);
}

// Draws a frame into the controller's bitmap: not on screen until the window paints it.
void renderFrame(VelloraViewControllerState* c) {
  RECT client{};
  GetClientRect(c->view.window, &client);
  // An empty client area keeps the previous size, so the bitmap never shrinks to nothing: a view
  // made 800x600 still draws 800x600 while its client area is 0x0.
  c->width = client.right > 0 ? client.right : c->width;
  c->height = client.bottom > 0 ? client.bottom : c->height;
  HDC screen = GetDC(c->view.window);
  HDC memory = CreateCompatibleDC(screen);
  if (c->frame) DeleteObject(c->frame);
  // Made from the window's DC, not the memory one: a new memory DC holds a monochrome bitmap, and
  // a bitmap compatible with it would be monochrome too.
  c->frame = CreateCompatibleBitmap(screen, c->width, c->height);
  HGDIOBJ old = SelectObject(memory, c->frame);
  RECT all{0, 0, c->width, c->height};
  HBRUSH brush = CreateSolidBrush(RGB(0x3F, 0x51, 0xB5));
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  // The bitmap has to leave the DC here, since WM_PAINT selects it into another one and the next
  // frame deletes it.
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(c->view.window, screen);
  ++c->framesDrawn;
  record("frame " + std::to_string(c->framesDrawn) + " drawn " + std::to_string(c->width) + "x" +
         std::to_string(c->height) + (rootVisible(c->view.window) ? " (window visible)" : " (window hidden)"));
  InvalidateRect(c->view.window, nullptr, FALSE);
  // Posted, so the callback runs from the message loop and not inside the drawing.
  if (c->engine && c->engine->nextFrame) PostMessageW(c->view.window, kFrameShownMessage, 0, 0);
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* c = reinterpret_cast<VelloraViewControllerState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowW passes the controller as its last argument, and it arrives here. Messages
      // that come before this find no controller, which is why the cases below test c.
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      break;
    case kRenderMessage:
      if (c) renderFrame(c);
      return 0;
    case kFrameShownMessage:
      if (c && c->engine && c->engine->nextFrame) {
        auto callback = c->engine->nextFrame;
        void* data = c->engine->nextFrameData;
        // Cleared before the call so that the callback may set a new one without losing it, and so
        // that a second message already posted finds nothing to call.
        c->engine->nextFrame = nullptr;
        callback(data);
      }
      return 0;
    case WM_SIZE:
      // Sizes set before the first requested frame draw nothing; the first frame comes from
      // VelloraViewControllerForceRedraw.
      if (c && c->framesDrawn > 0) PostMessageW(window, kRenderMessage, 0, 0);
      break;
    case WM_SETFOCUS:
      record("view focused");
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // Without a frame nothing is copied, but BeginPaint and EndPaint still run: they mark the
      // area as painted, and without them Windows would keep sending WM_PAINT.
      if (c && c->frame) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, c->frame);
        BitBlt(dc, 0, 0, c->width, c->height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        if (!c->painted) {
          c->painted = true;
          record(std::string("first paint") + (rootVisible(window) ? " (window visible)" : " (window hidden)"));
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The view is made before the host has its window; it waits as a child of a hidden window of our own.
void registerClass(const wchar_t* name, WNDPROC procedure, HCURSOR cursor = nullptr) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = cursor;
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

// Made once and shared by all views. It also registers the view class; as it is called for an
// argument of the view's CreateWindowW, the class exists by the time that window is made.
HWND parkingWindow() {
  static HWND parking = nullptr;
  if (parking) return parking;
  registerClass(kParkingClass, DefWindowProcW);
  registerClass(kViewClass, viewProc, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  parking = CreateWindowW(kParkingClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  return parking;
}

// Channel calls are delivered from the message loop, one posted message each, never inside the call that
// sent them: a call the app sends at its start reaches a plug-in registered after it.
void deliverCall(VelloraMessengerState* messenger) {
  if (messenger->pending.empty()) return;
  // Taken out of the queue before the handler runs, so a handler that sends calls of its own only
  // adds to the end, and the texts it was given stay valid until it returns.
  VelloraMessengerState::Call call = std::move(messenger->pending.front());
  messenger->pending.pop_front();
  record("call " + call.channel + " " + call.method + " " + call.arguments);
  // Belongs to whoever answers: answer() deletes it. A handler may keep it and answer later, but
  // must answer only once.
  auto* reply = new VelloraReplyState{call.channel, call.method, call.callback, call.data};
  const auto handler = messenger->handlers.find(call.channel);
  // The handler is looked up at delivery, not when the call was sent, so one set in between still
  // gets the call.
  if (handler == messenger->handlers.end()) {
    VelloraReplyNotImplemented(reply);
    return;
  }
  handler->second.handler(call.method.c_str(), call.arguments.c_str(), reply, handler->second.data);
}

LRESULT CALLBACK callsProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kCallMessage) {
    deliverCall(reinterpret_cast<VelloraMessengerState*>(lparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A message-only window apart from the view, so calls can be queued before any view exists. Its
// messages go to the thread that first asked for it, which therefore has to run the message loop.
HWND callsWindow() {
  static HWND calls = nullptr;
  if (calls) return calls;
  registerClass(kCallsClass, callsProc);
  calls = CreateWindowW(kCallsClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  return calls;
}

// Common end of the three reply functions. The line is written before the callback runs, so
// anything the callback records comes after it. The reply is gone afterwards and must not be used
// again.
void answer(VelloraReplyRef reply, VelloraReplyKind kind, const std::string& said, const char* result,
            const char* message, const char* details) {
  if (!reply) return;
  record("reply " + reply->channel + " " + reply->method + " " + said);
  if (reply->callback) reply->callback(kind, result, message, details, reply->data);
  delete reply;
}

bool setRoot(void* context, const char* url) {
  record(std::string("root ") + (url ? url : "") + (context ? "" : " without engine"));
  return true;
}

}  // namespace

extern "C" {

// Copies all the texts out of `properties`, which the caller may free afterwards. Null texts
// become empty ones, and a null argument still counts as an argument.
VelloraEngineRef VelloraEngineCreate(const VelloraEngineProperties* properties) {
  if (!properties || switchIs("VELLORA_TEST_ENGINE_FAIL", "engine")) {
    record("engine refused");
    return nullptr;
  }
  auto* engine = new VelloraEngineState;
  engine->assetsPath = properties->assets_path ? properties->assets_path : "";
  engine->icuDataPath = properties->icu_data_path ? properties->icu_data_path : "";
  engine->appLibraryPath = properties->app_library_path ? properties->app_library_path : "";
  for (int i = 0; i < properties->entrypoint_argc; ++i)
    engine->arguments.emplace_back(properties->entrypoint_argv[i] ? properties->entrypoint_argv[i] : "");
  engine->messenger.engine = engine;
  record("engine created with app " + engine->appLibraryPath + ", assets " + engine->assetsPath + ", icu " +
         engine->icuDataPath + ", " + std::to_string(engine->arguments.size()) + " argument(s)");
  return engine;
}

// Loads the app library and calls its entry point on the calling thread. A second call on a
// running engine returns true without entering the app again; each failure leaves its reason in
// lastError.
bool VelloraEngineRun(VelloraEngineRef engine) {
  if (!engine) return false;
  if (engine->running) return true;
  engine->app = LoadLibraryW(widen(engine->appLibraryPath).c_str());
  if (!engine->app) {
    engine->lastError = "Failed to load the app library " + engine->appLibraryPath;
    std::cerr << engine->lastError << std::endl;
    return false;
  }
  using Entry = int (*)(const VelloraAppHost*, int, const char* const*);
  auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(engine->app, VELLORA_APP_ENTRY_POINT)));
  if (!entry) {
    engine->lastError = "The app library has no entry point";
    std::cerr << engine->lastError << std::endl;
    return false;
  }
  // Static so that the app may keep the pointer after its entry point returns. There is one for
  // the whole process, so running another engine overwrites it, and its pointers reach into the
  // engine and end with it.
  static VelloraAppHost host{};
  host.context = engine;
  host.messenger = &engine->messenger;
  host.assets_path = engine->assetsPath.c_str();
  host.set_root = &setRoot;
  std::vector<const char*> argv;
  for (const auto& a : engine->arguments) argv.push_back(a.c_str());
  // Closes the array as for main(); the count passed to the app leaves it out.
  argv.push_back(nullptr);
  // Set before the entry point is called, so a registrar asked for from inside it is granted;
  // taken back if the entry point fails.
  engine->running = true;
  record("running");
  if (entry(&host, static_cast<int>(engine->arguments.size()), argv.data()) != 0) {
    engine->running = false;
    engine->lastError = "The app's entry point failed";
    return false;
  }
  return true;
}

bool VelloraEngineIsRunning(VelloraEngineRef engine) { return engine && engine->running; }

void VelloraEngineDestroy(VelloraEngineRef engine) {
  if (!engine) return;
  record("engine destroyed");
  // calls still posted find no messenger
  MSG message;
  // Each posted message carries the address of a messenger inside an engine, so it must not
  // outlive that engine. Calls still pending are dropped with it, and their callbacks are not run.
  while (PeekMessageW(&message, callsWindow(), kCallMessage, kCallMessage, PM_REMOVE)) {
  }
  delete engine;
}

VelloraMessengerRef VelloraEngineGetMessenger(VelloraEngineRef engine) { return engine ? &engine->messenger : nullptr; }

VelloraRegistrarRef VelloraEngineGetPluginRegistrar(VelloraEngineRef engine, const char* name) {
  if (!engine) return nullptr;
  if (!engine->running) {
    std::cerr << kRegistrarBeforeRun << std::endl;
    return nullptr;
  }
  engine->registrars.push_back(VelloraRegistrarState{name ? name : "", engine});
  record(std::string("registrar ") + (name ? name : ""));
  return &engine->registrars.back();
}

// Holds one callback at a time and does not draw. It is called after the next frame drawn from now
// on, so one set after the last frame waits for another redraw.
void VelloraEngineSetNextFrameCallback(VelloraEngineRef engine, void (*callback)(void*), void* userData) {
  if (!engine) return;
  engine->nextFrame = callback;
  engine->nextFrameData = userData;
  record("next-frame callback set");
}

void VelloraEngineReloadSystemFonts(VelloraEngineRef) { record("fonts reloaded"); }

// The pointer is into the engine's own string: it ends with the engine or when another error is
// stored.
const char* VelloraEngineLastError(VelloraEngineRef engine) { return engine ? engine->lastError.c_str() : ""; }

// Takes over the engine: on each failure past the null check the engine is destroyed here, so the
// caller must not destroy it again. The app runs before the window is made, so its first lines
// come before the "view" line.
VelloraViewControllerRef VelloraViewControllerCreate(int width, int height, VelloraEngineRef engine) {
  if (!engine) return nullptr;
  if (switchIs("VELLORA_TEST_ENGINE_FAIL", "view")) {
    record("view refused");
    VelloraEngineDestroy(engine);
    return nullptr;
  }
  if (!switchIs("VELLORA_TEST_ENGINE_DEFER_RUN", "1") && !VelloraEngineRun(engine)) {
    VelloraEngineDestroy(engine);
    return nullptr;
  }
  auto* controller = new VelloraViewControllerState;
  controller->engine = engine;
  controller->width = width;
  controller->height = height;
  engine->controller = controller;
  controller->view.window = CreateWindowW(kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                          parkingWindow(), nullptr, GetModuleHandleW(nullptr), controller);
  if (!controller->view.window) {
    delete controller;
    VelloraEngineDestroy(engine);
    return nullptr;
  }
  record("view " + std::to_string(width) + "x" + std::to_string(height));
  return controller;
}

void VelloraViewControllerDestroy(VelloraViewControllerRef controller) {
  if (!controller) return;
  record("view controller destroyed");
  // The window goes first, because viewProc still reads the controller for messages sent during
  // DestroyWindow. The controller itself is deleted last.
  if (controller->view.window) DestroyWindow(controller->view.window);
  if (controller->frame) DeleteObject(controller->frame);
  VelloraEngineDestroy(controller->engine);
  delete controller;
}

VelloraEngineRef VelloraViewControllerGetEngine(VelloraViewControllerRef c) { return c ? c->engine : nullptr; }

VelloraViewRef VelloraViewControllerGetView(VelloraViewControllerRef c) { return c ? &c->view : nullptr; }

// Returns before anything is drawn. Posted messages are not merged as WM_PAINT is, so two requests
// draw two frames.
void VelloraViewControllerForceRedraw(VelloraViewControllerRef c) {
  if (c && c->view.window) PostMessageW(c->view.window, kRenderMessage, 0, 0);
}

// False tells the host that the message was not handled, so it goes on with its own handling.
bool VelloraViewControllerHandleTopLevelWindowMessage(VelloraViewControllerRef c, VelloraNativeWindow, uint32_t message,
                                                      uintptr_t, intptr_t, intptr_t*) {
  if (c && message == WM_CLOSE) record("offered WM_CLOSE");
  return false;
}

VelloraNativeWindow VelloraViewGetWindow(VelloraViewRef view) {
  return view ? reinterpret_cast<VelloraNativeWindow>(view->window) : 0;
}

unsigned VelloraGetDpiForMonitor(VelloraNativeMonitor monitor) {
  return vellora_win32::monitorDpi(reinterpret_cast<HMONITOR>(monitor));
}

void VelloraResyncOutputStreams(void) { std::ios::sync_with_stdio(); }

// Records the channel and the module (program or library) whose code claimed it.
void VelloraMessengerSetMethodHandler(VelloraMessengerRef messenger, const char* channel, VelloraMethodHandler handler,
                                      void* data) {
  if (messenger && channel) {
    // A null handler removes the channel's entry; later calls to it are answered "not
    // implemented".
    if (handler) messenger->handlers[channel] = {handler, data};
    else messenger->handlers.erase(channel);
  }
  HMODULE caller = nullptr;
  std::string module = "?";
  // The return address lies in the code that called this function, which identifies its module.
  // The module's reference count is left unchanged, so there is nothing to free.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(__builtin_return_address(0)), &caller)) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(caller, path, MAX_PATH);
    module = path;
    // Keeps the file name only: C:\app\data\app.so gives app.so. Without a separator npos + 1
    // wraps to 0 and the whole text stays.
    module = module.substr(module.find_last_of("\\/") + 1);
  }
  record(std::string("channel ") + (channel ? channel : "") + " from " + module);
}

void VelloraMessengerInvokeMethod(VelloraMessengerRef messenger, const char* channel, const char* method,
                                  const char* arguments, VelloraReplyCallback callback, void* data) {
  if (!messenger || !channel || !method) return;
  // Queued before the message is posted, so the message finds its entry. Missing arguments are
  // passed on as the JSON text null.
  messenger->pending.push_back({channel, method, arguments ? arguments : "null", callback, data});
  PostMessageW(callsWindow(), kCallMessage, 0, reinterpret_cast<LPARAM>(messenger));
}

void VelloraReplySuccess(VelloraReplyRef reply, const char* result) {
  answer(reply, VELLORA_REPLY_SUCCESS, std::string("success ") + (result ? result : "null"), result, nullptr, nullptr);
}
// The error code travels in the callback's result argument; message and details have their own.
void VelloraReplyError(VelloraReplyRef reply, const char* code, const char* message, const char* details) {
  answer(reply, VELLORA_REPLY_ERROR, std::string("error ") + (code ? code : "") + ": " + (message ? message : ""), code,
         message, details);
}
void VelloraReplyNotImplemented(VelloraReplyRef reply) {
  answer(reply, VELLORA_REPLY_NOT_IMPLEMENTED, "not implemented", nullptr, nullptr, nullptr);
}

VelloraMessengerRef VelloraRegistrarGetMessenger(VelloraRegistrarRef registrar) {
  return registrar ? &registrar->engine->messenger : nullptr;
}

const char* VelloraRegistrarGetPluginName(VelloraRegistrarRef registrar) {
  return registrar ? registrar->pluginName.c_str() : "";
}

void* VelloraRegistrarGetQmlEngine(VelloraRegistrarRef) { return nullptr; }

}  // extern "C"
