// The online URL check against a real local HTTPS server, through the network module stand-in.

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "urlblock/UrlBlockRulesManager.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/online_answer_cache.h"
#include "url_check_server.h"
#include "urlblock_test_support.h"
#include "xnetwork.h"

using namespace urlblock_test;

namespace {

ScriptedReply answer(const QByteArray& body, int status = 200) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = body;
  return reply;
}

// body with a padding member, n bytes in all.
QByteArray paddedReply(const QByteArray& body, int n) {
  const QByteArray pad = ",\"pad\":\"\"}";
  return body.left(body.size() - 1) + pad.left(8) + QByteArray(n - body.size() - pad.size() + 1, 'x') + pad.mid(8);
}

class OnlineCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_.isValid());
    ASSERT_TRUE(server_.isListening()) << server_.errorString().toStdString();
    installNetworkModule(suite_);
    suite_.setConfig(QStringLiteral("servers/UrlCheckHost"), server_.hostAndPort());
    suite_.setConfig(QStringLiteral("network/extraCaFile"), server_.certificatePath());
    suite_.setConfig(QStringLiteral("product/version"), QStringLiteral("6.0.1.2345"));
  }
  int level(const QString& url) { return manager().GetOnlineHostLevel(url); }
  // Checks wait generously, so that a loaded machine's slow reply still counts; the cases about the
  // wait itself give the product's.
  XJSCefUrlBlockManager& manager(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    if (!manager_) manager_ = std::make_unique<XJSCefUrlBlockManager>(wait);
    return *manager_;
  }

  fpsuite::SuiteInstall suite_{suiteOptions()};
  QTemporaryDir dir_;
  UrlCheckServer server_{dir_.path()};
  std::unique_ptr<XJSCefUrlBlockManager> manager_;
};

TEST_F(OnlineCheckTest, SendsTheExactRequestAndUsesTheAnswer) {
  server_.setReply([](const ReceivedRequest&) { return answer(R"({"data":{"risk_level":1}})"); });
  HostFrame frame(3);
  const QString url = QString::fromUtf8("https://unruled.example/p?q=\"1\"&r=\xC3\xA9");
  EXPECT_EQ(manager().CheckUrl(2, url, 1, &frame, true, QString()), 0);  // risk 1: trusted

  const QList<ReceivedRequest> requests = server_.requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/bus-security/v1/url_check");
  EXPECT_EQ(requests[0].headers.value("host"), server_.hostAndPort().toUtf8());
  EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
  // The URL in the browser's form, which is what the browser loads.
  const QByteArray expected = QByteArray(R"({"app_id":"urlblock-test-host","app_version":"6.0.1.2345","url":")") +
                             R"(https://unruled.example/p?q=%221%22&r=%C3%A9"})";
  EXPECT_EQ(requests[0].body.toStdString(), expected.toStdString());
}

QString sentUrl(const ReceivedRequest& request) {
  return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("url")).toString();
}

// The service reads the URL it is sent with its own parser: it gets the browser's form, so it answers
// for the host that the browser loads.
TEST_F(OnlineCheckTest, TheRequestCarriesTheBrowsersFormOfTheUrl) {
  server_.setReply([](const ReceivedRequest& request) {
    return answer(sentUrl(request).startsWith(QLatin1String("https://evil.example/")) ? R"({"data":{"risk_level":4}})"
                                                                                     : R"({"data":{"risk_level":1}})");
  });
  const struct {
    const char* url;
    const char* sent;
    int reason;
  } cases[] = {
      {"https://evil.example\\@trusted.example/", "https://evil.example/@trusted.example/", 4},
      {"https://evil.example\\@\\@trusted.example/", "https://evil.example/@/@trusted.example/", 4},
      {"  https://Unruled.Example:443/a\tb\n ", "https://unruled.example/ab", 0},
      {"http:unruled2.example/x y", "http://unruled2.example/x%20y", 0},
      {"https://a@b@unruled3.example/", "https://a%40b@unruled3.example/", 0},
      {"https:\\\\evil.example", "https://evil.example/", 4},
  };
  int64_t frameId = 40;
  for (const auto& c : cases) {
    HostFrame frame(++frameId);
    const int before = server_.requests().size();
    EXPECT_EQ(manager().CheckUrl(2, QString::fromUtf8(c.url), 1, &frame, true, QString()), c.reason) << c.url;
    const QList<ReceivedRequest> requests = server_.requests();
    ASSERT_EQ(requests.size(), before + 1) << c.url;
    EXPECT_EQ(sentUrl(requests.back()).toStdString(), c.sent) << c.url;
  }
}

