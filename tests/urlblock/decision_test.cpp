// The block decision: the table, the URL kinds, the allow-lists, decisions per frame and their borrowing.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/interfaces/jsapi_entry.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/url_allow_lists.h"
#include "urlblock_test_support.h"

using namespace urlblock_test;

namespace {

// One suite install for the whole process: the allow-lists read its folders once.
fpsuite::SuiteInstall* g_suite = nullptr;

QString home() { return g_suite->tempDir() + QStringLiteral("/home"); }

class SuiteEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_suite = new fpsuite::SuiteInstall(suiteOptions());
    ASSERT_TRUE(g_suite->isValid()) << g_suite->errorString().toStdString();
    installNetworkModule(*g_suite);
    g_suite->setConfig(QStringLiteral("dirs/launch"), g_suite->root());
    g_suite->setConfig(QStringLiteral("dirs/corvaneHome"), home());
    g_suite->setConfig(QStringLiteral("dirs/officeData"), home() + QStringLiteral("/officedata"));
    g_suite->setConfig(QStringLiteral("addins/addin.example"), QStringList{QStringLiteral("*")});
    g_suite->setConfig(QStringLiteral("addins/appaddin.example"), QStringList{QStringLiteral("myapp")});
    for (const char* folder : {"/tilo/webaddons", "/tilo/webaddons2", "/tilo/jsaddons", "/pdf/jsaddons",
                               "/tilo/addons/pool/win-i386"}) {
      QDir().mkpath(home() + QString::fromUtf8(folder));
    }
    ASSERT_TRUE(writeFile(g_suite->xblockhostDir() + QStringLiteral("/xblockhost.ini"),
                          signRules("[level0]\n"
                                    "trusted.example=1\n"
                                    ".corp.example=1\n"
                                    "addin.example=1\n"
                                    "xn--bcher-kva.example=1\n"
                                    "127.0.0.1=1\n"
                                    "fass.example=1\n"
                                    "[level1]\n"
                                    "low.example=1\n"
                                    ".corp.example=1\n"
                                    "[webextesion]\n"
                                    "Shapes.Example=1\n")));
  }
  void TearDown() override {
    delete g_suite;
    g_suite = nullptr;
  }
};

class DecisionTest : public ::testing::Test {
 protected:
  void TearDown() override { SetIntranet(false); }

  int check(int level, const QString& url, int64_t frameId = 1, bool main = true, const QString& appId = QString(),
            int browserId = 1) {
    HostFrame frame(frameId);
    return manager_.CheckUrl(level, url, browserId, &frame, main, appId);
  }

  XJSCefUrlBlockManager manager_;
};

// Host levels by host (unruled hosts answer "unknown": no check service is configured).
constexpr const char* kHostOfLevel[] = {"https://trusted.example/", "https://low.example/", "https://unknown.example/"};

TEST(DecisionTableTest, ReasonByLevelAndHostLevel) {
  struct Row {
    int level;
    int hostLevel;
    bool main;
    const char* appId;
    int reason;
  } rows[] = {
      {0, 0, true, "", 0},           {0, 1, true, "", 2},          {0, 1, false, "", 0},
      {0, 2, true, "", 2},           {0, 2, true, "xjsribbon", 0}, {0, 2, true, "XJSRIBBON", 2},
      {0, 2, true, "xloginwebviewcontainer", 3},                   {0, 3, true, "", 4},
      {0, -1, true, "", 4},          {0, 6, false, "", 4},         {1, 0, true, "", 0},
      {1, 1, true, "", 0},           {1, 2, true, "", 2},          {1, 2, false, "xwebshapecefhandler", 3},
      {1, 3, true, "", 4},           {1, 9, true, "", 4},          {2, 0, true, "", 0},
      {2, 1, true, "", 0},           {2, 2, true, "", 3},          {2, 3, true, "", 4},
      {2, -5, true, "", 4},          {3, 0, true, "", 3},          {3, 1, false, "", 3},
      {3, 2, true, "", 3},           {3, 3, true, "", 4},          {3, 7, true, "", 3},
      {5, 0, true, "", 2},           {-1, 1, true, "", 2},         {4, 2, true, "xloginwebviewcontainer", 2},
      {5, 3, true, "", 4},           {5, 8, true, "", 2},
  };
  for (const Row& row : rows) {
    const QString appId = QString::fromUtf8(row.appId);
    EXPECT_EQ(urlBlockReasonFor(row.level, row.hostLevel, row.main, appId, isRestrictedContainer(appId)), row.reason)
        << "level " << row.level << " host level " << row.hostLevel << " main " << row.main << " app " << row.appId;
  }
}

