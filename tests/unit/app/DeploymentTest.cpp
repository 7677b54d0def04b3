// Where the deployment settings come from: the program's folder < the system's < the user's < the environment
// < the command line; files that others can change are refused, unreadable ones skipped, each with a line.
#include "AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the configuration folders and the environment at a private tree for one test, and back after it.
class DeploymentSources : public testing::Test {
 protected:
  // The five variables are saved before being changed, so TearDown can restore them whatever a
  // test does to them. The app's own three are removed, because values from the tester's
  // environment would outrank the files.
  void SetUp() override {
    for (const char* name : kVariables) saved_.push_back(Saved{name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    // The earlier folder in this list matters more, which is why school outranks system in these
    // tests.
    qputenv("XDG_CONFIG_DIRS", (path("etc/school") + ":" + path("etc/xdg")).toUtf8());
    qputenv("XDG_CONFIG_HOME", path("home/config").toUtf8());
    for (const char* name : {"VELLORA_SERVER_ORIGIN", "VELLORA_API_KEY", "VELLORA_APP_DATA_DIR"}) qunsetenv(name);
  }
  void TearDown() override {
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so the
    // separate flag decides between restoring and removing.
    for (const auto& s : saved_) s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
  }

  QString path(const QString& relative) const { return root_.filePath(relative); }
  QString programData() const { return path("program/data"); }
  // Folders by role: the program's data folder, the less and the more important system folder, the user's.
  QString fileOf(const QString& role) const {
    if (role == "program") return programData() + "/deployment.json";
    if (role == "system") return path("etc/xdg/vellora/deployment.json");
    if (role == "school") return path("etc/school/vellora/deployment.json");
    return path("home/config/vellora/deployment.json");
  }
  // The mode is set after writing and by chmod, because the umask could take the write bits for
  // group and others away from a newly created file.
  void write(const QString& role, const QByteArray& json, mode_t mode = 0644) {
    const QString file = fileOf(role);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
    f.close();
    ::chmod(QFile::encodeName(file).constData(), mode);
  }
  // The name becomes the host of the address, so the origin that a test finds tells which file it
  // came from.
  static QByteArray origin(const char* who) {
    return QByteArray("{\"server_origin\": \"https://") + who + ".test\", \"api_key\": \"ABCDEFGHIJ\"}";
  }

  static constexpr const char* kVariables[] = {"XDG_CONFIG_DIRS", "XDG_CONFIG_HOME", "VELLORA_SERVER_ORIGIN",
                                               "VELLORA_API_KEY", "VELLORA_APP_DATA_DIR"};
  struct Saved { const char* name; QByteArray value; bool wasSet; };
  QList<Saved> saved_;
  // GoogleTest makes a new fixture object for each test, so each starts with an empty tree, and
  // this one is removed with its fixture.
  QTemporaryDir root_;
};

TEST_F(DeploymentSources, EachSourceOverridesTheOnesBeforeIt) {
  // Which sources name a server origin, and the one that wins.
  struct Case { bool program, system, school, user, environment, option; const char* expected; };
  // The first six rows add one source at a time. The later ones leave gaps, to show that a source
  // gives way to the next one present, and the last row has no source and leaves the origin empty.
  const Case cases[] = {
      {true, false, false, false, false, false, "https://program.test"},
      {true, true, false, false, false, false, "https://system.test"},
      {true, true, true, false, false, false, "https://school.test"},  // the first of XDG_CONFIG_DIRS wins
      {true, true, true, true, false, false, "https://user.test"},
      {true, true, true, true, true, false, "https://environment.test"},
      {true, true, true, true, true, true, "https://option.test"},
      {false, true, false, false, false, false, "https://system.test"},
      {true, false, false, true, false, false, "https://user.test"},
      {false, false, false, false, true, false, "https://environment.test"},
      {true, true, false, true, false, true, "https://option.test"},
      {false, false, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    // The rows share one tree and one environment, so what the row before left behind is removed
    // first. A leftover of higher rank would win.
    qunsetenv("VELLORA_SERVER_ORIGIN");
    for (const QString role : {"program", "system", "school", "user"}) QFile::remove(fileOf(role));
    if (c.program) write("program", origin("program"));
    if (c.system) write("system", origin("system"));
    if (c.school) write("school", origin("school"));
    if (c.user) write("user", origin("user"));
    if (c.environment) qputenv("VELLORA_SERVER_ORIGIN", "https://environment.test");
    QStringList arguments{"--app-data-dir", path("store")};
    // Here the option and its value are one argument joined by an equals sign; other tests pass
    // them as two.
    if (c.option) arguments << "--server-origin=https://option.test";

    const Deployment d = Deployment::load(programData(), arguments);
    EXPECT_EQ(d.serverOrigin, c.expected) << c.program << c.system << c.school << c.user << c.environment << c.option;
    // The bools add up as 0 or 1. The environment and the option are not files, so the row with
    // all six sources expects 4.
    EXPECT_EQ(d.files.size(), int(c.program + c.system + c.school + c.user));
  }
}

// Settings are merged by key, not by file: the user's file names no origin, so the system's stays,
// and its folder replaces the /p of the program's file.
TEST_F(DeploymentSources, KeysAreLayeredOneByOne) {
  write("program", R"({"server_origin": "https://program.test", "api_key": "PACKAGEKEY", "app_data_dir": "/p"})");
  write("system", R"({"server_origin": "https://school.test/", "api_key": "SCHOOLKEYS"})");
  write("user", R"({"app_data_dir": "/home/student/vellora"})");
  const Deployment d = Deployment::load(programData(), {});
  // The slash at the end of the address in the system file has been removed.
  EXPECT_EQ(d.serverOrigin, "https://school.test");
  EXPECT_EQ(d.apiKey, "SCHOOLKEYS");
  EXPECT_EQ(d.appDataDir, "/home/student/vellora");
  // The files read are listed from the least to the most important. school has none and is left
  // out here, while the candidates below include it.
  EXPECT_EQ(d.files, (QStringList{fileOf("program"), fileOf("system"), fileOf("user")}));
  EXPECT_EQ(Deployment::candidateFiles(programData()),
            (QStringList{fileOf("program"), fileOf("system"), fileOf("school"), fileOf("user")}));
}

TEST_F(DeploymentSources, MissingOrUnreadableFilesGiveWayToTheNextSourceWithALine) {
  write("program", origin("program"));
  {
    const Deployment d = Deployment::load(programData(), {});
    EXPECT_EQ(d.serverOrigin, "https://program.test");
    EXPECT_EQ(d.warnings, (QStringList{"No deployment file at " + fileOf("system") + "; the next source is used.",
                                       "No deployment file at " + fileOf("school") + "; the next source is used."}))
        << "the user's own file is optional and missing silently";
    // Missing files are told as warnings and leave the problems empty, so the settings can still
    // be used.
    EXPECT_TRUE(d.problems.isEmpty());
  }
  // A folder where the file should be cannot be read, whoever runs the test (root reads any file).
  QDir().mkpath(fileOf("system"));
  write("school", origin("school"));
  const Deployment d = Deployment::load(programData(), {});
  EXPECT_EQ(d.serverOrigin, "https://school.test");
  // The school file exists now, so the folder in place of the system file gives the one warning
  // left. A hard assertion, as the first entry is read next.
  ASSERT_EQ(d.warnings.size(), 1) << d.warnings.join('\n').toStdString();
  EXPECT_TRUE(d.warnings[0].startsWith("Could not read the deployment file " + fileOf("system")));
  EXPECT_TRUE(d.warnings[0].endsWith("the next source is used."));
  EXPECT_TRUE(d.problems.isEmpty());

  // A file that is not one JSON object is a problem of the settings (named at start), not a source to skip.
  struct Broken { QByteArray content; QString problem; };
  for (const Broken& broken : {Broken{"{\"server_origin\": ", " is not valid JSON"},
                               Broken{"[\"https://user.test\"]", " must hold one JSON object"}}) {
    write("user", broken.content);
    const Deployment b = Deployment::load(programData(), {});
    ASSERT_EQ(b.problems.size(), 1) << b.problems.join('\n').toStdString();
    EXPECT_TRUE(b.problems[0].startsWith("The deployment file " + fileOf("user") + broken.problem))
        << b.problems[0].toStdString();
    // A broken file adds nothing to the result: even the array that holds an address leaves the
    // school's origin in force.
    EXPECT_EQ(b.serverOrigin, "https://school.test");
  }
}

TEST_F(DeploymentSources, AFileOthersCanChangeIsRefused) {
  // mode of the file, mode of its folder, refused?
  struct Case { mode_t file; mode_t folder; bool refused; };
  // The modes are octal, and write permission for the group (0020) or for others (0002) is what
  // gets a file refused: 0664 has the first, 0646 the second. The folder counts as well, because
  // whoever can write to it can replace the file inside.
  const Case cases[] = {
      {0644, 0755, false}, {0600, 0700, false}, {0444, 0555, false},
      {0664, 0755, true},  {0646, 0755, true},  {0666, 0755, true},
      {0644, 0775, true},  {0644, 0757, true},  {0644, 01777, false},  // a sticky shared folder keeps others out
  };
  write("program", origin("program"));
  const QString folder = QFileInfo(fileOf("system")).absolutePath();
  for (const Case& c : cases) {
    write("system", origin("system"), c.file);
    ::chmod(QFile::encodeName(folder).constData(), c.folder);
    const Deployment d = Deployment::load(programData(), {});
    const QString label = QString::number(c.file, 8) + " in " + QString::number(c.folder, 8);
    // The program's file has a lower rank, so its origin shows up just when the system file was
    // not used.
    EXPECT_EQ(d.serverOrigin, c.refused ? "https://program.test" : "https://system.test") << label.toStdString();
    // value(0) gives an empty string when no problem matches, where indexing an empty list would
    // not be allowed.
    const QString refusal = d.problems.filter("Refused the deployment file " + fileOf("system")).value(0);
    EXPECT_EQ(refusal.isEmpty(), !c.refused) << label.toStdString();
    if (c.refused) {
      EXPECT_TRUE(refusal.contains("writable by other users")) << refusal.toStdString();
      EXPECT_TRUE(refusal.contains("server that receives the student's password")) << refusal.toStdString();
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
  }

  // A file that belongs to another user (only root can hand one over).
  write("system", origin("system"));
  // chown is tried when the first check has found root, and not otherwise. The file has mode 0644
  // in a folder of 0755, which passed above, so the refusal below comes from the owner.
  if (::geteuid() != 0 || ::chown(QFile::encodeName(fileOf("system")).constData(), 65534, 65534) != 0)
    GTEST_SKIP() << "handing a file to another user needs root";
  const Deployment d = Deployment::load(programData(), {});
  EXPECT_EQ(d.serverOrigin, "https://program.test");
  EXPECT_TRUE(d.problems.filter("belongs to another user").size() == 1) << d.problems.join('\n').toStdString();
}

}  // namespace

namespace {

TEST_F(DeploymentSources, PaymentSettingsComeFromTheFilesAndTheirOwnFile) {
  // Two payment keys here and two in the run's own file, with one in common: the merge has to
  // replace the shared key, keep the currency and add the address.
  write("program", R"({"server_origin": "https://program.test", "api_key": "ABCDEFGHIJ",
                       "payments": {"paystack_public_key": "pk_program", "paystack_currency": "ZAR"}})");
  const QString own = path("run/payment-settings.json");
  QDir().mkpath(path("run"));
  {
    // The block closes the file, and so writes out its buffer, before load reads it.
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"paystack_public_key": "pk_run", "sslcommerz_fail_url": "http://127.0.0.1:5/fail"})");
  }
  ::chmod(QFile::encodeName(own).constData(), 0600);
  Deployment d = Deployment::load(programData(), {"vellora", "--payment-settings", own});
  EXPECT_TRUE(d.usable()) << d.problems.join("; ").toStdString();
  EXPECT_EQ(d.payments.value("paystack_public_key").toString(), "pk_run");  // the run's file wins, key by key
  EXPECT_EQ(d.payments.value("paystack_currency").toString(), "ZAR");
  EXPECT_EQ(d.payments.value("sslcommerz_fail_url").toString(), "http://127.0.0.1:5/fail");

  // Missing: the gateways are off, the program still starts. Others can change it: refused.
  EXPECT_TRUE(Deployment::load(programData(), {"vellora", "--payment-settings", path("run/none.json")}).usable());
  ::chmod(QFile::encodeName(own).constData(), 0666);
  // The same file was accepted with mode 0600, so the mode alone makes the difference. Unlike a
  // missing file, a refused one makes the settings unusable.
  EXPECT_FALSE(Deployment::load(programData(), {"vellora", "--payment-settings", own}).usable());
  // payments holds text where an object belongs. That counts against the settings as a whole,
  // although the origin and the key are good.
  write("program", R"({"server_origin": "https://program.test", "api_key": "ABCDEFGHIJ", "payments": "pk"})");
  EXPECT_FALSE(Deployment::load(programData(), {"vellora"}).usable());

  // Provider addresses: https anywhere, plain http on this computer only.
  const std::pair<const char*, bool> addresses[] = {
      {"https://checkout.example.com/pay", true}, {"http://127.0.0.1:4100/checkout", true},
      {"http://localhost/x", true},               {"http://checkout.example.com/pay", false},
      {"file:///tmp/pay.html", false},            {"checkout.example.com/pay", false},
      {"https://user:pw@checkout.example.com/", false}, {"", false}};
  // The scheme and host are not the whole rule: an https address with a user name and password in
  // it is turned down, as are one without a scheme and an empty one.
  for (const auto& [address, usable] : addresses)
    EXPECT_EQ(Deployment::providerAddressUsable(address), usable) << address;
}

}  // namespace
