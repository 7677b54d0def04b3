// Unpacking archives the tests build: everything lands inside the folder, the caps hold, damaged and
// encrypted entries leave no file behind, and the rest of the archive is still unpacked.
#include "SafeUnzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <gtest/gtest.h>

namespace {

struct Entry {
  QString name;
  QByteArray data;
  quint32 unixMode = 0100644;  // a regular file
  const char* password = nullptr;
  bool deflate = false;
};

void writeZip(const QString& path, const std::vector<Entry>& entries) {
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  for (const auto& e : entries) {
    QuaZipNewInfo info(e.name);
    info.externalAttr = e.unixMode << 16;
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, info, e.password, 0, e.deflate ? Z_DEFLATED : 0,
                          e.deflate ? Z_BEST_COMPRESSION : 0));
    file.write(e.data);
    file.close();
    ASSERT_EQ(file.getZipError(), ZIP_OK);
  }
  zip.close();
}

// Every file and folder under `root`, relative, sorted.
QStringList tree(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SafeUnzipTest : public testing::Test {
 protected:
  // The archive sits in "work/target" (the folder it is unpacked into); "work" around it must stay clean.
  void SetUp() override {
    QDir(dir.path()).mkpath("work/target");
    target = dir.filePath("work/target");
    archive = target + "/archive.zip";
  }
  QStringList outsideTarget() {
    QStringList all = tree(dir.filePath("work"));
    all.removeIf([](const QString& p) { return p.startsWith("target"); });
    return all;
  }
  QTemporaryDir dir;
  QString target, archive;
};

}  // namespace

TEST_F(SafeUnzipTest, KeepsRelativePathsAndSkipsEveryEscape) {
  writeZip(archive, {
                        {"exercises/", {}, 040755},
                        {"exercises/README.txt", "Exercises.\n"},
                        {"exercises/deep/01.txt", "one\n", 0100644, nullptr, true},
                        {"../escaped.txt", "slip"},
                        {"exercises/../../escaped2.txt", "slip"},
                        {"/tmp/absolute.txt", "abs"},
                        {"C:/Windows/drive.txt", "drive"},
                        {"..\\backslash.txt", "bs"},
                        {"run.sh", "#!/bin/sh\necho hi\n", 0100755},
                    });
  const auto report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::None);
  EXPECT_EQ(report.written, (QStringList{"exercises/README.txt", "exercises/deep/01.txt", "run.sh"}));
  EXPECT_EQ(report.skipped.size(), 5);
  EXPECT_TRUE(outsideTarget().isEmpty()) << outsideTarget().join(", ").toStdString();
  EXPECT_EQ(tree(target), (QStringList{"archive.zip", "exercises", "exercises/README.txt", "exercises/deep",
                                       "exercises/deep/01.txt", "run.sh"}));
  EXPECT_EQ(read(target + "/exercises/deep/01.txt"), "one\n");
  // Nothing unpacked can be run, whatever the archive said.
  EXPECT_FALSE(QFileInfo(target + "/run.sh").isExecutable());
  EXPECT_TRUE(QFileInfo::exists(archive));  // the archive stays
}

TEST_F(SafeUnzipTest, LinksAreNeverMadeNorFollowed) {
  // A link to the outside, then a file written "through" it.
  writeZip(archive, {
                        {"link", QDir(dir.path()).filePath("work").toUtf8(), 0120777},
                        {"link/through.txt", "through the link"},
                        {"ok.txt", "fine"},
                    });
  auto report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.skipped, (QStringList{"link"}));
  EXPECT_FALSE(QFileInfo(target + "/link").isSymLink());
  EXPECT_TRUE(outsideTarget().isEmpty()) << outsideTarget().join(", ").toStdString();
  EXPECT_EQ(read(target + "/ok.txt"), "fine");

  // A link already in the folder (put there by anything else) is not written through either.
  QDir(target).removeRecursively();
  QDir().mkpath(target);
  writeZip(archive, {{"planted/x.txt", "x"}, {"file-link", "overwrite"}});
  ASSERT_TRUE(QFile::link(dir.filePath("work"), target + "/planted"));
  QFile victim(dir.filePath("work/victim.txt"));
  ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
  victim.write("original");
  victim.close();
  ASSERT_TRUE(QFile::link(dir.filePath("work/victim.txt"), target + "/file-link"));
  report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.skipped, (QStringList{"planted/x.txt", "file-link"}));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("work/x.txt")));
  EXPECT_EQ(read(dir.filePath("work/victim.txt")), "original");
}