TEST_F(DecisionTest, HostLevelsComeFromTheRulesAndTheDecisionIsRecorded) {
  struct Case {
    int level;
    int hostLevel;
    bool main;
    int reason;
  } cases[] = {{0, 0, true, 0}, {0, 1, true, 2}, {0, 1, false, 0}, {0, 2, true, 2},
               {1, 1, true, 0}, {1, 2, true, 2}, {2, 2, true, 3}, {3, 0, true, 3}, {5, 0, true, 2}};
  int64_t frame = 10;
  for (const Case& c : cases) {
    ++frame;
    EXPECT_EQ(check(c.level, QString::fromUtf8(kHostOfLevel[c.hostLevel]), frame, c.main), c.reason)
        << "level " << c.level << " host level " << c.hostLevel;
    EXPECT_EQ(manager_.GetFrameBlockReason(1, frame), c.reason);
  }
  // A domain pattern covers the bare domain; level0 wins over level1 for the same pattern.
  EXPECT_EQ(check(0, QStringLiteral("https://corp.example/"), 40), 0);
  EXPECT_EQ(check(0, QStringLiteral("https://deep.a.corp.example/"), 41), 0);
  EXPECT_EQ(check(0, QStringLiteral("https://notcorp.example/"), 42), 2);
}

TEST_F(DecisionTest, AddinTrustExemptsWithoutRecording) {
  EXPECT_EQ(check(3, QStringLiteral("https://addin.example/"), 7), 0);
  EXPECT_EQ(check(3, QStringLiteral("https://appaddin.example/"), 8, true, QStringLiteral("myapp")), 0);
  EXPECT_EQ(check(3, QStringLiteral("https://appaddin.example/"), 9, true, QStringLiteral("other")), 3);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 7), 0);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 8), 0);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 9), 3);
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 7, QStringLiteral("addin.example")));
}

