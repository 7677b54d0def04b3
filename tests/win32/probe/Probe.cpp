// win_probe.exe: starts vellora_mobile.exe the way Windows would and looks at it from outside.
//
//   win_probe.exe [options] <program.exe> [argument ...]
//     --set-dword <HKCU key> <name> <number>   set a 32-bit registry value before starting
//     --set-text <HKCU key> <name> <text>      set a text registry value before starting
//     --delete-value <HKCU key> <name>         remove a registry value before starting
//     --lone-surrogate                         add an argument holding an unpaired surrogate (a, U+D83D, b)
//     --then-set-dword <HKCU key> <name> <n>   once shown: set the value and send the colourisation change
//     --font-change                            once shown: send the font change message
//     --click-notification                     once shown: click the program's icon in the notification area
//                                              (wine's tray window), then tell the program's notification
//                                              window that its balloon was clicked, as the shell does; then
//                                              count the icons left in the tray after the program ended
//     --no-close                               do not close the window (the program ends by itself)
//     --timeout <seconds>                      how long to wait for the window and for the exit (120)
//
// Writes "probe: ..." lines: the window's rectangle (GetWindowRect, physical pixels) once it is visible, and
// the program's exit code. Exits with the program's exit code, or 124 when it had to give up.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr wchar_t kHostClass[] = L"VELLORA_HOST_WINDOW";

constexpr wchar_t kTrayClass[] = L"__winex11_standalone_tray";  // wine's notification area without a desktop
constexpr wchar_t kNotificationsClass[] = L"VELLORA_NOTIFICATIONS";
constexpr UINT kNotificationsIconMessage = WM_APP + 1;  // the plug-in's callback message, for its icon 1

std::mutex outputLock;
std::condition_variable outputWritten;
std::string written;  // everything written, for waiting on a line of the program

void write(const std::string& text) {
  std::lock_guard<std::mutex> lock(outputLock);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  written += text;
  outputWritten.notify_all();
}

// Waits until a line holding the text was written (by the program or us); false after the time.
bool waitForOutput(const std::string& text, DWORD ms) {
  std::unique_lock<std::mutex> lock(outputLock);
  return outputWritten.wait_for(lock, std::chrono::milliseconds(ms),
                                [&text] { return written.find(text) != std::string::npos; });
}

void say(const std::string& line) { write("probe: " + line + "\n"); }

// The program's standard output and error come to the probe through one pipe and go on to the probe's own
// standard error, so one stream holds the lines of both in the order they were written.
// Whole lines only, so the probe's own lines never land inside one of the program's.
void relay(HANDLE pipe) {
  char buffer[4096];
  DWORD read = 0;
  std::string pending;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    pending.append(buffer, read);
    const std::size_t end = pending.rfind('\n');
    if (end == std::string::npos) continue;
    write(pending.substr(0, end + 1));
    pending.erase(0, end + 1);
  }
  if (!pending.empty()) write(pending + "\n");
  CloseHandle(pipe);
}

std::string narrow(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool setValue(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), type, data, size) == ERROR_SUCCESS;
}

bool setDword(const std::wstring& key, const std::wstring& name, DWORD value) {
  return setValue(key, name, REG_DWORD, &value, sizeof value);
}

// Quotes one argument by the rules CommandLineToArgvW reads back.
std::wstring quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') { ++slashes; continue; }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK findWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t name[64] = {};
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process && GetClassNameW(window, name, 64) && std::wstring(name) == kHostClass) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The icons shown in wine's notification area (each a child window of the tray window).
std::vector<HWND> trayIcons() {
  std::vector<HWND> icons;
  for (HWND tray = nullptr; (tray = FindWindowExW(nullptr, tray, kTrayClass, nullptr));)
    for (HWND icon = GetWindow(tray, GW_CHILD); icon; icon = GetWindow(icon, GW_HWNDNEXT))
      if (IsWindowVisible(icon)) icons.push_back(icon);
  return icons;
}

void clickAt(int x, int y) {
  SetCursorPos(x, y);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
}

