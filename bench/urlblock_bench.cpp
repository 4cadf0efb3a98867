// URL block policy: host-rule lookup by rule count, an online check answered by a local HTTPS server
// against the same check remembered, and loading plus verifying a large signed rules file.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/block_host_rules.h"
#include "urlblock/host_rule_index.h"
#include "urlblock/rules_signature.h"
#include "url_check_server.h"

namespace {

QString sourceDir() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("..")); }
QString binaryDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/.."); }

HostRuleList makeRules(int count) {
  HostRuleList rules;
  rules.reserve(count);
  for (int i = 0; i < count; ++i) {
    rules.append({(i % 2 ? QStringLiteral(".site%1.example") : QStringLiteral("host%1.example")).arg(i), i % 2});
  }
  return rules;
}

void BM_MatchHostRule(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HostRuleIndex index;
  index.build(makeRules(count));
  // A deep host under the last domain rule, and a host no rule matches.
  const QString hit = QStringLiteral("a.b.c.site%1.example").arg(count - 1 - ((count - 1) % 2 ? 0 : 1));
  const QString miss = QStringLiteral("www.nowhere.example.org");
  int level = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.match(hit, &level));
    benchmark::DoNotOptimize(index.match(miss, &level));
  }
  state.SetLabel("two lookups per iteration");
}
BENCHMARK(BM_MatchHostRule)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kNanosecond);

// A hostile host of many labels against 10 000 rules: the cost follows the longest pattern, not the host.
void BM_MatchHostRuleLongHost(benchmark::State& state) {
  HostRuleIndex index;
  index.build(makeRules(10000));
  QString host;
  for (int64_t i = 0; i < state.range(0); ++i) host += QStringLiteral("a.");
  host += QStringLiteral("nowhere.example");
  int level = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.match(host, &level));
  state.SetLabel("labels of the host");
}
BENCHMARK(BM_MatchHostRuleLongHost)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A simulated suite configuration with the network module and a local check server.
struct OnlineFixture {
  QTemporaryDir dir;
  std::unique_ptr<UrlCheckServer> server;
  std::unique_ptr<XJSCefUrlBlockManager> manager;
  OnlineFixture() {
    server = std::make_unique<UrlCheckServer>(dir.path());
    const QString config = dir.filePath(QStringLiteral("suite.ini"));
    {
      QSettings ini(config, QSettings::IniFormat);
      ini.setValue(QStringLiteral("modules/xnetwork"), binaryDir() + QStringLiteral("/modules/xnetwork.dll"));
      ini.setValue(QStringLiteral("servers/UrlCheckHost"), server->hostAndPort());
      ini.setValue(QStringLiteral("network/extraCaFile"), server->certificatePath());
    }
    qputenv("FRAMEPORT_SUITE_CONFIG", config.toLocal8Bit());
    manager = std::make_unique<XJSCefUrlBlockManager>();
  }
};

void BM_OnlineCheckFirst(benchmark::State& state) {
  OnlineFixture fixture;
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fixture.manager->GetOnlineHostLevel(QStringLiteral("https://first%1.example/").arg(++n)));
  }
}
BENCHMARK(BM_OnlineCheckFirst)->Unit(benchmark::kMicrosecond);

void BM_OnlineCheckRepeated(benchmark::State& state) {
  OnlineFixture fixture;
  const QString url = QStringLiteral("https://again.example/page");
  fixture.manager->GetOnlineHostLevel(url);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.manager->GetOnlineHostLevel(url));
}
BENCHMARK(BM_OnlineCheckRepeated)->Unit(benchmark::kMicrosecond);

// 100 000 rules signed with the development key.
struct LargeRulesFile {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  LargeRulesFile() {
    QByteArray ini = "[level0]\n";
    for (int i = 0; i < 50000; ++i) ini += "host" + QByteArray::number(i) + ".trusted.example=1\n";
    ini += "[level1]\n";
    for (int i = 0; i < 50000; ++i) ini += ".site" + QByteArray::number(i) + ".lowrisk.example=1\n";
    const QString in = dir.filePath(QStringLiteral("in.ini"));
    path = dir.filePath(QStringLiteral("xblockhost.ini"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(ini);
    file.close();
    QProcess::execute(binaryDir() + QStringLiteral("/bin/fp_rules_sign"),
                      {QStringLiteral("sign"), sourceDir() + QStringLiteral("/tests/fixtures/urlblock/xblockhost_dev_private.pem"),
                       in, path});
    QFile out(path);
    if (!out.open(QIODevice::ReadOnly)) std::abort();
    bytes = out.readAll();
  }
};

LargeRulesFile& largeRules() {
  static LargeRulesFile file;
  return file;
}

void BM_RulesFileLoadAndVerify(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  size_t rules = 0;
  for (auto _ : state) {
    const BlockHostRules loaded = loadBlockHostRulesFrom(file.path);
    rules = static_cast<size_t>(loaded.hostRules.size());
  }
  if (rules != 100000) state.SkipWithError("the rules file did not verify");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.bytes.size());
}
BENCHMARK(BM_RulesFileLoadAndVerify)->Unit(benchmark::kMillisecond);

// The parts of the load: reading, hashing, locating the signature, verifying, parsing, indexing.
void BM_RulesFileRead(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  for (auto _ : state) {
    QFile f(file.path);
    f.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(f.readAll());
  }
}
BENCHMARK(BM_RulesFileRead)->Unit(benchmark::kMillisecond);

void BM_RulesFileMd5(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  for (auto _ : state) benchmark::DoNotOptimize(QCryptographicHash::hash(file.bytes, QCryptographicHash::Md5));
}
BENCHMARK(BM_RulesFileMd5)->Unit(benchmark::kMillisecond);

void BM_RulesFileVerifyOnly(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  qsizetype length = 0;
  for (auto _ : state) benchmark::DoNotOptimize(verifyIniBytes(file.path, file.bytes, &length));
}
BENCHMARK(BM_RulesFileVerifyOnly)->Unit(benchmark::kMillisecond);

void BM_RulesFileParseOnly(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  RulesSignature signature;
  findRulesSignature(file.bytes, &signature);
  const QByteArray text = file.bytes.left(static_cast<int>(signature.lineStart));
  for (auto _ : state) benchmark::DoNotOptimize(parseBlockHostRules(text));
}
BENCHMARK(BM_RulesFileParseOnly)->Unit(benchmark::kMillisecond);

void BM_RulesIndexBuild(benchmark::State& state) {
  const BlockHostRules rules = loadBlockHostRulesFrom(largeRules().path);
  for (auto _ : state) {
    HostRuleIndex index;
    index.build(rules.hostRules);
    benchmark::DoNotOptimize(index.empty());
  }
}
BENCHMARK(BM_RulesIndexBuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("urlblock-bench"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