// Spellings that the browser reads as one URL share one remembered answer.
TEST_F(OnlineCheckTest, OneFormServesTheCacheForEverySpelling) {
  server_.setReply([](const ReceivedRequest&) { return answer(R"({"data":{"risk_level":2}})"); });
  for (const char* url : {"https://unruled.example/x", "HTTPS://Unruled.Example:443/x", "https:unruled.example/x",
                          " https://unruled.example\\x\t"}) {
    EXPECT_EQ(level(QString::fromUtf8(url)), 1) << url;
  }
  EXPECT_EQ(server_.requests().size(), 1);
}

TEST_F(OnlineCheckTest, RepliesGiveTheirHostLevel) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    int level;
  } cases[] = {
      {"risk 1", answer(R"({"data":{"risk_level":1}})"), 0},
      {"risk 2", answer(R"({"data":{"risk_level":2}})"), 1},
      {"risk 3", answer(R"({"data":{"risk_level":3}})"), 2},
      {"risk 4", answer(R"({"data":{"risk_level":4}})"), 3},
      {"risk 7 passes through", answer(R"({"data":{"risk_level":7}})"), 6},
      {"risk 0", answer(R"({"data":{"risk_level":0}})"), -1},
      {"no risk level", answer(R"({"data":{}})"), 2},
      {"risk as a string", answer(R"({"data":{"risk_level":"2"}})"), 2},
      {"risk not whole", answer(R"({"data":{"risk_level":1.5}})"), 2},
      {"risk at the top level", answer(R"({"risk_level":1})"), 2},
      {"data not an object", answer(R"({"data":[1]})"), 2},
      {"not JSON", answer("risk_level=1"), 2},
      {"empty body", answer(""), 2},
      {"server error", answer(R"({"data":{"risk_level":1}})", 500), 2},
      {"garbage", [] { ScriptedReply r; r.kind = ScriptedReply::Garbage; return r; }(), 2},
      {"connection closed", [] { ScriptedReply r; r.kind = ScriptedReply::Close; return r; }(), 2},
      {"as long as a reply may be", answer(paddedReply(R"({"data":{"risk_level":4}})", 64 << 10)), 3},
      {"very large body", answer(paddedReply(R"({"data":{"risk_level":4}})", 2 << 20)), 2},
      {"data twice", answer(R"({"data":{"risk_level":1},"data":{"risk_level":4}})"), 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    server_.setReply([&c](const ReceivedRequest&) { return c.reply; });
    // A manager of its own for each case: a connection the server dropped in one case (which the
    // client may still hold for a moment) is not the next case's transport.
    manager_.reset();
    EXPECT_EQ(level(QStringLiteral("https://case%1.example/").arg(++n)), c.level) << c.name;
  }
  EXPECT_GE(server_.requests().size(), n);  // the transport may send a request again after a dropped connection
}