TEST_F(DecisionTest, UrlKinds) {
  const QString inside = QUrl::fromLocalFile(home() + QStringLiteral("/tilo/webaddons/page.html")).toString();
  struct Case {
    QString url;
    int reason;
  } cases[] = {
      {QStringLiteral("VRAPDF:open?x=1"), 0},
      {QStringLiteral("devtools://devtools/inspector.html"), 0},
      {QStringLiteral("about:blank"), 6},
      {QStringLiteral("javascript:alert(1)"), 6},
      {QStringLiteral("ftp://trusted.example/"), 6},
      {QStringLiteral("HTTPS://TRUSTED.EXAMPLE/"), 0},
      {QStringLiteral("hTTp://trusted.example:8080/x"), 0},
      {QStringLiteral("http://[::1"), 1},
      {QStringLiteral("https://exa mple.com/"), 1},
      {QStringLiteral("vrapdf://[bad"), 0},
      {inside, 0},
      {QUrl::fromLocalFile(home() + QStringLiteral("/tilo/webaddons/../../secret.txt")).toString(), 4},
      {QStringLiteral("file:///etc/passwd"), 4},
      // A NUL ends the path for the system: the folder's own name with more after it is not the folder.
      {QUrl::fromLocalFile(home() + QStringLiteral("/tilo/webaddons")).toString() + QStringLiteral("%00x/page.html"), 4},
      {inside + QStringLiteral("%00.txt"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(check(0, c.url, 5), c.reason) << c.url.toStdString();
}

TEST_F(DecisionTest, FileRootsNeedASeparatorAndAnEmptyRootAllowsNothing) {
  struct Case {
    QString path;
    bool allowed;
  } cases[] = {
      {home() + QStringLiteral("/tilo/webaddons"), true},
      {home() + QStringLiteral("/tilo/webaddons/a/b.html"), true},
      {home() + QStringLiteral("/TILO/WebAddons/x.html"), true},
      {home() + QStringLiteral("/tilo/webaddons2/x.html"), false},
      {home() + QStringLiteral("/tilo/webaddons.html"), false},
      {home() + QStringLiteral("/tilo/jsaddons/x.js"), true},
      {home() + QStringLiteral("/pdf/jsaddons/x.js"), false},  // the cloud switch is off
      {home() + QStringLiteral("/tilo/addons/pool/win-i386/a/index.html"), true},
      {home() + QStringLiteral("/officedata/page.html"), true},
      {g_suite->root() + QStringLiteral("/res/page.html"), true},
      {home() + QStringLiteral("/other/x.html"), false},
      {QStringLiteral("/"), false},
      {QString(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isAllowedFilePath(c.path), c.allowed) << c.path.toStdString();
  EXPECT_FALSE(pathIsUnderRoot(QStringLiteral("/anything"), QString()));
  EXPECT_TRUE(pathIsUnderRoot(QStringLiteral("/a/b"), QStringLiteral("/")));
  EXPECT_EQ(pluginPlatformProductName(), QStringLiteral("tilo"));
}

TEST_F(DecisionTest, TrickyUrlsAreJudgedByTheHostTheBrowserLoads) {
  struct Case {
    const char* url;
    int reason;
  } cases[] = {
      {"https://TrUsTeD.ExAmPlE/", 0},
      {"https://trusted.example./", 2},                // a trailing dot is another host name
      {"https://user:pw@trusted.example/", 0},
      {"https://trusted.example@evil.example/", 2},    // user info is not the host
      {"https://evil.example\\@trusted.example/", 2},  // the browser reads "\" as "/"
      {"https://trusted.example\\path", 0},
      {"https://%74rusted.example/", 0},               // percent-encoded host
      {"https://trusted.example:443/", 0},
      {"https://trusted.example.evil.example/", 2},
      {"https://b\xC3\xBC" "cher.example/", 0},          // IDN and its punycode form are one host
      {"https://xn--bcher-kva.example/", 0},
      {"http://127.0.0.1/", 0},
      {"http://0x7f.0.0.1/", 0},
      {"http://[::1]/", 2},
      {"https://trusted.example%2f@evil.example/", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(check(0, QString::fromUtf8(c.url), 3), c.reason) << c.url;
}

TEST_F(DecisionTest, IntranetAllowsEverythingAndKeepsDecisions) {
  EXPECT_EQ(check(0, QStringLiteral("https://unknown.example/"), 4), 2);
  SetIntranet(true);
  EXPECT_EQ(check(0, QStringLiteral("https://unknown.example/"), 5), 0);
  EXPECT_EQ(check(0, QStringLiteral("https://trusted.example/"), 4), 0);
  EXPECT_EQ(check(0, QStringLiteral("file:///etc/passwd"), 4), 0);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 4), 2);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 5), 0);
  SetIntranet(false);
  EXPECT_EQ(check(0, QStringLiteral("https://unknown.example/"), 5), 2);
}

TEST_F(DecisionTest, IntranetSwitchIsSafeFromAnyThread) {
  std::thread toggler([] {
    for (int i = 0; i < 2000; ++i) SetIntranet(i % 2 == 0);
    SetIntranet(false);
  });
  for (int i = 0; i < 200; ++i) {
    const int reason = check(0, QStringLiteral("https://unknown.example/"), 6);
    EXPECT_TRUE(reason == 0 || reason == 2);
  }
  toggler.join();
  EXPECT_EQ(check(0, QStringLiteral("https://unknown.example/"), 6), 2);
}

TEST_F(DecisionTest, NonWebNavigationsKeepTheFramesDecision) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/"), 9), 3);
  EXPECT_EQ(check(2, QStringLiteral("vrapdf:doc"), 9), 0);
  EXPECT_EQ(check(2, QStringLiteral("file:///etc/passwd"), 9), 4);
  EXPECT_EQ(check(2, QStringLiteral("gopher://x/"), 9), 6);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 9), 3);
  EXPECT_EQ(check(2, QStringLiteral("https://trusted.example/"), 9), 0);
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 9), 0);
}

