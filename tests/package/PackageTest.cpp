// The Debian packages as a school installs them: built with cpack from this build, their file lists, control
// fields and RUNPATHs checked, the menu entry and metainfo validated, then unpacked with dpkg -x into a
// temporary root and started from there, against the packaged demo server, without any file of the build.
#include "support/Journey.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

using namespace journey;

namespace {

// These macros must expand to string literals, so the compiled test is tied to one build folder
// and one source folder. The tests also search for both paths as plain text in ldd output and in
// the process's memory map, to prove that the package does not reach back into them.
const QString kBuild = QStringLiteral(VELLORA_BUILD_DIR);
const QString kSource = QStringLiteral(VELLORA_SOURCE_DIR);
const QString kAppId = QStringLiteral("com.vellora.Vellora");

// A code of -1 means the program did not start, crashed or was killed. After a failed start, err
// holds QProcess's own message instead of the program's output.
struct Outcome {
  int code = -1;
  QString out;
  QString err;
};

// The environment of a program started from the package: nothing pointing into the build.
QProcessEnvironment cleanEnvironment() {
  // The system environment is the base because programs still need PATH, HOME and DISPLAY. The
  // names removed below could make the loader, Qt or the program look outside the package.
  // LD_LIBRARY_PATH, for one, is searched before RUNPATH and would hide a wrong entry there.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LD_LIBRARY_PATH", "LD_PRELOAD", "QT_PLUGIN_PATH", "QML_IMPORT_PATH", "QML2_IMPORT_PATH",
                           "VELLORA_SERVER_ORIGIN", "VELLORA_API_KEY", "VELLORA_APP_DATA_DIR"})
    env.remove(name);
  return env;
}

Outcome run(const QString& program, const QStringList& arguments, QProcessEnvironment env = cleanEnvironment(),
        int timeoutMs = 60000) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  Outcome r;
  // Returning here keeps code at -1, so a tool that is not installed fails the caller's check with
  // its name in err.
  if (!process.waitForStarted(10000)) {
    r.err = program + ": " + process.errorString();
    return r;
  }
  // The second wait collects the process after a kill and returns at once if it had already ended.
  // A killed process reports CrashExit, which becomes -1 below, so a timeout cannot pass for exit
  // code 0.
  if (!process.waitForFinished(timeoutMs)) process.kill();
  process.waitForFinished(3000);
  r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  r.out = QString::fromUtf8(process.readAllStandardOutput());
  r.err = QString::fromUtf8(process.readAllStandardError());
  return r;
}

bool isElf(const QString& path) {
  QFile f(path);
  // The literal is split because "\x7fE" would be read as one longer hex escape. Symbolic links
  // are refused first, otherwise /usr/bin/vellora would count as a second copy of vellora_mobile.
  // A file shorter than four bytes compares unequal.
  return !QFileInfo(path).isSymLink() && f.open(QIODevice::ReadOnly) && f.read(4) == "\x7f" "ELF";
}

QStringList elfFilesUnder(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (isElf(path)) files << path;
  }
  // Folder iteration has no fixed order, so sorting keeps failure messages the same from run to
  // run.
  files.sort();
  return files;
}

// The RUNPATH and RPATH entries of an ELF file, as readelf shows them.
QStringList searchPaths(const QString& elf) {
  const Outcome r = run("readelf", {"-d", "-W", elf});
  QStringList paths;
  static const QRegularExpression entry(R"(\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[([^\]]*)\])");
  // One entry can hold several folders joined by colons: "[$ORIGIN:$ORIGIN/..]" gives two items. A
  // file without an entry gives an empty list.
  for (auto m = entry.globalMatch(r.out); m.hasNext();) paths << m.next().captured(1).split(':');
  return paths;
}