// A reply that names a key twice in one object (which Qt's reader would read, leaking the value it
// replaces) or that is longer than any answer is no answer, and one line says so.
TEST_F(OnlineCheckTest, RepliesWithARepeatedKeyOrTooLongAreRefusedWithOneLine) {
  const QString refused = QStringLiteral("[handleUrlCheckReply]url check reply of %1 bytes refused, %2");
  const struct Case {
    const char* name;
    QByteArray body;
    int level;
    const char* refusal;  // null: read without a line
  } cases[] = {
      {"an answer", R"({"data":{"risk_level":4}})", 3, nullptr},
      {"as long as allowed", paddedReply(R"({"data":{"risk_level":4}})", 64 << 10), 3, nullptr},
      {"one byte too long", paddedReply(R"({"data":{"risk_level":4}})", (64 << 10) + 1), 2, "too long"},
      {"data twice", R"({"data":{"risk_level":1},"data":{"risk_level":4}})", 2, "a key repeated in one object"},
      {"risk level twice", R"({"data":{"risk_level":1,"risk_level":1}})", 2, "a key repeated in one object"},
      {"data twice, once escaped", R"({"data":{"risk_level":1},"d\u0061ta":[]})", 2, "a key repeated in one object"},
      {"repeated keys elsewhere", R"({"data":{"risk_level":1},"extra":[{"k":{},"k":{}}]})", 2,
       "a key repeated in one object"},
      {"the same key in two objects", R"({"data":{"risk_level":1},"more":{"data":{}}})", 0, nullptr},
  };
  for (const Case& c : cases) {
    const size_t before = suite_.logLines().size();
    bool answered = true;
    EXPECT_EQ(hostLevelOfReply(c.body, &answered), c.level) << c.name;
    EXPECT_EQ(answered, c.refusal == nullptr) << c.name;
    QStringList lines;
    for (size_t i = before; i < suite_.logLines().size(); ++i) lines << suite_.logLines()[i].message;
    EXPECT_EQ(lines, c.refusal ? QStringList{refused.arg(c.body.size()).arg(QLatin1String(c.refusal))} : QStringList())
        << c.name;
  }
}

// Real answers are remembered per URL; failures are asked again.
TEST_F(OnlineCheckTest, RemembersRealAnswersOnly) {
  server_.setReply([](const ReceivedRequest& request) {
    return request.body.contains("flaky") ? answer("not json") : answer(R"({"data":{"risk_level":4}})");
  });
  EXPECT_EQ(level(QStringLiteral("https://risky.example/")), 3);
  EXPECT_EQ(level(QStringLiteral("https://risky.example/")), 3);
  EXPECT_EQ(level(QStringLiteral("https://flaky.example/")), 2);
  EXPECT_EQ(level(QStringLiteral("https://flaky.example/")), 2);
  EXPECT_EQ(server_.requests().size(), 3);
  // A URL of many kilobytes is answered but not remembered.
  const QString longUrl = QStringLiteral("https://risky.example/") + QString(8192, QLatin1Char('p'));
  EXPECT_EQ(level(longUrl), 3);
  EXPECT_EQ(level(longUrl), 3);
  EXPECT_EQ(server_.requests().size(), 5);
}

TEST_F(OnlineCheckTest, ALateReplyChangesNothing) {
  server_.setReply([](const ReceivedRequest& request) {
    ScriptedReply reply = answer(R"({"data":{"risk_level":1}})");
    reply.held = request.body.contains("slow");
    return reply;
  });
  manager(kUrlCheckWait);
  EXPECT_EQ(level(QStringLiteral("https://slow.example/")), 2);  // gave up after the product's wait
  server_.release();
  server_.waitForReplies(1);
  server_.setReply([](const ReceivedRequest&) { return answer(R"({"data":{"risk_level":2}})"); });
  // These checks wait the product's 1000 ms too, which a loaded machine may miss (answering 2): what
  // they show is that the worker still sends, and that the late risk 1 (level 0) was not kept.
  EXPECT_NE(level(QStringLiteral("https://next.example/")), 0);
  EXPECT_NE(level(QStringLiteral("https://slow.example/")), 0);  // asked again: the late answer was not kept
  server_.waitForRequests(3);
  EXPECT_EQ(server_.requests().size(), 3);
}