TEST_F(DecisionTest, WebShapeContainersShowOnlyWebExtensionHosts) {
  const QString shape = QStringLiteral("xwebshapecefhandler");
  EXPECT_EQ(check(1, QStringLiteral("https://shapes.example/"), 2, true, shape), 0 + 3);  // listed; unknown host: R
  EXPECT_EQ(check(1, QStringLiteral("https://trusted.example/"), 2, true, shape), 5);
  EXPECT_EQ(manager_.AddWebExtensionUrl(QStringLiteral("https://TRUSTED.example/x")), 0);
  EXPECT_EQ(check(1, QStringLiteral("https://trusted.example/"), 2, true, shape), 0);
  EXPECT_EQ(check(1, QStringLiteral("https://trusted.example/"), 2, true, QStringLiteral("XWEBSHAPECEFHANDLER")), 0);
  EXPECT_EQ(manager_.AddWebExtensionUrl(QStringLiteral("http://[bad")), 1);
}

// A web-extension URL names its host as the browser reads it; one without a host names none.
TEST_F(DecisionTest, WebExtensionUrlsNameTheirHostAsTheBrowserReadsIt) {
  const struct {
    const char* url;
    int result;
  } added[] = {
      {"file:///x/page.html", 1}, {"vrapdf:open", 1},   {"https://", 1},  {"foo:///x", 1},
      {"https://user@/", 1},      {"", 1},              {"   ", 1},       {"https:Ext1.Example/x", 0},
      {"https://ext2.example\\@ignored.example/", 0}, {"https://B\xC3\xBC" "cher2.example/", 0},
  };
  for (const auto& a : added) {
    EXPECT_EQ(manager_.AddWebExtensionUrl(QString::fromUtf8(a.url)), a.result) << a.url;
  }
  const QString shape = QStringLiteral("xwebshapeosrcefhandler");
  const struct {
    const char* url;
    int reason;
  } checks[] = {
      {"https://ext1.example/", 3},
      {"https://ext2.example/", 3},
      {"https://ignored.example/", 5},
      {"https://xn--bcher2-3ya.example/", 3},
      {"https://B\xC3\x9C" "CHER2.example/", 3},
  };
  for (const auto& c : checks) EXPECT_EQ(check(1, QString::fromUtf8(c.url), 2, false, shape), c.reason) << c.url;
}

TEST_F(DecisionTest, BorrowingRemovalAndRestrictedReasons) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/"), 1), 3);
  EXPECT_EQ(check(0, QStringLiteral("https://other.example/"), 2), 2);
  EXPECT_EQ(check(0, QStringLiteral("https://other.example/"), 3, true, QString(), 2), 2);

  EXPECT_FALSE(manager_.IsFrameBlocked(1, 1, QStringLiteral("unknown.example")));  // reason 3
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 1, QStringLiteral("anything")));       // own decision
  // Frame 1 asks for other.example: it borrows frame 2's decision of the same browser.
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 1, QStringLiteral("OTHER.example")));
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 1), 2);
  // Frame 1's own decision, replaced by the borrowed one, still judges its host for other frames.
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 77, QStringLiteral("unknown.example")));
  EXPECT_EQ(manager_.GetFrameBlockReason(1, 77), 3);
  EXPECT_FALSE(manager_.IsFrameBlocked(1, 78, QStringLiteral("nothing.example")));
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 79, QStringLiteral("nothing.example")));

  manager_.RemoveBrowser(1);
  for (int64_t frame : {1, 2, 77}) {
    EXPECT_FALSE(manager_.IsFrameRestricted(1, frame, QStringLiteral("other.example")));
    EXPECT_FALSE(manager_.IsFrameBlocked(1, frame, QStringLiteral("unknown.example")));
  }
  EXPECT_EQ(manager_.GetFrameBlockReason(2, 3), 2);
  EXPECT_TRUE(manager_.IsFrameBlocked(2, 4, QStringLiteral("other.example")));
}

