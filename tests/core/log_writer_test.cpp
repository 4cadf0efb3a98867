// The log writer: wide formatting as on the product's home platform, and lines through the log module.
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "core/log_writer.h"
#include "suite_install.h"

namespace fpsuite {
void PrintTo(const LogLine& line, std::ostream* os) {
  *os << line.level.toStdString() << "/" << line.name.toStdString() << "/" << line.message.toStdString();
}
}  // namespace fpsuite

namespace {

QString text(const std::wstring& s) { return QString::fromStdWString(s); }

TEST(LogFormat, ConversionsTakeWideStrings) {
  const wchar_t* nonAscii = L"caf\u00e9 \u4e2d\u6587 \U0001F600";
  struct Case {
    std::wstring formatted;
    QString expected;
  } cases[] = {
      {formatLogText(L"XCefClient::OnLoadEnd", L"plain"), "[XCefClient::OnLoadEnd]plain"},
      {formatLogText(L"W", L"%d items, code %d", 42, -7), "[W]42 items, code -7"},
      {formatLogText(L"W", L"url: %s", L"https://example.test/"), "[W]url: https://example.test/"},
      {formatLogText(L"W", L"%s|%ls", nonAscii, nonAscii), "[W]" + QString::fromWCharArray(nonAscii) + "|" +
                                                                QString::fromWCharArray(nonAscii)},
      {formatLogText(L"W", L"[%5s][%-4ls][%.2s]", L"ab", L"cd", L"efgh"), "[W][   ab][cd  ][ef]"},
      {formatLogText(L"W", L"100%% %%s %d", 3), "[W]100% %s 3"},
      {formatLogText(L"W", L"%c%lc", L'\u00e9', L'x'), QString::fromWCharArray(L"[W]\u00e9x")},
      {formatLogText(L"W", L"%2$s %1$d", 5, L"five"), "[W]five 5"},
      {formatLogText(L"W", L"%lld %u", 1LL << 40, 7u), "[W]1099511627776 7"},
      {formatLogText(nullptr, L"x"), "[]x"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.formatted), c.expected);
}

TEST(LogFormat, LongTextHasNoLineLimit) {
  const std::wstring big(100000, L'z');
  EXPECT_EQ(formatLogText(L"W", L"%s!", big.c_str()), L"[W]" + big + L"!");
}

// A URL in a log line shows no credentials: what the browser would read as the user name and password
// before the host is cut out, and every other character stays.
TEST(LogFormat, AUrlShowsNoCredentials) {
  const struct {
    const char* url;
    const char* logged;
  } cases[] = {
      {"https://user:secret@example.com/a?b#c", "https://example.com/a?b#c"},
      {"http://user@example.com", "http://example.com"},
      {"https://a@b:c@example.com:8443/x", "https://example.com:8443/x"},  // the last "@" ends them
      {"  HTTP:\\\\user:pw@Example.COM\\p", "  HTTP:\\\\Example.COM\\p"},  // as the browser reads slashes
      {"http:user:pw@example.com/", "http:example.com/"},                      // a special scheme needs none
      {"ftp://u:p@files.example.com/", "ftp://files.example.com/"},
      {"foo://u:p@host/path", "foo://host/path"},
      {"https://example.com/path@not-a-user", "https://example.com/path@not-a-user"},
      {"https://example.com?to=a@b", "https://example.com?to=a@b"},
      {"https://example.com#a@b", "https://example.com#a@b"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},  // no host: nothing to cut
      {"foo:\\\\u@host", "foo:\\\\u@host"},                                  // a backslash is plain here
      {"about:blank", "about:blank"},
      {"not a url@all", "not a url@all"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(logSafeUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.logged)) << c.url;
}

TEST(LogFormat, AFormatThatCannotBeFormattedGivesTheEmptyString) {
  // A narrow argument ("%hs") that is not valid text cannot be converted to wide characters.
  EXPECT_EQ(formatLogText(L"W", L"bad %hs", "\xff\xfe"), std::wstring());
  EXPECT_EQ(formatLogText(L"W", nullptr), std::wstring());
}

// The log module is loaded once per process: each of the two tests below needs its own process (ctest
// runs every test on its own).
TEST(LogModule, LinesReachTheLogModuleFromManyThreads) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  logInfo(logName(), formatLogText(L"A::B", L"%s %d", L"one", 1));
  logWarning(logName(), formatLogText(L"C::D", L"\u00e9"));
  logInfo(logName(), formatLogText(L"E", L"bad %hs", "\xff"));
  int evaluated = 0;
  FRAMEPORT_LOG_INFO(L"F", L"%d", ++evaluated);
  FRAMEPORT_LOG_WARNING(L"G", L"%s", L"two");
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(install.logLines(), (std::vector<fpsuite::LogLine>{{"Info", "frameport", "[A::B]one 1"},
                                                                {"Warning", "frameport", QString::fromWCharArray(L"[C::D]\u00e9")},
                                                                {"Info", "frameport", ""},
                                                                {"Info", "frameport", "[F]1"},
                                                                {"Warning", "frameport", "[G]two"}}));
  const XLogModule& module = logModule();
  EXPECT_NE(module.writeMsg, nullptr);
  EXPECT_NE(module.writeMsgFmtW, nullptr);
  EXPECT_NE(module.getVraLogSavePath, nullptr);

  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) logInfo(logName(), formatLogText(L"T", L"%d.%d", t, i));
    });
  for (auto& thread : threads) thread.join();
  // Every line formatted on its own thread arrives whole, once.
  const auto lines = install.logLines();
  ASSERT_EQ(lines.size(), 5u + 600u);
  QStringList expected, received;
  for (int t = 0; t < 6; ++t)
    for (int i = 0; i < 100; ++i) expected << QString("[T]%1.%2").arg(t).arg(i);
  for (size_t n = 5; n < lines.size(); ++n) {
    EXPECT_EQ(lines[n].level, "Info");
    EXPECT_EQ(lines[n].name, "frameport");
    received << lines[n].message;
  }
  expected.sort();
  received.sort();
  EXPECT_EQ(received, expected);
}

