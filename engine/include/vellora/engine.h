/*
 * Vellora UI engine: the small C interface the host program and the native plug-ins use.
 *
 * The engine runs the app library (a shared library with the entry point `VelloraAppMain`) on Qt Quick,
 * owns the view the app draws into, and owns the named message channels through which the app talks to
 * the native plug-ins. Everything here is called on the one UI thread.
 */
#ifndef VELLORA_ENGINE_H
#define VELLORA_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(VELLORA_ENGINE_BUILD)
#    define VELLORA_EXPORT __declspec(dllexport)
#  else
#    define VELLORA_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELLORA_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VelloraEngineState* VelloraEngineRef;
typedef struct VelloraViewControllerState* VelloraViewControllerRef;
typedef struct VelloraViewState* VelloraViewRef;
typedef struct VelloraMessengerState* VelloraMessengerRef;
typedef struct VelloraRegistrarState* VelloraRegistrarRef;
typedef struct VelloraReplyState* VelloraReplyRef;
/* A native window handle: a Win32 HWND on Windows, a QWindow* on Linux. */
typedef uintptr_t VelloraNativeWindow;
/* A monitor handle: an HMONITOR on Windows, a QScreen* on Linux (0 = the primary monitor). */
typedef uintptr_t VelloraNativeMonitor;

/* What the host passes to create the engine (all texts UTF-8). */
typedef struct {
  const char* assets_path;
  const char* icu_data_path;
  const char* app_library_path;
  int entrypoint_argc;
  const char* const* entrypoint_argv;
} VelloraEngineProperties;

/* ---- engine ---- */
VELLORA_EXPORT VelloraEngineRef VelloraEngineCreate(const VelloraEngineProperties* properties);
/* Loads the app library and runs its entry point. False (and a message on standard error) on failure. */
VELLORA_EXPORT bool VelloraEngineRun(VelloraEngineRef engine);
VELLORA_EXPORT bool VelloraEngineIsRunning(VelloraEngineRef engine);
VELLORA_EXPORT void VelloraEngineDestroy(VelloraEngineRef engine);
VELLORA_EXPORT VelloraMessengerRef VelloraEngineGetMessenger(VelloraEngineRef engine);
/* A registrar for the named plug-in; NULL (with a message on standard error) before the engine runs. */
VELLORA_EXPORT VelloraRegistrarRef VelloraEngineGetPluginRegistrar(VelloraEngineRef engine, const char* plugin_name);
/* The callback runs once, on the UI thread, after the next frame has been drawn. */
VELLORA_EXPORT void VelloraEngineSetNextFrameCallback(VelloraEngineRef engine, void (*callback)(void* user_data),
                                                      void* user_data);
VELLORA_EXPORT void VelloraEngineReloadSystemFonts(VelloraEngineRef engine);
/* The last failure of this engine as text ("" when none); valid until the next call on the engine. */
VELLORA_EXPORT const char* VelloraEngineLastError(VelloraEngineRef engine);

/* ---- view controller ---- */
/* Creates the view (width and height in physical pixels) and runs the engine if it is not running yet.
 * Takes ownership of the engine. NULL when the engine cannot run. */
VELLORA_EXPORT VelloraViewControllerRef VelloraViewControllerCreate(int width, int height, VelloraEngineRef engine);
VELLORA_EXPORT void VelloraViewControllerDestroy(VelloraViewControllerRef controller);
VELLORA_EXPORT VelloraEngineRef VelloraViewControllerGetEngine(VelloraViewControllerRef controller);
VELLORA_EXPORT VelloraViewRef VelloraViewControllerGetView(VelloraViewControllerRef controller);
VELLORA_EXPORT void VelloraViewControllerForceRedraw(VelloraViewControllerRef controller);
/* Offers a top-level window message to the engine first. True when the engine consumed it (then *result
 * holds the answer). Messages are the VELLORA_WM_* values below on Linux, window messages on Windows. */