// Packaging is slow, so the packages are built and unpacked once and shared by the tests through
// static members. The tests only read the unpacked tree; what a test writes goes to a temporary
// folder of its own.
class DebianPackage : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new QTemporaryDir;
    QElapsedTimer timer;
    timer.start();
    // cpack belongs to the build, so it keeps the full environment, unlike the packaged programs.
    // It gets eight minutes instead of the usual one, and -B sends the packages to the temporary
    // folder.
    const Outcome r = run(QStringLiteral(VELLORA_CPACK),
                      {"-G", "DEB", "--config", kBuild + "/CPackConfig.cmake", "-B", work_->filePath("out")},
                      QProcessEnvironment::systemEnvironment(), 480000);
    buildLog_ = r.out + r.err;
    // The underscore ends the package name in a .deb file name. Without it, the prefix "vellora"
    // would also match the demo server's package.
    for (const QFileInfo& f : QDir(work_->filePath("out")).entryInfoList({"*.deb"}, QDir::Files)) {
      if (f.fileName().startsWith("vellora_")) client_ = f.filePath();
      if (f.fileName().startsWith("vellora-demo-server_")) server_ = f.filePath();
    }
    root_ = work_->filePath("root");
    // dpkg -x only extracts: it needs no root rights, runs no maintainer scripts and leaves the
    // system's package database alone. Both packages go into one root, as they would on an
    // installed machine.
    for (const QString& deb : {client_, server_})
      if (!deb.isEmpty()) run("dpkg", {"-x", deb, root_});
    std::cerr << "packages built and unpacked in " << timer.elapsed() / 1000.0 << " s" << std::endl;
  }
  static void TearDownTestSuite() { delete work_; }

  void SetUp() override {
    // SetUpTestSuite() only records what it found. The check is made here, before each test, so a
    // failed build stops the test body and shows cpack's log.
    ASSERT_FALSE(client_.isEmpty()) << buildLog_.toStdString();
    ASSERT_FALSE(server_.isEmpty()) << buildLog_.toStdString();
  }

  static QString field(const QString& deb, const QString& name) {
    return run("dpkg-deb", {"-f", deb, name}).out.trimmed();
  }
  static QStringList contents(const QString& deb) {
    QStringList entries;
    for (const QString& line : run("dpkg-deb", {"-c", deb}).out.split('\n', Qt::SkipEmptyParts)) {
      // permissions owner size date time path [-> target]
      const QStringList parts = line.simplified().split(' ');
      // Indexes 0 to 4 hold permissions, owner, size, date and time, so the path starts at 5.
      // Joining the rest keeps a link's " -> target" part, which the expected list below spells
      // out. Folders are listed too, with a slash at the end.
      if (parts.size() >= 6) entries << parts.mid(5).join(' ');
    }
    return entries;
  }
  static QString programDir() { return root_ + "/usr/lib/vellora"; }

  // A pointer lets the folder be created when the suite starts and removed, with everything in it,
  // when the suite ends, rather than living as long as the program.
  static inline QTemporaryDir* work_ = nullptr;
  static inline QString client_, server_, root_, buildLog_;
};