TEST_F(OnlineCheckTest, RefusedConnectionGivesUnknown) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();
  suite_.setConfig(QStringLiteral("servers/UrlCheckHost"), QStringLiteral("127.0.0.1:%1").arg(port));
  EXPECT_EQ(level(QStringLiteral("https://refused.example/")), 2);
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(OnlineCheckTest, WithoutAServerSettingTheDomainLookupNamesTheHost) {
  suite_.setConfig(QStringLiteral("servers/UrlCheckHost"), QVariant());
  suite_.setConfig(QStringLiteral("domains/memberhub"), server_.hostAndPort());
  EXPECT_EQ(level(QStringLiteral("https://looked-up.example/")), 0);
  EXPECT_EQ(server_.requests().size(), 1);
}

TEST_F(OnlineCheckTest, AnUnconfiguredInstallSendsNothing) {
  suite_.setConfig(QStringLiteral("servers/UrlCheckHost"), QVariant());
  EXPECT_EQ(urlCheckServerHost(), urlCheckDefaultHost());
  EXPECT_EQ(level(QStringLiteral("https://quiet.example/")), 2);
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(OnlineCheckTest, WithoutTheNetworkModuleEveryCheckIsUnknown) {
  suite_.setConfig(QStringLiteral("modules/xnetwork"), dir_.filePath(QStringLiteral("missing.dll")));
  manager(kUrlCheckWait);  // nothing answers: the check waits until it gives up
  EXPECT_EQ(level(QStringLiteral("https://nomodule.example/")), 2);
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST(OnlineAnswerCacheTest, AnswersExpireAndTheTableStaysBounded) {
  using namespace std::chrono;
  OnlineAnswerCache cache(2, seconds(60));
  const auto t0 = OnlineAnswerCache::Clock::time_point();
  int level = -1;
  cache.store(QStringLiteral("a"), 0, t0);
  cache.store(QStringLiteral("b"), 1, t0);
  EXPECT_TRUE(cache.find(QStringLiteral("a"), &level, t0 + seconds(59)));  // a is now the most recent
  EXPECT_EQ(level, 0);
  cache.store(QStringLiteral("c"), 3, t0 + seconds(1));  // evicts b, the least recently used
  EXPECT_FALSE(cache.find(QStringLiteral("b"), &level, t0 + seconds(2)));
  EXPECT_TRUE(cache.find(QStringLiteral("c"), &level, t0 + seconds(2)));
  EXPECT_EQ(level, 3);
  EXPECT_FALSE(cache.find(QStringLiteral("a"), &level, t0 + seconds(60)));  // expired
  EXPECT_EQ(cache.size(), 1u);

  // Memory is bounded as well: a URL longer than the limit is not remembered.
  OnlineAnswerCache limited(2, seconds(60), 16);
  const QString longest(16, QLatin1Char('u')), tooLong(17, QLatin1Char('u'));
  limited.store(longest, 1, t0);
  limited.store(tooLong, 1, t0);
  EXPECT_TRUE(limited.find(longest, &level, t0));
  EXPECT_FALSE(limited.find(tooLong, &level, t0));
  EXPECT_EQ(limited.size(), 1u);
}

// The module itself: one callback with the whole body, also for a large one.
TEST_F(OnlineCheckTest, NetworkModuleDeliversTheWholeReplyOnce) {
  const QByteArray big(3 << 20, 'y');
  server_.setReply([&big](const ReceivedRequest&) { return answer(big); });
  INetworkManager* network = loadNetworkManager(QStringLiteral("frameport"), QStringLiteral("0.0.0.0"), QString(), QString());
  ASSERT_NE(network, nullptr);
  QObject context;
  QEventLoop loop;
  int calls = 0, error = -1;
  QByteArray body;
  network->post(QStringLiteral("https://%1/x").arg(server_.hostAndPort()), {}, "{}", &context,
                [&](INetworkReply* reply) {
                  ++calls;
                  error = reply->error();
                  body = reply->body();
                  loop.quit();
                });
  loop.exec();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(body, big);
  network->destroy();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("urlblock-test-host"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