// A restricted page starts a navigation of its own frame that never commits: the page stays loaded and
// must stay restricted for its process messages and router queries.
TEST_F(DecisionTest, ANavigationThatNeverCommitsDoesNotLiftARestriction) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/page"), 5), 3);
  EXPECT_EQ(check(2, QStringLiteral("https://trusted.example/download"), 5), 0);  // cancelled, never commits
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 5, QStringLiteral("unknown.example")));
  EXPECT_EQ(check(0, QStringLiteral("https://other.example/"), 6), 2);
  EXPECT_EQ(check(0, QStringLiteral("https://addin.example/"), 6), 0);  // exempt, never commits
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 6, QStringLiteral("other.example")));
  // The restriction stays with its browser.
  EXPECT_FALSE(manager_.IsFrameRestricted(2, 50, QStringLiteral("unknown.example")));
  manager_.RemoveBrowser(1);
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 5, QStringLiteral("unknown.example")));
}

// Hosts that the browser loads although stricter parsers refuse them, and spellings that the browser
// cleans up: each is judged exactly as an unknown host in the same frame and container, recorded, and
// restricted where the unknown host is.
TEST_F(DecisionTest, WhatTheBrowserLoadsIsNeverJudgedMoreLenientlyThanAnUnknownHost) {
  const QString longLabel(64, QLatin1Char('l'));
  const QString urls[] = {
      QStringLiteral("https://-a.example/"),
      QStringLiteral("https://a-.example/"),
      QStringLiteral("https://") + longLabel + QStringLiteral(".example/"),
      QStringLiteral("https://a..example/"),
      QStringLiteral("https://a%21b.example/"),
      QStringLiteral("https://a%24b.example/"),
      QStringLiteral("http:unknown1.example/"),
      QStringLiteral("https:unknown2.example"),
      QStringLiteral(" \t https://unkn\nown3.example/\r\n "),
      QStringLiteral("https://x@y@unknown4.example/"),
      QStringLiteral("https://unknown5.example:65535/"),
      QString::fromUtf8("https://fa\xC3\x9F.example/"),  // not fass.example, which a rule trusts
  };
  const struct {
    const char* name;
    int level;
    bool main;
    const char* appId;
  } frames[] = {
      {"main frame", 0, true, ""},
      {"sub-frame", 2, false, ""},
      {"login container sub-frame", 1, false, "xloginwebviewcontainer"},
      {"web-shape main frame", 1, true, "xwebshapecefhandler"},
      {"web-shape sub-frame", 2, false, "xwebshapeosrcefhandler"},
  };
  int64_t frameId = 1000;
  for (const auto& f : frames) {
    const QString appId = QString::fromUtf8(f.appId);
    const int unknown = check(f.level, QStringLiteral("https://unknown.example/"), ++frameId, f.main, appId);
    ASSERT_NE(unknown, 0) << f.name;
    for (const QString& url : urls) {
      const int64_t frame = ++frameId;
      const int reason = check(f.level, url, frame, f.main, appId);
      EXPECT_EQ(reason, unknown) << f.name << ": " << url.toStdString();
      if (reason == URL_BLOCK_REASON_NOT_WEB_EXTENSION) continue;  // decided before any host level
      EXPECT_EQ(manager_.GetFrameBlockReason(1, frame), reason) << f.name << ": " << url.toStdString();
      EXPECT_TRUE(manager_.IsFrameRestricted(1, frame, QString())) << f.name << ": " << url.toStdString();
    }
  }
}

