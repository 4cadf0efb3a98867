// The install-root search: the executable's folder, then suite modules already loaded, then the
// registry's InstallRoot; each candidate must hold "vra.dll".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fpwin_testing.h>
#include <windows.h>

#include "core/install_root.h"

namespace {

QString fromWide(const std::wstring& s) { return QString::fromStdWString(s); }

bool makeRoot(const QString& dir, bool marker = true) {
  if (!QDir().mkpath(dir)) return false;
  if (!marker) return true;
  QFile file(dir + "/vra.dll");
  return file.open(QIODevice::WriteOnly);
}

class InstallRoot : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override { fpwin::setRegistryFile(std::wstring()); }
  // Writes the registry file for this test and points the stand-in at it.
  void registry(const QByteArray& text) {
    ASSERT_TRUE(fpwin::useRegistryText((dir_.path() + "/registry.ini").toStdWString(), text.toStdString()));
  }
  static QByteArray utf16Hex(const QString& text) {
    QStringList bytes;
    for (QChar c : text) {
      bytes << QString::number(c.unicode() & 0xff, 16) << QString::number(c.unicode() >> 8, 16);
    }
    return bytes.join(',').toLatin1();
  }
  QTemporaryDir dir_;
};

struct RegistryCase {
  const char* what;
  const char* text;   // registry file; %R stands for the install folder's parent
  bool found;
};

void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.what; }

class InstallRootRegistry : public InstallRoot, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(InstallRootRegistry, ReadsOnlyAPlainStringOfTheFirstKeyThatOpens) {
  const QString parent = dir_.path() + "/Corvane";
  ASSERT_TRUE(makeRoot(parent + "/ordala6"));
  ASSERT_TRUE(makeRoot(dir_.path() + "/Empty/ordala6", false));
  QByteArray text = GetParam().text;
  text.replace("%R", parent.toUtf8());
  text.replace("%H", utf16Hex(parent));
  text.replace("%E", dir_.path().toUtf8() + "/Empty");
  registry(text);
  EXPECT_EQ(fromWide(installRoot()), GetParam().found ? parent + "/ordala6" : QString()) << GetParam().what;
}

#define HKCU "[HKEY_CURRENT_USER\\Software\\Corvane\\Ordala\\6.0\\Common]\n"
#define HKLM "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ordala\\6.0\\Common]\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallRootRegistry,
    ::testing::Values(
        RegistryCase{"current user", HKCU "InstallRoot=sz:%R\n", true},
        RegistryCase{"machine when the user key is missing", HKLM "InstallRoot=sz:%R\n", true},
        RegistryCase{"user key without the value hides the machine's", HKCU "Other=sz:x\n" HKLM "InstallRoot=sz:%R\n",
                     false},
        RegistryCase{"user key that exists through a subkey",
                     "[HKCU\\Software\\Corvane\\Ordala\\6.0\\Common\\Sub]\nX=dword:1\n" HKLM "InstallRoot=sz:%R\n", false},
        RegistryCase{"user value wins over the machine's", HKCU "InstallRoot=sz:%E\n" HKLM "InstallRoot=sz:%R\n",
                     false},
        RegistryCase{"REG_EXPAND_SZ ignored", HKCU "InstallRoot=expand_sz:%R\n", false},
        RegistryCase{"REG_DWORD ignored", HKCU "InstallRoot=dword:1\n", false},
        RegistryCase{"empty value", HKCU "InstallRoot=sz:\n", false},
        RegistryCase{"folder without vra.dll", HKCU "InstallRoot=sz:%E\n", false},
        RegistryCase{"no key anywhere", "", false},
        RegistryCase{"value without terminator", HKCU "InstallRoot=hex(1):%H\n", true},
        RegistryCase{"bytes after the terminator", HKCU "InstallRoot=hex(1):%H,00,00,41,00\n", true}),
    [](const ::testing::TestParamInfo<RegistryCase>& info) { return "case" + std::to_string(info.index); });

// A value of exactly 1024 bytes without a terminator fills the buffer; it is read up to its end and no
// further. One more character and it does not fit at all.
TEST_F(InstallRoot, RegistryValueFillingTheBufferIsReadWithoutOverrun) {
  QString parent = dir_.path();
  while (parent.size() < 512 - 1) parent += "/" + QString(std::min<int>(200, 512 - int(parent.size()) - 1), 'a');
  ASSERT_EQ(parent.size(), 512);
  ASSERT_TRUE(makeRoot(parent + "/ordala6"));
  registry(HKCU "InstallRoot=hex(1):" + utf16Hex(parent) + "\n");
  EXPECT_EQ(fromWide(installRoot()), parent + "/ordala6");

  QString longer = parent;
  longer.insert(dir_.path().size() + 1, 'b');
  ASSERT_TRUE(makeRoot(longer + "/ordala6"));
  registry(HKCU "InstallRoot=hex(1):" + utf16Hex(longer) + "\n");
  EXPECT_EQ(fromWide(installRoot()), QString()) << "1026 bytes do not fit";
}