void clickNotification(DWORD process, DWORD ms) {
  const DWORD start = GetTickCount();
  std::vector<HWND> icons;
  while ((icons = trayIcons()).empty() && GetTickCount() - start < ms) Sleep(50);
  say("tray icons " + std::to_string(icons.size()));
  if (icons.empty()) return;
  RECT icon{};
  GetWindowRect(icons.front(), &icon);
  say("clicking the tray icon");
  clickAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  if (!waitForOutput("notifications: icon event 0x400", ms)) say("the icon's click did not arrive");
  // Wine's balloon takes no clicks; the shell's message for a clicked balloon goes to the plug-in's window.
  HWND window = nullptr;
  while ((window = FindWindowExW(HWND_MESSAGE, window, kNotificationsClass, nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process) break;
  }
  if (!window) {
    say("no notification window");
    return;
  }
  say("balloon clicked");
  PostMessageW(window, kNotificationsIconMessage, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
  if (!waitForOutput("test-app: activated", ms)) say("no activation arrived");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The program's lines pass through as they are (their line ends included).
  _setmode(_fileno(stderr), _O_BINARY);
  // Read rectangles in physical pixels, as a per-monitor aware program sees them.
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (!set || !set(reinterpret_cast<HANDLE>(-4))) SetProcessDPIAware();
  }

  std::vector<std::wstring> programArgs;
  bool loneSurrogate = false, fontChange = false, close = true, clickBalloon = false;
  std::wstring thenKey, thenName;
  DWORD thenValue = 0;
  bool thenSet = false;
  DWORD timeoutMs = 120000;
  int i = 1;
  for (; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--set-dword" && i + 3 < argc) {
      if (!setDword(argv[i + 1], argv[i + 2], wcstoul(argv[i + 3], nullptr, 10))) say("could not set a value");
      i += 3;
    } else if (option == L"--set-text" && i + 3 < argc) {
      const std::wstring text = argv[i + 3];
      setValue(argv[i + 1], argv[i + 2], REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
      i += 3;
    } else if (option == L"--delete-value" && i + 2 < argc) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (option == L"--then-set-dword" && i + 3 < argc) {
      thenKey = argv[i + 1];
      thenName = argv[i + 2];
      thenValue = wcstoul(argv[i + 3], nullptr, 10);
      thenSet = true;
      i += 3;
    } else if (option == L"--lone-surrogate") {
      loneSurrogate = true;
    } else if (option == L"--font-change") {
      fontChange = true;
    } else if (option == L"--click-notification") {
      clickBalloon = true;
    } else if (option == L"--no-close") {
      close = false;
    } else if (option == L"--timeout" && i + 1 < argc) {
      timeoutMs = wcstoul(argv[++i], nullptr, 10) * 1000;
    } else {
      break;
    }
  }
  if (i >= argc) {
    say("no program given");
    return 2;
  }
  std::wstring commandLine = quote(argv[i]);
  for (int k = i + 1; k < argc; ++k) commandLine += L" " + quote(argv[k]);
  if (loneSurrogate) {
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD83D), L'b', 0};
    commandLine += L" ";
    commandLine += lone;
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    say("could not make a pipe");
    return 2;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    say("could not start " + narrow(argv[i]) + " (error " + std::to_string(GetLastError()) + ")");
    return 2;
  }
  CloseHandle(writeEnd);
  std::thread relaying(relay, readEnd);

  const DWORD start = GetTickCount();
  bool shown = false;
  while (GetTickCount() - start < timeoutMs) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
    Search search{process.dwProcessId, nullptr};
    EnumWindows(&findWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found || !IsWindowVisible(search.found)) continue;
    shown = true;
    RECT frame{}, client{};
    GetWindowRect(search.found, &frame);
    GetClientRect(search.found, &client);
    wchar_t title[128] = {};
    GetWindowTextW(search.found, title, 128);
    say("window \"" + narrow(title) + "\" visible at " + std::to_string(frame.left) + "," + std::to_string(frame.top) +
        " " + std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top) + ", client " +
        std::to_string(client.right) + "x" + std::to_string(client.bottom));
    // Let the window paint what is pending before anything else reaches it (painting comes last otherwise).
    RedrawWindow(search.found, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (fontChange) SendMessageW(search.found, WM_FONTCHANGE, 0, 0);
    if (thenSet) {
      setDword(thenKey, thenName, thenValue);
      SendMessageW(search.found, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    }
    if (clickBalloon) clickNotification(process.dwProcessId, timeoutMs / 4);
    if (close) {
      say("sending WM_CLOSE");
      PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    break;
  }
  if (!shown && WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) say("no visible window in time");
  const DWORD remaining = GetTickCount() - start < timeoutMs ? timeoutMs - (GetTickCount() - start) : 1000;
  if (WaitForSingleObject(process.hProcess, remaining) != WAIT_OBJECT_0) {
    say("the program did not end in time");
    TerminateProcess(process.hProcess, 124);
    WaitForSingleObject(process.hProcess, 10000);
    relaying.join();
    return 124;
  }
  relaying.join();  // the pipe ends with the program
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (clickBalloon) say("tray icons after the end " + std::to_string(trayIcons().size()));
  say("exit code " + std::to_string(code));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