// The same host spelt the ways the browser reads as that host is trusted by its rule; texts that the
// browser refuses are never trusted, whatever host they seem to name.
TEST_F(DecisionTest, TrustFollowsTheHostTheBrowserLoads) {
  const struct {
    const char* url;
    int reason;
  } cases[] = {
      {"https:trusted.example/", 0},
      {"https:\\\\trusted.example\\x", 0},
      {"  https://tru\tsted.example/ ", 0},
      {"https://a@b@trusted.example/", 0},
      {"https://TRUSTED.example:443/", 0},
      {"http://0x7f.0.0.1./", 0},
      {"http://2130706433/", 0},
      {"http://0177.0.1/", 0},
      {"https://trusted.example@evil.example/", 2},
      {"https://trusted.example:65536/", 1},
      {"https://trusted.example:99999999999/", 1},
      {"https://trusted.example%00/", 1},
      {"https://trusted.example%/", 1},
      {"https://[trusted.example]/", 1},
      {"https://trusted.example<x/", 1},
      {"https://user@/trusted.example", 1},
      {"http://127.0.0.1.1/", 1},
      {"http://127.0.0.256/", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check(0, QString::fromUtf8(c.url), 20), c.reason) << c.url;
    EXPECT_EQ(check(2, QString::fromUtf8(c.url), 21, false), c.reason == 2 ? 3 : c.reason) << c.url;
  }
}

// Hosts handed in by the browser client are compared in the browser's form, however the client read them.
TEST_F(DecisionTest, FrameQueriesCompareHostsInTheBrowsersForm) {
  EXPECT_EQ(check(0, QString::fromUtf8("https://B\xC3\xBC" "ch.example/"), 30), 2);
  EXPECT_EQ(check(0, QStringLiteral("http://[0:0::1]/"), 31), 2);
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 30, QString::fromUtf8("b\xC3\xBC" "ch.example")));
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 30, QStringLiteral("XN--BCH-HOA.example")));
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 31, QStringLiteral("::1")));
  EXPECT_TRUE(manager_.IsFrameBlocked(1, 32, QStringLiteral("[::1]")));  // borrowed from frame 31
  EXPECT_FALSE(manager_.IsFrameBlocked(1, 33, QStringLiteral("bch.example")));
}

// A decision kept for a page while its frame navigates elsewhere lasts only as long as that navigation
// is pending: a commit or a failure with an error page ends it; a cancel does not.
TEST_F(DecisionTest, AKeptDecisionEndsWhenTheNavigationCommits) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/page"), 5), 3);
  EXPECT_EQ(check(2, QStringLiteral("https://trusted.example/"), 5), 0);
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 5, QStringLiteral("trusted.example")));  // still the old page
  manager_.FrameLoadStarted(2, 5);  // another browser's frame: nothing changes here
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 5, QStringLiteral("trusted.example")));
  manager_.FrameLoadStarted(1, 5);  // the trusted page commits
  EXPECT_EQ(manager_.keptDecisionCount(), 0u);
  EXPECT_FALSE(manager_.IsFrameBlocked(1, 5, QStringLiteral("unknown.example")));
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 5, QStringLiteral("trusted.example")));
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 6, QStringLiteral("unknown.example")));
}

TEST_F(DecisionTest, AFrameAllowedUnderTheIntranetSwitchBorrowsNoEndedRestriction) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/page"), 5), 3);
  EXPECT_EQ(check(2, QStringLiteral("https://trusted.example/"), 5), 0);
  manager_.FrameLoadStarted(1, 5);
  SetIntranet(true);
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/page"), 9), 0);
  manager_.FrameLoadStarted(1, 9);
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 9, QStringLiteral("unknown.example")));
  EXPECT_FALSE(manager_.IsFrameBlocked(1, 9, QStringLiteral("unknown.example")));
}

