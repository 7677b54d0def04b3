// The downloads' rules: names and extensions, safe local names, progress, the listing, deletion texts,
// the entry time, archive entry paths and the programs that are never opened.
#include "DownloadRules.h"
#include "LocalFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DownloadRules;

// Checks the rules that turn server paths, titles and archive entries into names that can be used
// on the local disk, and the texts shown for them. Tables of inputs and expected answers go
// through plain functions, and the trace names the row that failed. The extension taken from a
// server path decides whether a file is an archive, and it also ends the local name built from the
// title. The last two tests work in temporary folders, because execute bits and links exist only
// on a real disk.
TEST(DownloadRules, ExtensionsAndArchives) {
  struct Case {
    const char* path;
    const char* extension;
    bool archive;
  } cases[] = {
      {"uploads/files/notes.pdf", ".pdf", false},
      {"uploads/files/exercises.zip", ".zip", true},
      {"uploads/files/EXERCISES.ZIP", ".ZIP", false},  // the archive test is case-sensitive
      {"uploads/files/readme", "", false},              // no dot
      {"uploads/v1.2/readme", "", false},               // a dotted folder is not an extension
      {"uploads/files/a.tar.gz", ".gz", false},
      {"archive.zip", ".zip", true},
      {"", "", false},
  };
  // The extension includes its dot and keeps its case, and only the last dot counts, so "a.tar.gz"
  // gives ".gz".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(extensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension));
    EXPECT_EQ(isArchiveExtension(extensionOf(QString::fromUtf8(c.path))), c.archive);
  }
  EXPECT_TRUE(isArchiveName("فيلورا_Exercises.zip"));
  EXPECT_FALSE(isArchiveName("Exercises.ZIP"));
}

TEST(DownloadRules, SafeLocalNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"فيلورا_Lesson 1.pdf", "فيلورا_Lesson 1.pdf"},  // a safe name is unchanged
      {"Week 2 (notes) — v1.txt", "Week 2 (notes) — v1.txt"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"a/b\\c", "a_b_c"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"what?<>:\"|*.pdf", "what_______.pdf"},
      {"tab\there\nnl", "tab_here_nl"},
      {"name. . ", "name"},
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"com1.pdf", "_com1.pdf"},
      {"CONSOLE.pdf", "CONSOLE.pdf"},
  };
  // Each forbidden character becomes one underscore, so the seven in the "what" row give seven.
  // Trailing dots and spaces go. A Windows device name gets an underscore in front, with or
  // without an extension, while CONSOLE only begins like one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const QString out = safeFileName(QString::fromUtf8(c.in));
    EXPECT_EQ(out, QString::fromUtf8(c.out));
    EXPECT_EQ(safeFileName(out), out);  // reducing twice changes nothing
  }
  // Long names are cut (in bytes of UTF-8) and keep their extension.
  const QString longName = QString(300, QChar(u'ف')) + ".pdf";
  // Each letter takes two bytes, so the name has 604 bytes in 304 characters. Within 240 bytes
  // there is room for at most 118 letters and ".pdf"; a limit counted in characters would let
  // through twice as many bytes of letters.
  const QString cut = safeFileName(longName);
  EXPECT_LE(cut.toUtf8().size(), 240);
  EXPECT_TRUE(cut.endsWith(".pdf"));
  EXPECT_TRUE(cut.startsWith(u'ف'));

  // The title gives the name and the server path gives only the extension, so "evil" does not
  // appear in the third result. A path without an extension adds nothing.
  EXPECT_EQ(localFileName("Lesson 1", "uploads/files/notes.pdf"), QString::fromUtf8("فيلورا_Lesson 1.pdf"));
  EXPECT_EQ(localFileName("Exercises", "uploads/files/exercises.zip"), QString::fromUtf8("فيلورا_Exercises.zip"));
  EXPECT_EQ(localFileName("../../x", "a/b/evil.pdf"), QString::fromUtf8("فيلورا_.._.._x.pdf"));
  EXPECT_EQ(localFileName("Notes", "files/readme"), QString::fromUtf8("فيلورا_Notes"));
  // The parts are simply joined; the space is not encoded at this step.
  EXPECT_EQ(downloadAddress("http://127.0.0.1:8080", "uploads/files/a b.pdf"),
            QString("http://127.0.0.1:8080/uploads/files/a b.pdf"));
}

