// The platform's file services as the app uses them: the storage permission, opening a file with its
// program, and the system's address launcher. They are native plug-ins reached through the engine's
// message channels ("vellora/permissions", "vellora/open_file", "vellora/url_launcher"); tests put their
// own in place.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>

struct PlatformError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PlatformFiles {
 public:
  enum class Opened { Done, NoApp, Failed };
  struct OpenResult {
    Opened kind = Opened::Failed;
    QString message;
  };

  virtual ~PlatformFiles() = default;
  // Whether the student's files may be read and written (a platform without such a permission grants it).
  virtual QCoro::Task<bool> storageGranted() = 0;
  // Opens a local file (or folder) with the system's program for it.
  virtual QCoro::Task<OpenResult> openFile(QString path) = 0;
  // Whether the system has a program for the address; throws PlatformError when it cannot tell.
  virtual QCoro::Task<bool> canLaunch(QString url) = 0;
  virtual QCoro::Task<bool> launch(QString url) = 0;

  static PlatformFiles& current();
  // Tests: the services to use instead of the plug-ins (nullptr: the plug-ins again).
  static void replace(std::unique_ptr<PlatformFiles> services);
};

namespace FileOpener {
// Opens a downloaded file: programs are never opened (their folder is shown, with a message); otherwise the
// system's program for it, then the address launcher with its file address, then the open-error message.
QCoro::Task<void> openAppFile(QString path);
}  // namespace FileOpener

namespace PlatformChannel {
// One call on a plug-in's message channel, awaited: whether it was answered with a result, whether the
// plug-in implements it, and the result JSON (or the error's code, and its message).
struct Answer {
  bool ok = false;
  bool implemented = false;
  std::string result;
  std::string message;
};
QCoro::Task<Answer> call(const char* channel, const char* method, nlohmann::json arguments);
}  // namespace PlatformChannel