TEST_F(DebianPackage, FileListsAndControlFields) {
  const QStringList files = contents(client_);
  // These entries must be present, but others may be too. The launcher is a relative link, which
  // is why it also works from the temporary root: from usr/bin it leads to usr/lib/vellora under
  // the same root.
  QStringList expected = {
      "./usr/bin/vellora -> ../lib/vellora/vellora_mobile",
      "./usr/lib/vellora/vellora_mobile",
      "./usr/lib/vellora/libvellora_engine.so",
      "./usr/lib/vellora/data/app.so",
      "./usr/lib/vellora/data/deployment.json",
      "./usr/lib/vellora/data/assets/fonts/NotoSansArabic-Regular.ttf",
      "./usr/lib/vellora/data/assets/images/app_icon.png",
      "./usr/share/applications/" + kAppId + ".desktop",
      "./usr/share/metainfo/" + kAppId + ".metainfo.xml",
      "./usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
  };
  for (const QString& plugin : QStringLiteral(VELLORA_PLUGINS).split(','))
    expected << "./usr/lib/vellora/lib" + plugin + ".so";
  for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"})
    expected << "./usr/share/icons/hicolor/" + QString(size) + "/apps/" + kAppId + ".png";
  for (const QString& path : expected) EXPECT_TRUE(files.contains(path)) << path.toStdString();
  // The opposite check covers each entry, folders included. The words are matched anywhere in the
  // path, so an innocent new asset called "latest.png" would fail on "test".
  for (const QString& path : files) {
    EXPECT_TRUE(path.startsWith("./usr/")) << path.toStdString();
    EXPECT_FALSE(path.contains("devserver") || path.contains("test") || path.contains("bench") ||
                 path.contains("fuzz")) << "not the client's: " << path.toStdString();
  }
  // The server's list is compared whole, so one more file, or even one more folder, fails it.
  EXPECT_EQ(contents(server_).join(' ').toStdString(), "./usr/ ./usr/bin/ ./usr/bin/lms-devserver");

  // Control fields: the project's version, the packages computed from the binaries and the ones loaded by name.
  EXPECT_EQ(field(client_, "Package"), "vellora");
  EXPECT_EQ(field(server_, "Package"), "vellora-demo-server");
  for (const QString& deb : {client_, server_}) {
    // The version must equal the project's exactly; a packaging revision such as "-1" after it
    // would fail.
    EXPECT_EQ(field(deb, "Version"), VELLORA_VERSION_TEXT);
    EXPECT_EQ(field(deb, "Section"), "education");
    EXPECT_FALSE(field(deb, "Maintainer").isEmpty());
  }
  const QString depends = field(client_, "Depends");
  // Names are looked for as substrings, so a version condition after a name does not matter. The
  // font alternatives, however, must appear in just this order with " | " between them.
  for (const char* package : {"libc6", "libqt6quick6", "libqt6qml6", "libqt6network6", "libqt6keychain1",
                              "qml6-module-qtquick-controls", "qml6-module-qtquick-layouts", "qt6-qpa-plugins",
                              "libqt6svg6", "libsecret-1-0", "libmpv2", "fonts-dejavu-core | fonts-noto-core"})
    EXPECT_TRUE(depends.contains(QString(package))) << package << " not in: " << depends.toStdString();
  // The client must install without the demo server, so its dependencies may not name any of our
  // own packages.
  EXPECT_FALSE(depends.contains("vellora")) << depends.toStdString();
  const QString serverDepends = field(server_, "Depends");
  for (const char* package : {"libsqlite3-0", "libssl3", "libc6"})
    EXPECT_TRUE(serverDepends.contains(QString(package))) << package << " not in: " << serverDepends.toStdString();
  EXPECT_FALSE(serverDepends.contains("qt6")) << serverDepends.toStdString();
  // apt can install both on this Debian (a dry run: every dependency resolves).
  const Outcome apt = run("apt-get", {"install", "--simulate", "--no-install-recommends", client_, server_});
  EXPECT_EQ(apt.code, 0) << apt.out.toStdString() << apt.err.toStdString();
  // The space after "vellora" matters: without it, the demo server's line would satisfy the first
  // search as well. Looking for both lines also shows that apt really planned two installations,
  // which exit code 0 alone does not tell.
  EXPECT_TRUE(apt.out.contains("Inst vellora ") && apt.out.contains("Inst vellora-demo-server "))
      << apt.out.toStdString();

  const QString description = field(client_, "Description");
  EXPECT_TRUE(description.contains("Vellora") && description.contains("فيلورا")) << description.toStdString();
}

TEST_F(DebianPackage, LibrariesAreFoundBesideTheProgramOnly) {
  // RUNPATH: $ORIGIN only, in the package and in the build.
  const QStringList unpacked = elfFilesUnder(root_);
  // The four besides the plug-ins are vellora_mobile, libvellora_engine.so, app.so and
  // lms-devserver; with five plug-ins the total would be nine. A library bundled by accident
  // changes the count.
  ASSERT_EQ(unpacked.size(), QStringLiteral(VELLORA_PLUGINS).split(',').size() + 4) << unpacked.join('\n').toStdString();
  QStringList built = {kBuild + "/bin/vellora_mobile", kBuild + "/bin/libvellora_engine.so", kBuild + "/bin/data/app.so"};
  for (const QString& plugin : QStringLiteral(VELLORA_PLUGINS).split(',')) built << kBuild + "/bin/lib" + plugin + ".so";
  for (const QString& elf : unpacked + built) {
    // The loader replaces $ORIGIN with the folder of the file itself. This loop accepts either
    // form, or no entry at all; the two exact comparisons after it fix which form the program and
    // data/app.so need, the latter lying one folder deeper.
    for (const QString& path : searchPaths(elf))
      EXPECT_TRUE(path == "$ORIGIN" || path == "$ORIGIN/..") << elf.toStdString() << ": " << path.toStdString();
  }
  EXPECT_EQ(searchPaths(programDir() + "/vellora_mobile"), QStringList{"$ORIGIN"});
  EXPECT_EQ(searchPaths(programDir() + "/data/app.so"), QStringList{"$ORIGIN/.."});

  // Every library resolves, none from the build or the sources, ours from the unpacked folder.
  for (const QString& elf : unpacked) {
    const Outcome r = run("ldd", {elf});
    EXPECT_EQ(r.code, 0) << elf.toStdString() << r.err.toStdString();
    // ldd can exit with 0 while it lists a missing library, so its text is checked as well as its
    // code.
    EXPECT_FALSE(r.out.contains("not found")) << elf.toStdString() << "\n" << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(kBuild) || r.out.contains(kSource)) << elf.toStdString() << "\n" << r.out.toStdString();
    if (elf.endsWith("vellora_mobile") || elf.endsWith("app.so")) {
      static const QRegularExpression engine(R"(libvellora_engine\.so => (\S+))");
      const QString found = engine.match(r.out).captured(1);
      // A library found through $ORIGIN/.. is printed with "data/.." in its path. Canonical paths
      // make that equal to the direct one.
      EXPECT_EQ(QFileInfo(found).canonicalFilePath(), QFileInfo(programDir() + "/libvellora_engine.so").canonicalFilePath())
          << elf.toStdString() << "\n" << r.out.toStdString();
    }
  }
}

