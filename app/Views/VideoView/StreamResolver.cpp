#include "StreamResolver.h"

#include "AppConfig.h"

#include <QProcess>

#include <qcoro/qcoroprocess.h>

#include <memory>

#include <signal.h>
#include <unistd.h>

namespace StreamResolver {

QString program() {
  const QString configured = Deployment::current().videoResolver;
  return configured.isEmpty() ? QStringLiteral("yt-dlp") : configured;
}

QStringList arguments(const QString& videoId) {
  return {QStringLiteral("-J"), QStringLiteral("--no-playlist"), QStringLiteral("--"),
          QStringLiteral("https://www.youtube.com/watch?v=") + videoId};
}

QCoro::Task<VideoRules::Manifest> manifest(QString videoId, int timeoutMs) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::SeparateChannels);
  // Its own process group, so that stopping it also stops whatever it started itself.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  const QString name = program();
  // Starting is quick either way (a fork and an exec); waiting for it here keeps a missing program from
  // looking like a slow one.
  process->start(name, arguments(videoId));
  if (!process->waitForStarted(10000))
    throw ResolverError(QStringLiteral("the video resolver %1 could not be started: %2")
                            .arg(name, process->errorString())
                            .toStdString());
  const qint64 group = process->processId();
  const bool finished = co_await qCoro(*process).waitForFinished(std::chrono::milliseconds(timeoutMs));
  if (!finished) {
    if (group > 0) ::kill(-static_cast<pid_t>(group), SIGKILL);
    process->kill();
    process->waitForFinished(2000);
    throw ResolverError(QStringLiteral("the video resolver did not answer within %1 s").arg(timeoutMs / 1000.0).toStdString());
  }
  const QByteArray out = process->readAllStandardOutput();
  const QString err = QString::fromUtf8(process->readAllStandardError()).trimmed();
  if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
    // Its last line says why ("ERROR: [youtube] <id>: Video unavailable").
    const QString reason = err.isEmpty() ? QStringLiteral("exit code %1").arg(process->exitCode()) : err.section('\n', -1);
    if (err.contains(QLatin1String("Video unavailable"))) throw VideoUnavailableException(reason.toStdString());
    throw ResolverError(("the video resolver failed: " + reason).toStdString());
  }
  co_return VideoRules::readManifest(out);
}

}  // namespace StreamResolver