VELLORA_EXPORT bool VelloraViewControllerHandleTopLevelWindowMessage(VelloraViewControllerRef controller,
                                                                     VelloraNativeWindow window, uint32_t message,
                                                                     uintptr_t wparam, intptr_t lparam,
                                                                     intptr_t* result);
VELLORA_EXPORT VelloraNativeWindow VelloraViewGetWindow(VelloraViewRef view);

/* ---- platform helpers ---- */
VELLORA_EXPORT unsigned VelloraGetDpiForMonitor(VelloraNativeMonitor monitor);
VELLORA_EXPORT void VelloraResyncOutputStreams(void);

/* Window messages the Linux host offers (Windows passes its own). */
enum {
  VELLORA_WM_SIZE = 1,
  VELLORA_WM_ACTIVATE = 2,
  VELLORA_WM_FONTCHANGE = 3,
  VELLORA_WM_DPICHANGED = 4,
  VELLORA_WM_CLOSE = 5
};

/* ---- message channels ----
 * A channel carries method calls: a method name and its arguments as JSON text. The receiver answers once,
 * now or later, with a result (JSON text), an error (code, message, details as JSON text), or "not
 * implemented". A call on a channel without a handler is answered "not implemented". */
typedef enum { VELLORA_REPLY_SUCCESS = 0, VELLORA_REPLY_ERROR = 1, VELLORA_REPLY_NOT_IMPLEMENTED = 2 } VelloraReplyKind;

typedef void (*VelloraMethodHandler)(const char* method, const char* arguments_json, VelloraReplyRef reply,
                                     void* user_data);
/* result: the result JSON (success) or the error code (error); message and details only for errors. */
typedef void (*VelloraReplyCallback)(VelloraReplyKind kind, const char* result_or_code, const char* message,
                                     const char* details_json, void* user_data);

VELLORA_EXPORT void VelloraMessengerSetMethodHandler(VelloraMessengerRef messenger, const char* channel,
                                                     VelloraMethodHandler handler, void* user_data);
/* Sends a call; the callback (may be NULL) runs later on the UI thread, never inside this call. */
VELLORA_EXPORT void VelloraMessengerInvokeMethod(VelloraMessengerRef messenger, const char* channel,
                                                 const char* method, const char* arguments_json,
                                                 VelloraReplyCallback callback, void* user_data);
/* Each reply is answered exactly once; the handle is gone afterwards. */
VELLORA_EXPORT void VelloraReplySuccess(VelloraReplyRef reply, const char* result_json);
VELLORA_EXPORT void VelloraReplyError(VelloraReplyRef reply, const char* code, const char* message,
                                      const char* details_json);
VELLORA_EXPORT void VelloraReplyNotImplemented(VelloraReplyRef reply);

/* ---- plug-in registrar ---- */
VELLORA_EXPORT VelloraMessengerRef VelloraRegistrarGetMessenger(VelloraRegistrarRef registrar);
VELLORA_EXPORT const char* VelloraRegistrarGetPluginName(VelloraRegistrarRef registrar);
/* The QML engine (a QQmlEngine*), for plug-ins that provide QML types (views). */
VELLORA_EXPORT void* VelloraRegistrarGetQmlEngine(VelloraRegistrarRef registrar);

/* ---- what the engine gives the app library ----
 * The app library exports:  int VelloraAppMain(const VelloraAppHost* host, int argc, const char* const* argv);
 * It returns 0 on success. */
typedef struct {
  void* context;
  void* qml_engine;                 /* QQmlEngine* */
  VelloraMessengerRef messenger;
  const char* assets_path;
  /* Shows the QML document at the URL (e.g. "qrc:/Vellora/Main.qml") as the view's root. */
  bool (*set_root)(void* context, const char* url);
} VelloraAppHost;

#define VELLORA_APP_ENTRY_POINT "VelloraAppMain"

#ifdef __cplusplus
}
#endif

#endif