TEST_F(DebianPackage, MenuEntryMetainfoAndIconValidate) {
  const QString desktop = root_ + "/usr/share/applications/" + kAppId + ".desktop";
  const QString metainfo = root_ + "/usr/share/metainfo/" + kAppId + ".metainfo.xml";
  const Outcome d = run("desktop-file-validate", {desktop});
  EXPECT_EQ(d.code, 0) << d.out.toStdString() << d.err.toStdString();
  // The validator can print warnings and still exit with 0, so its output must be empty too.
  EXPECT_TRUE(d.out.trimmed().isEmpty()) << "no warnings: " << d.out.toStdString();
  const Outcome a = run("appstreamcli", {"validate", "--no-net", "--explain", metainfo});
  EXPECT_EQ(a.code, 0) << a.out.toStdString() << a.err.toStdString();

  QFile file(desktop);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QMap<QString, QString> entry;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    // Only the first equals sign splits a line, so a value may contain more of them. Comments
    // without one and group headers are skipped. Groups are not kept apart: a key repeated in a
    // later group replaces the earlier value.
    const int equals = line.indexOf('=');
    if (equals > 0) entry.insert(line.left(equals), line.mid(equals + 1));
  }
  EXPECT_EQ(entry.value("Name"), "فيلورا");
  EXPECT_EQ(entry.value("Name[en]"), "Vellora");
  EXPECT_EQ(entry.value("Exec"), "vellora") << "the launcher in /usr/bin";
  // exists() follows the link, so this also proves that the program behind the launcher was
  // unpacked.
  EXPECT_TRUE(QFileInfo::exists(root_ + "/usr/bin/vellora"));
  EXPECT_EQ(entry.value("Categories"), "Education;");
  EXPECT_EQ(entry.value("Icon"), kAppId);
  EXPECT_EQ(entry.value("StartupWMClass"), "vellora");

  QFile xml(metainfo);
  ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(xml.readAll());
  EXPECT_TRUE(text.contains("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"));
  EXPECT_TRUE(text.contains("<release version=\"" VELLORA_VERSION_TEXT "\""));
  // The screenshots it names are ours, kept in the sources.
  static const QRegularExpression image(R"(<image>[^<]*/screenshots/([^<]+)</image>)");
  int screenshots = 0;
  // The counter advances with each match, and the check after the loop needs at least one.
  // Otherwise a changed address pattern would match nothing and the loop would pass without
  // looking at a file.
  for (auto m = image.globalMatch(text); m.hasNext(); ++screenshots) {
    const QString name = m.next().captured(1);
    EXPECT_TRUE(QFileInfo::exists(kSource + "/packaging/linux/screenshots/" + name)) << name.toStdString();
  }
  EXPECT_GE(screenshots, 1);
}

