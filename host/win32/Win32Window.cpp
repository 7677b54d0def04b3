/*
 * Carries out the window services with Win32 calls and runs the window procedure and message loop
 * behind them. Create hands this object to createTopLevel and then runs OnCreate. createWindow
 * passes the object through CreateWindowW, and WndProc stores the pointer on WM_NCCREATE so that
 * later messages reach MessageHandler. On WM_DESTROY the pointer is dropped, and the base handling
 * goes through OnDestroy and destroyWindow to postQuit, which ends runMessageLoop only if
 * quitOnClose_ is set. The live-window count and the class flag are static, shared by the windows
 * of the process.
 */
#include "Win32Window.h"

#include "resources/resource.h"

#include <dwmapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace host::win32 {

namespace {

constexpr const wchar_t kWindowClassName[] = L"VELLORA_HOST_WINDOW";

// The window manager's "draw this frame dark" attribute (Windows 10 20H1 and later).
constexpr DWORD kDarkModeAttribute = 20;

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

HWND toHwnd(NativeHandle handle) { return reinterpret_cast<HWND>(handle); }

std::string hex(unsigned long value) {
  // Room for "0x", the eight digits of a 32-bit value and the terminator, 11 characters in all;
  // zero gives 0x00000000.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", value);
  return text;
}

// Lets the system scale the title bar and borders of a window on older per-monitor DPI systems; looked up by
// name so the program still runs where user32 lacks it.
void enableNonClientDpiScaling(HWND window) {
  // GetModuleHandleW adds no reference, so there is nothing to free. WndProc calls this during
  // WM_NCCREATE because the scaling has to be requested while the non-client area is being
  // created.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  using Enable = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<Enable>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
}

// Gives the type and raw bytes uninterpreted, leaving their meaning to titleBarThemeFor; nullopt
// when the key or value can't be read.
std::optional<SettingValue> readLightThemeSetting() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalizeKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::optional<SettingValue> value;
  // This query asks for the size alone, and a value over 64 bytes is ignored; a DWORD takes 4. The
  // second query fills the buffer and rewrites size with the bytes actually stored, hence the
  // resize.
  if (RegQueryValueExW(key, kLightThemeValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size <= 64) {
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key, kLightThemeValue, nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS) {
      bytes.resize(size);
      value = SettingValue{type, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    }
  }
  RegCloseKey(key);
  return value;
}

}  // namespace

int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // Passing the length explicitly keeps the terminator out of the count: the two UTF-8 bytes of é
  // give a length of 1. Empty text has returned already, since the call treats a zero length as an
  // error.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

bool diagnosticsEnabled() {
  // Looked up on the first call and kept, so changing the variable later in the run has no effect.
  static const bool enabled = std::getenv("VELLORA_HOST_DIAGNOSTICS") != nullptr;
  return enabled;
}

void diagnostic(const std::string& line) {
  if (diagnosticsEnabled()) std::cerr << "host: " << line << std::endl;
}

Win32Window::Win32Window() = default;

Win32Window::~Win32Window() {
  if (window_) DestroyWindow(window_);  // runs the base handling: the derived part is already gone
}

