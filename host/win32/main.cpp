// vellora_mobile on Windows: console (when debugging), COM, the engine's project, the window, the loop.
#include "HostWindow.h"
#include "PluginRegistrant.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A console of our own for a program started from a debugger, with standard output and error sent to it.
void createAndAttachConsole() {
  // Fails when the process already has a console; the standard streams then stay as they are.
  if (!AllocConsole()) return;
  FILE* ignored = nullptr;
  if (freopen_s(&ignored, "CONOUT$", "w", stdout) == 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&ignored, "CONOUT$", "w", stderr) == 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  VelloraResyncOutputStreams();
}

std::string programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A path that doesn't fit returns the full buffer size, so only a smaller length proves it
    // complete; otherwise the buffer doubles, 260 to 520 to 1040, and the call is repeated.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Cuts from the last separator on: C:\app\host.exe becomes C:\app. With no separator the result
  // is empty.
  path.erase(path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
  return host::argumentFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
}

// The command line's arguments, without the program's name, as UTF-8.
std::vector<std::string> commandLineArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!argv) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view arg(argv[i]);
    arguments.push_back(
        host::argumentFromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(arg.data()), arg.size())));
  }
  // One block holds the array and its strings, so it is freed after the arguments have been
  // converted.
  LocalFree(argv);
  return arguments;
}

bool isDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(host::win32::widen(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a missing path would
  // pass without the first test.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // A parent's console is preferred; a new one is made only under a debugger.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) createAndAttachConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  host::EngineProject project = host::makeProject(programFolder(), '\\');
  project.arguments = commandLineArguments();
  // Checked before the project is moved into the window, so a missing asset ends the program with
  // code 1 and no window.
  if (const auto missing = host::missingAssets(project, &isDirectory)) {
    std::cerr << *missing << std::endl;
    CoUninitialize();
    return 1;
  }

  int code = 0;
  {
    // The inner scope destroys the window, and the engine it owns, before CoUninitialize.
    host::win32::HostWindow window(std::move(project), host::registeredPlugins());
    if (!window.Create(host::kWindowTitle, host::kWindowOrigin, host::kWindowSize)) {
      code = 1;
    } else {
      // Off until now, so a window destroyed during a failed Create posts no quit message.
      window.SetQuitOnClose(true);
      window.runMessageLoop();
      host::win32::diagnostic("message loop ended");
    }
  }
  CoUninitialize();
  return code;
}