TEST_F(SafeUnzipTest, SizeCapsHoldWhileWriting) {
  // A bomb: 20 MB of zeros in an archive of a few kilobytes, far past 200 times its size.
  writeZip(archive, {{"a.txt", "first"}, {"bomb.bin", QByteArray(20 << 20, '\0'), 0100644, nullptr, true},
                     {"after.txt", "never reached"}});
  const qint64 archiveSize = QFileInfo(archive).size();
  ASSERT_LT(archiveSize * 200, 20 << 20);
  auto report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::TooLarge);
  EXPECT_EQ(report.written, (QStringList{"a.txt"}));
  EXPECT_EQ(tree(target), (QStringList{"a.txt", "archive.zip"}));  // no part of the bomb, no temporary file

  // One entry over the per-entry cap stops there too, even when the whole would fit.
  QDir(target).removeRecursively();
  QDir().mkpath(target);
  writeZip(archive, {{"small.txt", QByteArray(1000, 'a')}, {"big.txt", QByteArray(5000, 'b')}});
  SafeUnzip::Limits limits;
  limits.maxEntryBytes = 4096;
  report = SafeUnzip::extract(archive, target, limits);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::TooLarge);
  EXPECT_EQ(report.written, (QStringList{"small.txt"}));
  EXPECT_FALSE(QFileInfo::exists(target + "/big.txt"));
}

TEST_F(SafeUnzipTest, TooManyEntriesStopAtTheCap) {
  std::vector<Entry> entries;
  for (int i = 0; i < 10001; ++i) entries.push_back({QString("../e%1").arg(i), {}});  // cheap: all skipped
  entries.push_back({"last.txt", "never reached"});
  writeZip(archive, entries);
  const auto report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::TooManyEntries);
  EXPECT_EQ(report.skipped.size(), 10000);
  EXPECT_FALSE(QFileInfo::exists(target + "/last.txt"));
}

TEST_F(SafeUnzipTest, DamagedEncryptedAndUnreadableArchives) {
  writeZip(archive, {{"good.txt", "GOODGOODGOOD"},
                     {"bad.txt", "CORRUPTME-CORRUPTME"},
                     {"secret.txt", "classified", 0100644, "password"},
                     {"tail.txt", "the end"}});
  // Flip a byte of the stored (uncompressed) content: its check sum no longer matches.
  QByteArray bytes = read(archive);
  const qsizetype at = bytes.indexOf("CORRUPTME-CORRUPTME");
  ASSERT_GT(at, 0);
  bytes[at + 3] = 'X';
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();

  auto report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::None);
  EXPECT_EQ(report.written, (QStringList{"good.txt", "tail.txt"}));
  EXPECT_EQ(report.skipped, (QStringList{"bad.txt", "secret.txt"}));
  EXPECT_EQ(tree(target), (QStringList{"archive.zip", "good.txt", "tail.txt"}));  // no half-written file

  // A cut archive (its directory gone) and a file that is no archive at all.
  f.open(QIODevice::WriteOnly);
  f.write(bytes.left(bytes.size() / 2));
  f.close();
  report = SafeUnzip::extract(archive, target);
  EXPECT_EQ(report.stop, SafeUnzip::Stop::Unreadable);
  f.open(QIODevice::WriteOnly);
  f.write("<html>not found</html>");
  f.close();
  EXPECT_EQ(SafeUnzip::extract(archive, target).stop, SafeUnzip::Stop::Unreadable);
}