TEST_F(DebianPackage, VersionAndHelpWithoutADisplay) {
  QProcessEnvironment env = cleanEnvironment();
  // QT_QPA_PLATFORM goes too, since a value such as "offscreen" would let a program that starts
  // its user interface before reading its options pass unnoticed.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(name);
  const Outcome version = run(root_ + "/usr/bin/vellora", {"--version"}, env);
  EXPECT_EQ(version.code, 0) << version.err.toStdString();
  EXPECT_EQ(version.out, "vellora " VELLORA_VERSION_TEXT "\n");
  const Outcome help = run(root_ + "/usr/bin/vellora", {"--help"}, env);
  EXPECT_EQ(help.code, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.contains("/etc/xdg")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
}

// The unpacked program, started by its launcher with the school's settings in a system configuration folder,
// draws its first frame against the unpacked demo server; nothing of the build is mapped into it.
TEST_F(DebianPackage, UnpackedProgramReachesItsFirstFrame) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs a display: run it through ./test";
  Devserver devserver({}, root_ + "/usr/bin/lms-devserver");
  ASSERT_TRUE(devserver.running());

  QTemporaryDir etc;
  QDir().mkpath(etc.filePath("xdg/vellora"));
  QFile school(etc.filePath("xdg/vellora/deployment.json"));
  ASSERT_TRUE(school.open(QIODevice::WriteOnly));
  // The server's port is known only once it runs, so the settings file is written now. It is
  // closed before the client starts, which puts its content on disk.
  school.write(QString(R"({"server_origin": "%1", "api_key": "VELLORADEV"})").arg(devserver.origin()).toUtf8());
  school.close();

  Client::Options options;
  options.program = root_ + "/usr/bin/vellora";
  // serverOrigin stays empty and cleanEnvironment() drops VELLORA_SERVER_ORIGIN, so the address is
  // left to the settings file. The caches go to the temporary folder, where no compiled QML from
  // an earlier run can be picked up. That folder is declared before the client and so outlives it.
  options.environment = cleanEnvironment();
  options.environment.insert("XDG_CONFIG_DIRS", etc.filePath("xdg"));
  options.environment.insert("XDG_CACHE_HOME", etc.filePath("cache"));
  options.environment.insert("QML_DISK_CACHE_PATH", etc.filePath("cache/qml"));
  Client client(options);
  ASSERT_TRUE(client.connected()) << client.standardError().toStdString();

  bool shown = false;
  QElapsedTimer timer;
  timer.start();
  // The assignment inside the condition keeps the last answer for the assertion below. The client
  // is a separate process, so sleeping here does not hold up its drawing.
  while (!(shown = client.command({{"cmd", "ping"}}).value("visible").toBool()) && timer.elapsed() < 20000)
    QThread::msleep(100);
  ASSERT_TRUE(shown) << "the window is shown once the first frame is drawn\n" << client.standardError().toStdString();
  EXPECT_TRUE(client.waitFor("splashScreen", 5000));
  // The request gets ten seconds of its own, whatever the wait for the first frame used up.
  timer.restart();
  while (!devserver.requestedPaths().contains("/api/settings") && timer.elapsed() < 10000) QThread::msleep(100);
  EXPECT_TRUE(devserver.requestedPaths().contains("/api/settings")) << "the school's server is asked";

  // What the process has mapped: ours from the unpacked folder, nothing from the build or the sources.
  QFile maps(QString("/proc/%1/maps").arg(client.pid()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QString mapped = QString::fromUtf8(maps.readAll());
  for (const QString& line : mapped.split('\n', Qt::SkipEmptyParts))
    EXPECT_FALSE(line.contains(kBuild) || line.contains(kSource)) << line.toStdString();
  for (const QString& ours : {"/vellora_mobile", "/libvellora_engine.so", "/data/app.so", "/libvellora_webview.so"})
    EXPECT_TRUE(mapped.contains(programDir() + ours)) << ours.toStdString();

  // The window's class is the menu entry's StartupWMClass, so the desktop groups it under the entry.
  const Outcome tree = run("xwininfo", {"-root", "-tree"});
  // xwininfo prints a window's instance name and class as a quoted pair; both must be "vellora".
  EXPECT_TRUE(tree.out.contains("(\"vellora\" \"vellora\")")) << tree.out.toStdString();

  // The error output is taken before closing, so the message of a bad exit code shows what the
  // client had written until then.
  const QByteArray errors = client.standardError();
  EXPECT_EQ(client.closeAndWait(), 0) << errors.toStdString();
}

}  // namespace
