// Desktop notifications for the app ("vellora/notifications") on Windows: a balloon from the program's icon
// in the notification area (a toast on Windows 10 and later), through Shell_NotifyIconW.
//
//   initialize {channelKey, …}          the app's channel settings; answered null
//   show {tag, title, body, action}     a balloon with the title and the body; answers {"id": n}, or the
//                                       error "unavailable" when the notification area takes no icon
//
// Clicking the balloon tells the app on its own channel "vellora/notification-events": activated {tag}, with
// the tag of the last balloon shown (the notification area shows one balloon of an icon at a time; a new one
// replaces it). A balloon has no buttons, so `action` is not shown. The icon is added with the first balloon
// and stays until the plug-in goes (the program ends); its callbacks come to a message-only window of ours.
#include "NotificationText.h"
#include "vellora/engine.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#if defined(VELLORA_PLUGIN_BUILT_IN)
#  define VELLORA_PLUGIN_EXPORT
#else
#  define VELLORA_PLUGIN_EXPORT __declspec(dllexport)
#endif

namespace {

namespace text = vellora_notifications;

constexpr UINT kIconMessage = WM_APP + 1;
constexpr UINT kIconId = 1;
constexpr int kProgramIcon = 101;  // the application icon in the program's resources
constexpr wchar_t kWindowClass[] = L"VELLORA_NOTIFICATIONS";
constexpr char kEventsChannel[] = "vellora/notification-events";

HMODULE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

// The program's icon at a size (none when the program has no icon 101).
HICON programIcon(int size) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, size, size, 0));
}

// With VELLORA_HOST_DIAGNOSTICS set (as for the host), what the notification area did, on standard error.
void diagnostic(const std::string& line) {
  static const bool wanted = GetEnvironmentVariableW(L"VELLORA_HOST_DIAGNOSTICS", nullptr, 0) > 0;
  if (!wanted) return;
  std::fprintf(stderr, "notifications: %s\n", line.c_str());
  std::fflush(stderr);
}

// Copies the text into a fixed buffer of the notification data, cut to fit.
template <std::size_t N>
void copyInto(wchar_t (&buffer)[N], const std::string& utf8) {
  const std::u16string fitted = text::fitted(text::utf16(utf8), N);
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  std::memcpy(buffer, fitted.data(), fitted.size() * sizeof(wchar_t));
  buffer[fitted.size()] = L'\0';
}

