// Storage permission. The desktop grants storage access to the student's own folders; the refusal path is
// kept for platforms that ask.
#pragma once

#include <functional>

class PermissionsService {
 public:
  enum class Status { Granted, Denied };
  // What the platform answers; the desktop always grants.
  static Status storageStatus() { return Status::Granted; }
  static bool requestPermission(const std::function<void()>& onDenied) {
    if (storageStatus() == Status::Granted) return true;
    if (onDenied) onDenied();
    return false;
  }
};
