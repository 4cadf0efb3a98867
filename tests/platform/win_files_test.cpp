// File attributes, deletion, long path names and events of the Windows stand-in.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <windows.h>

namespace {

std::wstring wide(const QString& s) { return s.toStdWString(); }

TEST(WinFiles, AttributesAndDeletion) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + "/vra.dll";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_EQ(GetFileAttributesW(wide(file).c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(wide(dir.path()).c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(wide(dir.path() + "/missing").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(wide(file + "/below").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(L""), INVALID_FILE_ATTRIBUTES);

  SetLastError(0);
  EXPECT_FALSE(DeleteFileW(wide(dir.path()).c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileW(wide(file).c_str()));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(DeleteFileW(wide(file).c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(WinFiles, LongPathNameIsThePathItself) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::wstring path = wide(dir.path());
  wchar_t buffer[1024];
  EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, 1024), DWORD(path.size()));
  EXPECT_EQ(std::wstring(buffer), path);
  EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, 4), DWORD(path.size() + 1)) << "needed size";
  EXPECT_EQ(GetLongPathNameW(wide(dir.path() + "/missing").c_str(), buffer, 1024), 0u);
}

// A character beyond the basic plane is two UTF-16 units on Windows and one wide character here.
TEST(WinFiles, LongPathNameSizesCountUtf16Units) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString face = QString::fromUcs4(U"\U0001F600");
  const QString folder = dir.path() + "/" + face + face;
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::wstring path = wide(folder);
  const DWORD units = DWORD(folder.size());
  ASSERT_EQ(DWORD(path.size()), units - 2);
  std::vector<wchar_t> buffer(units + 1);
  const DWORD sizes[] = {0, units - 1, units};  // units - 1 would hold it counting characters
  for (const DWORD size : sizes)
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer.data(), size), units + 1) << "needed size, given " << size;
  EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer.data(), units + 1), DWORD(path.size()));
  EXPECT_EQ(std::wstring(buffer.data()), path);
}

TEST(WinEvents, AutoAndManualReset) {
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(automatic, 0), DWORD(WAIT_TIMEOUT)) << "an auto-reset event resets on release";

  std::thread setter([&] { SetEvent(manual); });
  EXPECT_EQ(WaitForSingleObject(manual, INFINITE), DWORD(WAIT_OBJECT_0));
  setter.join();
  EXPECT_EQ(WaitForSingleObject(manual, 0), DWORD(WAIT_OBJECT_0)) << "a manual-reset event stays set";
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 10), DWORD(WAIT_TIMEOUT));

  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(automatic));
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, L"named"), nullptr);
}

}  // namespace
