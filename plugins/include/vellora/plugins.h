// Registration functions of the native plug-ins, in the order the host registers them.
#pragma once

#include "vellora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

// Each row gives a registration function, the plug-in's name and its channel to the macro passed
// as X, so code generated from the list shares one source and order. A new plug-in needs one row
// here, with a backslash on each row but the last. The function and channel must match the
// plug-in's own code, as the open_file row does with OpenFilePluginRegisterWithRegistrar.
#define VELLORA_PLUGIN_LIST(X)                                                              \
  X(NotificationsPluginRegisterWithRegistrar, "NotificationsPlugin", "vellora/notifications") \
  X(CloudCorePluginRegisterWithRegistrar, "CloudCorePlugin", "vellora/cloud_core")            \
  X(WebViewPluginRegisterWithRegistrar, "WebViewPlugin", "vellora/webview")                   \
  X(SecureStoragePluginRegisterWithRegistrar, "SecureStoragePlugin", "vellora/secure_storage") \
  X(MediaKitLibsPluginRegisterWithRegistrar, "MediaKitLibsPlugin", "vellora/media_kit_libs")  \
  X(MediaKitVideoPluginRegisterWithRegistrar, "MediaKitVideoPlugin", "vellora/media_kit_video") \
  X(OpenFilePluginRegisterWithRegistrar, "OpenFilePlugin", "vellora/open_file")               \
  X(PermissionsPluginRegisterWithRegistrar, "PermissionsPlugin", "vellora/permissions")       \
  X(ScreenBrightnessPluginRegisterWithRegistrar, "ScreenBrightnessPlugin", "vellora/screen_brightness") \
  X(ScreenInfoPluginRegisterWithRegistrar, "ScreenInfoPlugin", "vellora/screen_info")         \
  X(SharePluginRegisterWithRegistrar, "SharePlugin", "vellora/share")                         \
  X(UrlLauncherPluginRegisterWithRegistrar, "UrlLauncherPlugin", "vellora/url_launcher")      \
  X(VideoPlayerPluginRegisterWithRegistrar, "VideoPlayerPlugin", "vellora/video_player")      \
  X(WindowManagerPluginRegisterWithRegistrar, "WindowManagerPlugin", "vellora/window_manager")

// Uses fn and drops the other two; its own semicolon ends each declaration, so rows need no
// separator.
#define VELLORA_DECLARE_PLUGIN(fn, name, channel) void fn(VelloraRegistrarRef registrar);
// Expanded inside extern "C", so the names link unmangled.
VELLORA_PLUGIN_LIST(VELLORA_DECLARE_PLUGIN)
#undef VELLORA_DECLARE_PLUGIN

#ifdef __cplusplus
}
#endif
