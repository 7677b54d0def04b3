// Downloads and unpacking, as ratios to tools measured in the same run:
//  - the download controller's throughput on loopback against curl fetching the same file;
//  - the memory a 200 MB download takes against a 2 MB one (the body goes to disk as it comes);
//  - unpacking an archive with the safe unpacker against `unzip`.
// A report, not a test:  ./build/bin/downloads_bench [--runs 5]
#include "../devserver/devserver_process.hpp"

#include "AppConfig.h"
#include "DownloadController.h"
#include "LocalStore.h"
#include "PlatformFiles.h"
#include "Registry.h"
#include "SafeUnzip.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

struct Quiet final : PlatformFiles {
  QCoro::Task<bool> storageGranted() override { co_return true; }
  QCoro::Task<OpenResult> openFile(QString) override { co_return OpenResult{Opened::Done, {}}; }
  QCoro::Task<bool> canLaunch(QString) override { co_return false; }
  QCoro::Task<bool> launch(QString) override { co_return false; }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Resident memory of this process, in KiB.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

double timeDownload(DownloadController& c, const QString& target, const QString& path) {
  QFile::remove(target);
  QElapsedTimer t;
  t.start();
  const auto done = QCoro::waitFor(c.download(target, path));
  const double ms = t.nsecsElapsed() / 1e6;
  if (!done) std::fprintf(stderr, "download of %s failed\n", qPrintable(path));
  return ms;
}

double timeProcess(const QString& program, const QStringList& args) {
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(program, args);
  p.waitForFinished(-1);
  return t.nsecsElapsed() / 1e6;
}

// Peak growth of resident memory while downloading.
long memoryGrowth(DownloadController& c, const QString& target, const QString& path) {
  QFile::remove(target);
  const long before = residentKiB();
  long peak = before;
  QObject::connect(c.dialog(), &ProgressDialog::progressChanged, &c, [&] { peak = std::max(peak, residentKiB()); });
  QCoro::waitFor(c.download(target, path));
  QObject::disconnect(c.dialog(), nullptr, &c, nullptr);
  return std::max(peak, residentKiB()) - before;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (QString(argv[i]) == "--runs") runs = std::max(1, atoi(argv[i + 1]));

  devtest::DevServerProcess server;
  QTemporaryDir dir;
  Deployment d;
  d.serverOrigin = QString::fromStdString(server.origin());
  d.apiKey = "BENCHKEYAB";
  d.appDataDir = dir.path();
  Deployment::setCurrent(d);
  QCoro::waitFor(LocalStore::open(dir.path(), makeMemorySecretStore()));
  PlatformFiles::replace(std::make_unique<Quiet>());
  DownloadController& c = *DownloadController::obtain();
  const QString target = dir.filePath("file.bin");
  const QString curl = QStringLiteral("curl");
  const QString url = QString::fromStdString(server.origin()) + "/uploads/generated/104857600.bin";

  // Throughput: 100 MB, interleaved.
  std::vector<double> ours, theirs;
  timeDownload(c, target, "uploads/generated/104857600.bin");  // warm up
  for (int r = 0; r < runs; ++r) {
    ours.push_back(timeDownload(c, target, "uploads/generated/104857600.bin"));
    theirs.push_back(timeProcess(curl, {"-s", "-o", dir.filePath("curl.bin"), url}));
  }
  const double mb = 100.0;
  std::printf("download 100 MB: client %.0f ms (%.0f MB/s), curl %.0f ms (%.0f MB/s), ratio client/curl %.2f\n",
              median(ours), mb / median(ours) * 1000, median(theirs), mb / median(theirs) * 1000,
              median(ours) / median(theirs));

  // Memory: 2 MB then 200 MB.
  const long small = memoryGrowth(c, target, "uploads/generated/2097152.bin");
  const long large = memoryGrowth(c, target, "uploads/generated/209715200.bin");
  // Growth below a page or two is noise: each is counted as at least 64 KiB.
  std::printf("memory growth: 2 MB download %ld KiB, 200 MB download %ld KiB, ratio %.2f\n", small, large,
              double(std::max(large, 64L)) / double(std::max(small, 64L)));

  // Unpacking: 400 entries of 128 KiB, deflated.
  const QString archive = dir.filePath("bench.zip");
  {
    QuaZip zip(archive);
    zip.open(QuaZip::mdCreate);
    QByteArray data(128 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 7 + i / 300) & 0xff);
    for (int e = 0; e < 400; ++e) {
      QuaZipFile f(&zip);
      f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString("dir%1/file%2.dat").arg(e % 10).arg(e)));
      data[0] = char(e);
      f.write(data);
      f.close();
    }
    zip.close();
  }
  std::vector<double> safe, unzip;
  for (int r = 0; r < runs; ++r) {
    QDir(dir.filePath("a")).removeRecursively();
    QDir(dir.filePath("b")).removeRecursively();
    QDir().mkpath(dir.filePath("a"));
    QElapsedTimer t;
    t.start();
    SafeUnzip::extract(archive, dir.filePath("a"));
    safe.push_back(t.nsecsElapsed() / 1e6);
    unzip.push_back(timeProcess("unzip", {"-q", "-o", archive, "-d", dir.filePath("b")}));
  }
  std::printf("unpack 400 x 128 KiB: safe unpacker %.0f ms, unzip %.0f ms, ratio %.2f\n", median(safe),
              median(unzip), median(safe) / median(unzip));
  return 0;
}