TEST(DownloadRules, Percent) {
  struct Case {
    qint64 received, total;
    int percent;
  } cases[] = {
      {333, 1000, 33}, {0, 1000, 0}, {999, 1000, 99}, {1000, 1000, 100}, {1, 3, 33},
      {5, -1, -1},     {5, 0, -1},   {1200, 1000, 100},
      {qint64(40) << 30, qint64(50) << 30, 80},  // no overflow for large files
  };
  // Percents are rounded down, so 999 of 1000 is 99. A total of zero or less gives -1, and
  // receiving more than the total stays at 100.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.received << "/" << c.total);
    EXPECT_EQ(percent(c.received, c.total), c.percent);
  }
}

TEST(DownloadRules, ListingNamesOrderAndDeletionTexts) {
  EXPECT_EQ(entryName("/home/s/Downloads/a.pdf"), "a.pdf");
  EXPECT_EQ(entryName("a.pdf"), "a.pdf");
  EXPECT_EQ(entryName("/home/s/Downloads/folder"), "folder");

  const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  std::vector<ListedEntry> entries = {
      {"/d/old.pdf", t0, false},
      {"/d/new.pdf", t0.addSecs(60), false},
      {"/d/x.lock", t0.addSecs(120), false},
      {"/d/PersistedInstallation.abc", t0.addSecs(130), false},
      {"/d/folder", t0.addSecs(30), true},
      {"/d/b-same.txt", t0.addSecs(10), false},
      {"/d/a-same.txt", t0.addSecs(10), false},
  };
  QStringList order;
  // Newest first, with folders among the files. Equal times fall back to the name, so a-same comes
  // before b-same although it was added later. The two newest entries are missing because they are
  // hidden kinds.
  for (const auto& e : orderListing(entries)) order << entryName(e.path);
  EXPECT_EQ(order, (QStringList{"new.pdf", "folder", "a-same.txt", "b-same.txt", "old.pdf"}));
  // A ".lock" folder also hides what lies inside it, whereas "lock.pdf" merely contains the word.
  EXPECT_TRUE(isHiddenEntry("/d/data.lock/x"));
  EXPECT_FALSE(isHiddenEntry("/d/lock.pdf"));

  // A single name stands without a number; from two names on, each gets a number and its own line.
  EXPECT_EQ(numberedNames({"/d/a.pdf"}), "a.pdf");
  EXPECT_EQ(numberedNames({"/d/a.pdf", "/d/sub/b.txt"}), "1. a.pdf\n2. b.txt");
  EXPECT_EQ(numberedNames({"a", "b", "c"}).split('\n').last(), "3. c");
}

TEST(DownloadRules, EntryTime) {
  const QDateTime t(QDate(2026, 12, 13), QTime(4, 35, 12));
  EXPECT_EQ(convertDaTeyMdAddJMS(t, QLocale(QLocale::English, QLocale::UnitedStates)), "12/13/2026 4:35:12 AM");
  EXPECT_EQ(convertDaTeyMdAddJMS(t.addSecs(12 * 3600), QLocale(QLocale::English, QLocale::UnitedStates)),
            "12/13/2026 4:35:12 PM");
  // Only parts of the German text are checked, because order and separators come from Qt's locale
  // data.
  const QString german = convertDaTeyMdAddJMS(t, QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(german.contains("2026")) << german.toStdString();
  EXPECT_TRUE(german.contains("04:35:12")) << german.toStdString();
  const QString arabic = convertDaTeyMdAddJMS(t, QLocale(QLocale::Arabic, QLocale::Egypt));
  EXPECT_FALSE(arabic.isEmpty());
  EXPECT_NE(arabic, convertDaTeyMdAddJMS(t.addSecs(1), QLocale(QLocale::Arabic, QLocale::Egypt)));  // seconds shown
}

TEST(DownloadRules, ArchiveEntryPaths) {
  struct Case {
    const char* name;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"exercises/README.txt", "exercises/README.txt"},
      {"exercises/", "exercises/"},
      {"a//./b.txt", "a/b.txt"},
      {"./a.txt", "a.txt"},
      {"ملفات/درس 1.pdf", "ملفات/درس 1.pdf"},
      {"..a/b..c.txt", "..a/b..c.txt"},  // dots inside names are names
      {"../evil.txt", nullptr},
      {"a/../../evil.txt", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"C:/Windows/evil.dll", nullptr},
      {"c:evil.txt", nullptr},
      {"a\\..\\evil.txt", nullptr},
      {"dir\\file.txt", nullptr},
      {"a/b:stream", nullptr},
      {"bad\x01name", nullptr},
      {"", nullptr},
      {"./", nullptr},
  };
  // An accepted path loses empty and "." parts but keeps a trailing slash, which marks a folder. A
  // ".." part refuses the entry even where it would stay inside, as in "a/..". A backslash, a
  // colon, a control character or a name with nothing left, such as "./", refuses it too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = safeEntryPath(QString::fromUtf8(c.name));
    if (c.path) {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, QString::fromUtf8(c.path));
    } else {
      EXPECT_FALSE(path.has_value()) << path.value_or("").toStdString();
    }
  }
}