TEST_F(InstallRoot, LoadedSuiteModulesComeBeforeTheRegistryInTheirOrder) {
  const QString withMarkerA = dir_.path() + "/a", withMarkerB = dir_.path() + "/b", without = dir_.path() + "/c";
  ASSERT_TRUE(makeRoot(withMarkerA) && makeRoot(withMarkerB) && makeRoot(without, false));
  ASSERT_TRUE(makeRoot(dir_.path() + "/Corvane/ordala6"));
  registry(HKCU "InstallRoot=sz:" + dir_.path().toUtf8() + "/Corvane\n");
  const QString module = QStringLiteral(FRAMEPORT_MODULE_DIR "/vralog.dll");
  for (const QString& target : {without + "/vralite.dll", withMarkerA + "/vralite.dll", withMarkerB + "/xrpt.dll"})
    ASSERT_TRUE(QFile::copy(module, target));

  EXPECT_EQ(fromWide(installRoot()), dir_.path() + "/Corvane/ordala6") << "nothing loaded: the registry";
  EXPECT_EQ(fromWide(installRootFromLoadedModules()), QString());

  HMODULE b = LoadLibraryW((withMarkerB + "/xrpt.dll").toStdWString().c_str());
  HMODULE c = LoadLibraryW((without + "/vralite.dll").toStdWString().c_str());
  ASSERT_TRUE(b && c);
  EXPECT_EQ(fromWide(installRoot()), withMarkerB) << "a folder without vra.dll moves on to the next module";
  FreeLibrary(c);
  HMODULE a = LoadLibraryW((withMarkerA + "/vralite.dll").toStdWString().c_str());
  ASSERT_TRUE(a);
  EXPECT_EQ(fromWide(installRoot()), withMarkerA) << "vralite.dll before xrpt.dll";
  FreeLibrary(a);
  FreeLibrary(b);
  EXPECT_EQ(fromWide(installRootFromLoadedModules()), QString()) << "the search loads nothing itself";
}

QString runProbeFrom(const QString& folder, const QString& registryFile, const QString& name = "probe") {
  const QString probe = folder + "/" + name;
  if (!QFile::copy(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_install_root_probe"), probe)) return "copy failed";
  QFile::setPermissions(probe, QFile::permissions(probe) | QFile::ExeOwner);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("FRAMEPORT_REGISTRY_FILE", registryFile);
  process.setProcessEnvironment(env);
  process.start(probe, QStringList());
  if (!process.waitForFinished(30000)) return "probe did not finish";
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST_F(InstallRoot, ExecutableFolderWinsWhateverTheRegistrySays) {
  const QString exeRoot = dir_.path() + "/host", plainFolder = dir_.path() + "/plain";
  ASSERT_TRUE(makeRoot(exeRoot) && makeRoot(plainFolder, false) && makeRoot(dir_.path() + "/Corvane/ordala6"));
  registry(HKCU "InstallRoot=sz:" + dir_.path().toUtf8() + "/Corvane\n");
  const QString registryFile = dir_.path() + "/registry.ini";
  EXPECT_EQ(runProbeFrom(exeRoot, registryFile), exeRoot);
  EXPECT_EQ(runProbeFrom(plainFolder, registryFile), dir_.path() + "/Corvane/ordala6");
}

// The executable's path is read whole however long it is: a path past 260 characters is read again
// into a larger buffer, whether the folder or only the file name makes it long.
TEST_F(InstallRoot, ExecutableFolderIsFoundPastTwoHundredSixtyCharacters) {
  ASSERT_TRUE(makeRoot(dir_.path() + "/Corvane/ordala6"));
  registry(HKCU "InstallRoot=sz:" + dir_.path().toUtf8() + "/Corvane\n");
  const QString registryFile = dir_.path() + "/registry.ini";
  struct Case {
    const char* what;
    QString folder;
    QString name;
  };
  QString deepFolder = dir_.path() + "/deep";
  while (deepFolder.size() <= 300) deepFolder += "/" + QString(60, 'f');
  const Case cases[] = {
      {"long folder", deepFolder, "probe"},
      {"long file name", dir_.path() + "/short", QString(240, 'n')},
      {"over 520 characters", deepFolder + "/" + QString(200, 'g') + "/" + QString(60, 'h'), QString(200, 'n')},
  };
  for (const Case& c : cases) {
    ASSERT_GT((c.folder + "/" + c.name).size(), 260) << c.what;
    ASSERT_TRUE(makeRoot(c.folder)) << c.what;
    EXPECT_EQ(runProbeFrom(c.folder, registryFile, c.name).toStdString(), c.folder.toStdString()) << c.what;
  }
}

TEST_F(InstallRoot, MarkerCheck) {
  ASSERT_TRUE(makeRoot(dir_.path() + "/yes") && makeRoot(dir_.path() + "/no", false));
  EXPECT_TRUE(isInstallRoot((dir_.path() + "/yes").toStdWString()));
  EXPECT_FALSE(isInstallRoot((dir_.path() + "/no").toStdWString()));
}

}  // namespace