// Writes one line when destroyed: made before the log module is first used, it is destroyed after
// every static made later, as a thread or a static still logging while the process exits would be.
struct LineAtExit {
  ~LineAtExit() { logInfo(logName(), formatLogText(L"Exit", L"still logging")); }
};

TEST(LogModule, StaysLoadedWhileTheProcessExits) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  EXPECT_EXIT(
      {
        static LineAtExit lineAtExit;
        logInfo(logName(), formatLogText(L"Run", L"first"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(install.logLines(), (std::vector<fpsuite::LogLine>{{"Info", "frameport", "[Run]first"},
                                                                {"Info", "frameport", "[Exit]still logging"}}));
}

TEST(LogModule, MissingModuleWritesNothingAndIsNotSearchedAgain) {
  fpsuite::SuiteInstall::Options options;
  options.logModule = false;
  fpsuite::SuiteInstall install(options);
  ASSERT_TRUE(install.isValid());
  logWarning(logName(), formatLogText(L"W", L"lost"));
  EXPECT_EQ(logModule().writeMsg, nullptr);
  EXPECT_FALSE(logWritable());
  // Without a module the lazy lines evaluate nothing.
  int evaluated = 0;
  FRAMEPORT_LOG_INFO(L"W", L"%d", ++evaluated);
  FRAMEPORT_LOG_WARNING(L"W", L"%d", ++evaluated);
  EXPECT_EQ(evaluated, 0);
  // The module appears later: the process keeps its first answer.
  ASSERT_TRUE(install.installFile(install.moduleDir() + "/vralog.dll", "vralog.dll"));
  logWarning(logName(), formatLogText(L"W", L"still lost"));
  EXPECT_EQ(logModule().writeMsg, nullptr);
  EXPECT_FALSE(QFile::exists(install.logFilePath()));
}

}  // namespace
