// Deployment settings and the conventions of every request to the LMS server.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The deployment's settings, each source overriding the ones before it: data/deployment.json next to the
// program (the package's defaults), vellora/deployment.json in the system's configuration folders (the
// school's: /etc/xdg), the same in the user's ($XDG_CONFIG_HOME), then the environment, then the command line.
// No secret is built into the program.
struct Deployment {
  QString serverOrigin;  // scheme and host, e.g. "https://lms.example.com"
  QString apiKey;        // value of the ApiKey header
  QString appDataDir;    // where the local store lives (default: the platform's app data folder)
  QString videoResolver; // the video stream resolver program (default: yt-dlp from the search path)
  // The payment providers' settings ("payments" in a deployment file, or the file named by
  // VELLORA_PAYMENT_SETTINGS / --payment-settings): their addresses, public keys, currencies and the end
  // addresses of their pages. Keys are never logged.
  QJsonObject payments;
  // The meeting services' addresses: the Zoom client link's host, Zoom's web client, the Jitsi server.
  QString zoomAppHost;
  QString zoomWebHost;
  QString jitsiServer;
  QStringList files;     // the deployment files that were read, lowest precedence first
  // What makes these settings unusable, one sentence each (empty when they are usable). The program
  // names them at start instead of showing a catalogue that can never load.
  QStringList problems;
  // Sources passed over, one line each on standard error: a missing (the package's or a system) or an
  // unreadable deployment file. The next source is used.
  QStringList warnings;

  bool usable() const { return problems.isEmpty(); }

  static Deployment load(const QString& dataDir, const QStringList& arguments);
  // The deployment files that are looked for, lowest precedence first: the program's data folder, then
  // vellora/deployment.json in the system's configuration folders (the school's, /etc/xdg) and the user's.
  static QStringList candidateFiles(const QString& dataDir);
  static const Deployment& current();
  static void setCurrent(Deployment deployment);

  // Reads one deployment file into `into` (keys it holds replace what is there). A missing file is not
  // a problem here, an unreadable one is a warning; a file others can change, a malformed file, a file that
  // is not an object or a key of the wrong type is a problem.
  static void readFile(const QString& path, Deployment& into, bool& found);
  // Why a deployment file must not be trusted (empty when it may be): it or its folder can be changed by
  // users other than its owner (the current user or root), and it names the server that gets the password.
  static QString untrustedBecause(const QString& path);
  // The problems of a server origin: it must be an http(s) address, and plain http is only for the
  // loopback address (anything else would carry the token and password in the clear).
  static QStringList originProblems(const QString& origin);
  static bool isLoopbackHost(const QString& host);
  // Whether a provider's address may be used: https, or http on this computer only.
  static bool providerAddressUsable(const QString& address);
};

namespace app_config {

// The authorization prefix (with its trailing blank).
inline constexpr const char* isBearer = "Bearer ";

// Base address of the API: the server origin followed by "/api".
QString baseUrl();
// The server origin alone: prefixes stored files and non-API pages.
QString serverOrigin();

using HeaderList = QList<QPair<QByteArray, QByteArray>>;
// The standard four headers, in order; a missing token is written as the letters null.
HeaderList header(const std::optional<QString>& token = std::nullopt);

// One payment setting as text ("" when it is not set).
QString paymentSetting(const char* key);

}  // namespace app_config