TEST_F(DecisionTest, ACancelKeepsTheDecisionAndAnErrorPageEndsIt) {
  EXPECT_EQ(check(2, QStringLiteral("https://unknown.example/page"), 5), 3);
  EXPECT_EQ(check(2, QStringLiteral("https://trusted.example/download"), 5), 0);
  manager_.FrameLoadFailed(1, 5, ERR_ABORTED);  // cancelled: the restricted page stays
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 5, QStringLiteral("unknown.example")));
  EXPECT_EQ(check(0, QStringLiteral("https://addin.example/"), 5), 0);  // pending again; the page is the same
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 5, QStringLiteral("addin.example")));
  EXPECT_EQ(manager_.keptDecisionCount(), 1u);
  manager_.FrameLoadFailed(1, 5, ERR_NAME_NOT_RESOLVED);  // the error page replaces the restricted page
  EXPECT_EQ(manager_.keptDecisionCount(), 0u);
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 5, QStringLiteral("addin.example")));
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 7, QStringLiteral("unknown.example")));
}

TEST_F(DecisionTest, KeptDecisionsAreBounded) {
  // One frame navigating to ever new hosts keeps one decision at most, whether or not it commits.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_EQ(check(3, QStringLiteral("https://h%1.corp.example/").arg(i), 1), 3);
    if (i % 2) manager_.FrameLoadStarted(1, 1);
    ASSERT_LE(manager_.keptDecisionCount(), 1u);
  }
  // Frames whose navigations never commit: the oldest kept decisions give way to the newest.
  const int64_t first = 100;
  const int64_t frames = int64_t(XJSCefUrlBlockManager::kMaxKeptDecisions) + 10;
  for (int64_t frame = first; frame < first + frames; ++frame) {
    ASSERT_EQ(check(3, QStringLiteral("https://page%1.corp.example/").arg(frame), frame), 3);
    ASSERT_EQ(check(3, QStringLiteral("https://next%1.corp.example/").arg(frame), frame), 3);
  }
  EXPECT_EQ(manager_.keptDecisionCount(), XJSCefUrlBlockManager::kMaxKeptDecisions);
  EXPECT_FALSE(manager_.IsFrameRestricted(1, 99999, QStringLiteral("page%1.corp.example").arg(first)));
  EXPECT_TRUE(manager_.IsFrameRestricted(1, 99998, QStringLiteral("page%1.corp.example").arg(first + frames - 1)));
  manager_.RemoveBrowser(1);
  EXPECT_EQ(manager_.keptDecisionCount(), 0u);
}

TEST_F(DecisionTest, HostileInputIsDecidedByTheRules) {
  QString manyLabels;  // a host of a million labels, in a URL of 2 MB (the browser's limit)
  for (int i = 0; i < 1000000; ++i) manyLabels += QStringLiteral("a.");
  QString manyInternationalLabels;  // too long to map to the name the browser looks up
  for (int i = 0; i < 300000; ++i) manyInternationalLabels += QString::fromUtf8("b\xC3\xBC.");
  struct Case {
    QString url;
    int reason;
  } cases[] = {
      {QString(), 1},                                  // does not parse, no scheme
      {QStringLiteral(":"), 1},
      {QStringLiteral("https://"), 1},                 // the browser loads no web URL without a host
      {QStringLiteral("https:///x"), 2},               // the browser skips the slashes: host "x"
      {QStringLiteral("file:"), 4},
      {QStringLiteral("file://server/share/x"), 4},
      {QString(100000, QLatin1Char('a')), 1},          // no scheme: nothing can load it
      {QStringLiteral("https://") + QString(70000, QLatin1Char('b')), 2},  // no length limit for a label
      {QStringLiteral("https://") + manyLabels + QStringLiteral("corp.example/"), 0},
      {QStringLiteral("https://") + manyLabels + QStringLiteral("example/"), 2},
      {QStringLiteral("https://") + manyInternationalLabels + QStringLiteral("corp.example/"), 2},  // unknown
      {QStringLiteral("http://%00/"), 1},
      {QStringLiteral("https://trusted.example%00.evil.example/"), 1},
      {QStringLiteral("https://\xFF\xFE"), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(check(1, c.url, 12), c.reason) << c.url.left(80).toStdString();
  EXPECT_EQ(manager_.CheckUrl(0, QStringLiteral("https://unknown.example/"), 1, nullptr, true, QString()), 2);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);
  return RUN_ALL_TESTS();
}