TEST(DownloadRules, ExecutableKinds) {
  // Case is ignored, and so is a trailing dot or space: Windows drops those from a name, so
  // "setup.exe." would still lead to the program.
  for (const char* name : {"setup.exe", "SETUP.EXE", "a.msi", "run.bat", "x.cmd", "s.ps1", "v.vbs", "l.lnk", "i.sh",
                           "app.desktop", "p.jar", "setup.exe.", "setup.exe ", "dir/tool.AppImage", "x.scr"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isExecutableName(QString::fromUtf8(name)));
  }
  // The last extension decides, so "a.exe.pdf" is a document, and "exe" without a dot has no
  // extension.
  for (const char* name : {"notes.pdf", "exe", "a.exe.pdf", "archive.zip", "readme", "slides.pptx", "shell.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isExecutableName(QString::fromUtf8(name)));
  }
  // A file with an execute bit is a program whatever its name.
  QTemporaryDir dir;
  const QString plain = dir.filePath("notes.txt");
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  // The content does not count: the file starts with a script line and still is no program until
  // the execute bit is set.
  EXPECT_FALSE(LocalFiles::isExecutable(plain));
  QFile::setPermissions(plain, QFile::permissions(plain) | QFileDevice::ExeOwner);
  EXPECT_TRUE(LocalFiles::isExecutable(plain));
}

TEST(LocalFiles, ListingAndDeletionNeverFollowLinks) {
  // The links in dir lead to outside, so a deletion that followed one of them would take keep.txt
  // along.
  QTemporaryDir dir, outside;
  const QString secret = outside.filePath("keep.txt");
  QFile s(secret);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  s.write("mine");
  s.close();
  QDir(dir.path()).mkpath("folder/inner");
  // This link lies two levels down, so removing "folder" meets it during the descent and not as
  // the entry it was asked to remove.
  QFile::link(outside.path(), dir.filePath("folder/inner/link-to-outside"));
  QFile::link(outside.path(), dir.filePath("top-link"));
  QFile::link(secret, dir.filePath("file-link"));
  QFile lock(dir.filePath("downloads.lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.close();

  QStringList names;
  for (const auto& e : LocalFiles::list(dir.path())) names << entryName(e.path);
  names.sort();
  EXPECT_EQ(names, (QStringList{"file-link", "folder", "top-link"}));
  // A missing folder is an error, so it cannot be mistaken for an empty one.
  EXPECT_THROW(LocalFiles::list(dir.filePath("missing")), LocalFiles::ListingError);

  EXPECT_TRUE(LocalFiles::removeEntry(dir.filePath("top-link")));
  EXPECT_TRUE(LocalFiles::removeEntry(dir.filePath("folder")));
  EXPECT_TRUE(QFile::exists(secret));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("folder")));

  // The file link and the lock file are still present here, so this must also remove an entry that
  // the listing leaves out.
  EXPECT_TRUE(LocalFiles::removeContent(dir.path()));
  EXPECT_TRUE(QFileInfo(dir.path()).isDir());  // the folder itself stays
  EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
  EXPECT_TRUE(QFile::exists(secret));
}