bool Win32Window::Create(const std::string& title, Point origin, Size size) {
  if (!createTopLevel(*this, title, origin, size, owner_)) return false;
  return OnCreate();
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

const wchar_t* Win32Window::RegisterWindowClass() {
  if (!classRegistered_) {
    WNDCLASSW windowClass{};
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClassName;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.lpfnWndProc = &Win32Window::WndProc;
    // On failure the flag stays false, so the next createWindow tries to register again.
    if (!RegisterClassW(&windowClass)) return nullptr;
    classRegistered_ = true;
  }
  return kWindowClassName;
}

void Win32Window::UnregisterWindowClass() {
  if (!classRegistered_) return;
  UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
  classRegistered_ = false;
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    // CreateWindowW has not returned yet; setting the handle here makes GetHandle valid for
    // messages sent during the rest of the creation.
    self->window_ = window;
    enableNonClientDpiScaling(window);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Reached before WM_NCCREATE, for instance by WM_GETMINMAXINFO, and after WM_DESTROY has cleared
  // the pointer, for instance by WM_NCDESTROY.
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_DESTROY) {
    // Set before dispatching, so that a destroyWindow call from the handler does not destroy the
    // same window a second time. The local self still delivers this last message.
    self->destroying_ = true;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  }
  return self->MessageHandler(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    // A window without the host's rules (or the base part during destruction): forget it and bow out.
    OnDestroy();
    destroyWindow(reinterpret_cast<NativeHandle>(window));
    postQuit(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// ---- WindowSystem ----

Message Win32Window::classify(std::uint32_t message) { return messageFromWin32(message); }

unsigned Win32Window::dpiNearestTo(Point point) {
  // A point outside the screens still yields a monitor, the closest one, so the DPI query gets a
  // real handle.
  HMONITOR monitor = MonitorFromPoint(POINT{point.x, point.y}, MONITOR_DEFAULTTONEAREST);
  return VelloraGetDpiForMonitor(reinterpret_cast<VelloraNativeMonitor>(monitor));
}

NativeHandle Win32Window::createWindow(const std::string& title, Rect physical, HostWindow*) {
  const wchar_t* windowClass = RegisterWindowClass();
  if (!windowClass) return 0;
  // The last argument must be a Win32Window pointer, because WndProc casts it back from void* to
  // exactly that type. Without WS_VISIBLE the window starts hidden until show is called.
  HWND window = CreateWindowW(windowClass, widen(title).c_str(), WS_OVERLAPPEDWINDOW, physical.origin.x,
                              physical.origin.y, physical.size.width, physical.size.height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
  if (!window) {
    if (liveWindows_ == 0) UnregisterWindowClass();
    return 0;
  }
  ++liveWindows_;
  counted_ = true;
  if (diagnosticsEnabled()) {
    RECT frame{};
    GetWindowRect(window, &frame);
    diagnostic("window created at " + std::to_string(frame.left) + "," + std::to_string(frame.top) + " " +
               std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top) +
               (IsWindowVisible(window) ? " visible" : " hidden"));
  }
  return reinterpret_cast<NativeHandle>(window);
}

Size Win32Window::clientSize(NativeHandle window) {
  RECT client{};
  // A null handle or a failed query gives an empty size instead of an error.
  if (!window || !GetClientRect(toHwnd(window), &client)) return {};
  return {client.right - client.left, client.bottom - client.top};
}

void Win32Window::embed(NativeHandle window, NativeHandle child, Size size) {
  child_ = toHwnd(child);
  SetParent(child_, toHwnd(window));
  // Moved after SetParent, because the position is then relative to the new parent's client area.
  MoveWindow(child_, 0, 0, size.width, size.height, TRUE);
}

void Win32Window::resizeChild(NativeHandle child, Size size) {
  MoveWindow(toHwnd(child), 0, 0, size.width, size.height, TRUE);
}

void Win32Window::focus(NativeHandle child) { SetFocus(toHwnd(child)); }

void Win32Window::show(NativeHandle window) {
  ShowWindow(toHwnd(window), SW_SHOWNORMAL);
  diagnostic(std::string("window shown") + (IsWindowVisible(toHwnd(window)) ? "" : " (still hidden)"));
}

void Win32Window::destroyWindow(NativeHandle handle) {
  HWND window = toHwnd(handle);
  // Cleared first because DestroyWindow sends WM_DESTROY before it returns, and the base handling
  // then enters this method again. That inner call skips DestroyWindow, and whichever call finds
  // counted_ set lowers the count, so one window is subtracted once.
  window_ = nullptr;
  child_ = nullptr;
  // During WM_DESTROY the window is already on its way out; otherwise destroy it now.
  if (window && !destroying_ && IsWindow(window)) DestroyWindow(window);
  if (counted_) {
    counted_ = false;
    if (--liveWindows_ == 0) UnregisterWindowClass();
  }
}

void Win32Window::moveToSuggested(NativeHandle window, std::intptr_t suggested) {
  const RECT* r = reinterpret_cast<const RECT*>(suggested);
  // Turns edges into a size: left 100 and right 900 give a width of 800. SWP_NOZORDER makes the
  // null insert-after handle irrelevant.
  SetWindowPos(toHwnd(window), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::applyTitleBarTheme(NativeHandle window) {
  const TitleBarTheme theme = titleBarThemeFor(readLightThemeSetting());
  if (theme == TitleBarTheme::Untouched) {
    diagnostic("title bar untouched");
    return;
  }
  // A four-byte BOOL rather than a C++ bool, since the attribute is read through a pointer with
  // its size. A failing result is only reported in the diagnostics.
  const BOOL dark = theme == TitleBarTheme::Dark ? TRUE : FALSE;
  const HRESULT outcome = DwmSetWindowAttribute(toHwnd(window), kDarkModeAttribute, &dark, sizeof dark);
  diagnostic(std::string("title bar ") + toString(theme) + ": dark-mode attribute " + (dark ? "1" : "0") + " -> " +
             hex(static_cast<unsigned long>(outcome)));
}

void Win32Window::postQuit(int code) {
  if (quitOnClose_) PostQuitMessage(code);
}

int Win32Window::runMessageLoop() {
  MSG message;
  // Zero means the quit message and -1 an error; comparing with > 0 stops on both. The quit code
  // is not passed on.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace host::win32
