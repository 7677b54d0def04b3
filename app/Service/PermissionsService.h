// The storage permission, asked of the permissions plug-in (a desktop without one grants it).
#pragma once

#include "PlatformFiles.h"
#include "utils/Async.h"

#include <functional>

class PermissionsService {
 public:
  static QCoro::Task<bool> storageGranted() { return PlatformFiles::current().storageGranted(); }
  // Asks without waiting; `onDenied` runs when the answer is a refusal.
  static void requestPermission(std::function<void()> onDenied) {
    runLogged([](std::function<void()> denied) -> QCoro::Task<void> {
      if (!co_await storageGranted() && denied) denied();
    }(std::move(onDenied)));
  }
};