class Notifications {
 public:
  explicit Notifications(VelloraMessengerRef messenger) : messenger_(messenger) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Notifications::windowProc;
    windowClass.hInstance = thisModule();
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, thisModule(), this);
    smallIcon_ = programIcon(GetSystemMetrics(SM_CXSMICON));
    largeIcon_ = programIcon(GetSystemMetrics(SM_CXICON));
  }

  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  ~Notifications() {
    removeIcon();
    if (window_) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
    UnregisterClassW(kWindowClass, thisModule());
    if (smallIcon_) DestroyIcon(smallIcon_);
    if (largeIcon_) DestroyIcon(largeIcon_);
  }

  void handle(const char* method, const char* arguments, VelloraReplyRef reply) {
    const auto args = text::stringMembers(arguments ? arguments : "{}");
    if (std::strcmp(method, "initialize") == 0) {
      VelloraReplySuccess(reply, "null");
    } else if (std::strcmp(method, "show") == 0) {
      if (!args) {
        VelloraReplyError(reply, "bad-arguments", "show needs an object {tag, title, body, action}", nullptr);
        return;
      }
      show(*args, reply);
    } else {
      VelloraReplyNotImplemented(reply);
    }
  }

 private:
  NOTIFYICONDATAW iconData(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = flags;
    return data;
  }

  bool addIcon() {
    NOTIFYICONDATAW data = iconData(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.uCallbackMessage = kIconMessage;
    data.hIcon = smallIcon_ ? smallIcon_ : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    copyInto(data.szTip, "فيلورا");
    if (!Shell_NotifyIconW(NIM_ADD, &data)) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    const bool version4 = Shell_NotifyIconW(NIM_SETVERSION, &data);
    diagnostic(version4 ? "icon added (version 4 taken)" : "icon added (version 4 refused)");
    iconAdded_ = true;
    return true;
  }

  void removeIcon() {
    if (!iconAdded_) return;
    NOTIFYICONDATAW data = iconData(0);
    const bool removed = Shell_NotifyIconW(NIM_DELETE, &data);
    diagnostic(removed ? "icon removed" : "icon not removed");
    iconAdded_ = false;
  }

  void show(const std::map<std::string, std::string>& args, VelloraReplyRef reply) {
    const auto member = [&args](const char* name) {
      const auto it = args.find(name);
      return it == args.end() ? std::string() : it->second;
    };
    NOTIFYICONDATAW data = iconData(NIF_INFO);
    copyInto(data.szInfoTitle, member("title"));
    copyInto(data.szInfo, member("body"));
    data.dwInfoFlags = largeIcon_ ? (NIIF_USER | NIIF_LARGE_ICON) : NIIF_INFO;
    data.hBalloonIcon = largeIcon_;
    // The icon comes with the first balloon; it is added again when the notification area lost it (Explorer
    // started anew).
    bool shown = iconAdded_ && Shell_NotifyIconW(NIM_MODIFY, &data);
    if (!shown) {
      iconAdded_ = false;
      shown = addIcon() && Shell_NotifyIconW(NIM_MODIFY, &data);
    }
    if (!shown) {
      const std::string message = "the notification area took no icon (error " + std::to_string(GetLastError()) + ")";
      VelloraReplyError(reply, "unavailable", message.c_str(), nullptr);
      return;
    }
    shownTag_ = member("tag");
    const std::string answer = "{\"id\":" + std::to_string(++shown_) + "}";
    VelloraReplySuccess(reply, answer.c_str());
  }

  void iconEvent(UINT event) {
    // With version 4 the event is in the low word, the icon's id in the high word.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", event);
    diagnostic(std::string("icon event ") + hex);
    if (event != NIN_BALLOONUSERCLICK || shownTag_.empty()) return;
    const std::string args = "{\"tag\":" + text::jsonString(shownTag_) + "}";
    VelloraMessengerInvokeMethod(messenger_, kEventsChannel, "activated", args.c_str(), nullptr, nullptr);
  }

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Notifications*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kIconMessage) {
      if (self && static_cast<UINT>(HIWORD(lparam)) == kIconId) self->iconEvent(LOWORD(lparam));
      return 0;
    }
    if (message == WM_DESTROY && self) {
      // The window goes before the plug-in (the system ends the thread's windows): the icon goes with it.
      self->removeIcon();
      self->window_ = nullptr;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  VelloraMessengerRef messenger_;
  HWND window_ = nullptr;
  HICON smallIcon_ = nullptr;
  HICON largeIcon_ = nullptr;
  bool iconAdded_ = false;
  unsigned shown_ = 0;
  std::string shownTag_;
};

// One per process; it goes, with its icon and window, when the library is unloaded.
struct Instance {
  Notifications* notifications = nullptr;
  ~Instance() { delete notifications; }
} g_instance;

void handle(const char* method, const char* arguments, VelloraReplyRef reply, void*) {
  g_instance.notifications->handle(method, arguments, reply);
}

}  // namespace

extern "C" VELLORA_PLUGIN_EXPORT void NotificationsPluginRegisterWithRegistrar(VelloraRegistrarRef registrar) {
  VelloraMessengerRef messenger = VelloraRegistrarGetMessenger(registrar);
  delete g_instance.notifications;
  g_instance.notifications = new Notifications(messenger);
  VelloraMessengerSetMethodHandler(messenger, "vellora/notifications", &handle, nullptr);
}
