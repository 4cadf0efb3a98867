// The network module stand-in's bounds: the size of a reply it takes, and requests nobody waits for.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "urlblock/UrlBlockRulesManager.h"
#include "url_check_server.h"
#include "urlblock_test_support.h"
#include "xnetwork.h"

using namespace urlblock_test;

namespace {

// Generous bounds for what must happen at once; they only end a test that would otherwise hang.
constexpr int kGenerousMs = 60000;

// Runs this thread's events (the module's requests start from them) until done() holds; false when it
// does not within the generous bound.
template <typename Done>
bool spinUntil(Done done) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done()) {
    if (elapsed.hasExpired(kGenerousMs)) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

class NetworkModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_.isValid());
    ASSERT_TRUE(server_.isListening()) << server_.errorString().toStdString();
    installNetworkModule(suite_);
    suite_.setConfig(QStringLiteral("network/extraCaFile"), server_.certificatePath());
    // No stall timeout may close a connection the test waits to see closed for another reason.
    suite_.setConfig(QStringLiteral("network/transferTimeoutMs"), QStringLiteral("600000"));
  }
  void TearDown() override {
    if (network_) network_->destroy();
  }
  INetworkManager* network() {
    if (!network_) network_ = loadNetworkManager(QStringLiteral("frameport"), QStringLiteral("0.0.0.0"), QString(), QString());
    return network_;
  }
  QString url() const { return QStringLiteral("https://%1/bus-security/v1/url_check").arg(server_.hostAndPort()); }

  struct Answer {
    int calls = 0;
    int error = -1;
    QByteArray body;
  };
  // Sends one request and runs the event loop until its callback.
  Answer post(QObject* context) {
    Answer answer;
    QEventLoop loop;
    network()->post(url(), {}, "{}", context, [&](INetworkReply* reply) {
      ++answer.calls;
      answer.error = reply->error();
      answer.body = reply->body();
      loop.quit();
    });
    QTimer::singleShot(kGenerousMs, &loop, &QEventLoop::quit);
    loop.exec();
    return answer;
  }

  fpsuite::SuiteInstall suite_{suiteOptions()};
  QTemporaryDir dir_;
  UrlCheckServer server_{dir_.path()};
  INetworkManager* network_ = nullptr;
};

ScriptedReply body(const QByteArray& bytes, ScriptedReply::Kind kind = ScriptedReply::Http) {
  ScriptedReply reply;
  reply.kind = kind;
  reply.body = bytes;
  return reply;
}

// Replies up to the configured size arrive whole; a longer one, or one that never ends, ends the request
// with an error and no body, and the transfer stops.
TEST_F(NetworkModuleTest, RepliesOverTheSizeLimitEndWithAnError) {
  constexpr int kLimit = 64 << 10;
  struct Case {
    const char* name;
    bool limitSet;
    ScriptedReply reply;
    bool accepted;
  } cases[] = {
      {"exactly the limit", true, body(QByteArray(kLimit, 'a')), true},
      {"one byte over the limit", true, body(QByteArray(kLimit + 1, 'a')), false},
      {"a body that never ends", true, body(QByteArray(), ScriptedReply::Stream), false},
      {"a body that never ends, default limit", false, body(QByteArray(), ScriptedReply::Stream), false},
  };
  int connections = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (network_) network_->destroy();
    network_ = nullptr;
    suite_.setConfig(QStringLiteral("network/maxReplyBytes"), c.limitSet ? QString::number(kLimit) : QString());
    server_.setReply([&c](const ReceivedRequest&) { return c.reply; });
    QObject context;
    const Answer answer = post(&context);
    EXPECT_EQ(answer.calls, 1);
    if (c.accepted) {
      EXPECT_EQ(answer.error, 0);
      EXPECT_EQ(answer.body, c.reply.body);
    } else {
      EXPECT_NE(answer.error, 0);
      EXPECT_TRUE(answer.body.isEmpty());
    }
    ++connections;
    EXPECT_TRUE(spinUntil([&] { return server_.waitForDisconnects(connections, 0); })) << "the transfer went on";
  }
}

// A request whose context object goes away before the reply is aborted: the connection closes (the server
// holds its answer, so nothing else would close it), and no callback comes.
TEST_F(NetworkModuleTest, ARequestNobodyWaitsForIsAborted) {
  ScriptedReply held = body(R"({"data":{"risk_level":1}})");
  held.held = true;
  server_.setReply([&held](const ReceivedRequest&) { return held; });
  int calls = 0;
  auto context = std::make_unique<QObject>();
  network()->post(url(), {}, "{}", context.get(), [&](INetworkReply*) { ++calls; });
  ASSERT_TRUE(spinUntil([&] { return server_.requests().size() == 1; }));
  context.reset();
  EXPECT_TRUE(spinUntil([&] { return server_.waitForDisconnects(1, 0); })) << "the request was not aborted";
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("urlblock-test-host"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
