// The file-backed registry of the Windows stand-in.
#include <cstring>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fpwin_testing.h>
#include <windows.h>

namespace {

class WinRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    write("; a comment\n"
          "[HKEY_CURRENT_USER\\Software\\Corvane\\Ordala\\6.0\\Common]\n"
          "InstallRoot=sz:/opt/su\xc3\xa9te\n"
          "Expand=expand_sz:%HOME%/x\n"
          "Number=dword:0x2A\n"
          "Raw=hex(1):41,00,42,00\n"
          "Binary=hex:01,02,03\n"
          "Broken=hex:zz\n"
          "@=sz:default\n"
          "[HKLM\\Software\\Deep\\Below\\Key]\r\n"
          "Value=dword:7\r\n");
  }
  void TearDown() override { fpwin::setRegistryFile(std::wstring()); }
  void write(const QByteArray& text) {
    ASSERT_TRUE(fpwin::useRegistryText((dir_.path() + "/registry.ini").toStdWString(), text.toStdString()));
  }
  HKEY open(HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    return RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
  }
  QTemporaryDir dir_;
};

TEST_F(WinRegistry, KeysExistWhenTheyOrTheirSubkeysHaveASection) {
  struct Case {
    HKEY root;
    const wchar_t* path;
    bool exists;
  } cases[] = {
      {HKEY_CURRENT_USER, L"Software\\Corvane\\Ordala\\6.0\\Common", true},
      {HKEY_CURRENT_USER, L"software\\CORVANE\\ordala\\6.0\\common", true},
      {HKEY_CURRENT_USER, L"Software\\Corvane", true},
      {HKEY_CURRENT_USER, L"Software\\Corv", false},
      {HKEY_LOCAL_MACHINE, L"Software\\Corvane\\Ordala\\6.0\\Common", false},
      {HKEY_LOCAL_MACHINE, L"Software\\Deep\\Below\\Key", true},
      {HKEY_LOCAL_MACHINE, L"Software\\Deep", true},
  };
  for (const Case& c : cases) {
    HKEY key = open(c.root, c.path);
    EXPECT_EQ(key != nullptr, c.exists) << QString::fromWCharArray(c.path).toStdString();
    if (key) {
      EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
  }
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(nullptr, L"Software", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  fpwin::setRegistryFile(dir_.path().toStdWString() + L"/missing.ini");
  EXPECT_EQ(open(HKEY_CURRENT_USER, L"Software\\Corvane"), nullptr);
}

TEST_F(WinRegistry, ValuesKeepTheirTypeAndUtf16Bytes) {
  HKEY key = open(HKEY_CURRENT_USER, L"Software\\Corvane\\Ordala\\6.0\\Common");
  ASSERT_NE(key, nullptr);
  const QString text = QString::fromUtf8("/opt/su\xc3\xa9te");
  QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  utf16.append(2, '\0');
  struct Case {
    const wchar_t* name;
    DWORD type;
    QByteArray data;
  } cases[] = {
      {L"InstallRoot", REG_SZ, utf16},
      {L"installroot", REG_SZ, utf16},
      {L"Number", REG_DWORD, QByteArray("\x2a\0\0\0", 4)},
      {L"Raw", REG_SZ, QByteArray("A\0B\0", 4)},  // no terminator
      {L"Binary", REG_BINARY, QByteArray("\1\2\3", 3)},
      {nullptr, REG_SZ, QByteArray("d\0e\0f\0a\0u\0l\0t\0\0\0", 16)},
  };
  for (const Case& c : cases) {
    BYTE buffer[64] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), int(size)), c.data);
  }
  DWORD type = 0;
  BYTE buffer[4];
  DWORD size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, L"Expand", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_EXPAND_SZ));
  EXPECT_EQ(size, 18u) << "size query without data";
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExW(key, L"Expand", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 18u);
  EXPECT_EQ(RegQueryValueExW(key, L"Broken", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(key, L"Number", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(WinRegistry, FileLocationFromTheEnvironment) {
  fpwin::setRegistryFile(std::wstring());
  qputenv("FRAMEPORT_REGISTRY_FILE", QFile::encodeName(dir_.path() + "/registry.ini"));
  HKEY key = open(HKEY_LOCAL_MACHINE, L"Software\\Deep\\Below\\Key");
  EXPECT_NE(key, nullptr);
  if (key) RegCloseKey(key);
  qunsetenv("FRAMEPORT_REGISTRY_FILE");
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, L"Software\\Deep\\Below\\Key"), nullptr);
}

}  // namespace
