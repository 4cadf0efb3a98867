// URL block policy: host-rule lookup by rule count (two hosts, and many distinct ones), an online check
// answered by a local HTTPS server against the same check remembered, loading a large signed rules file
// beside the floor of reading and hashing it, the parts of that load, the memory a loaded list takes per
// rule, and a whole check of a hostile host.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/block_host_rules.h"
#include "urlblock/host_rule_index.h"
#include "urlblock/rules_signature.h"
#include "host_frame.h"
#include "url_check_server.h"

namespace {

// A file of rules (100 000 unless told), half trusted hosts and half low-risk domains: plain keys, or each
// "." of a key written as "%2E", which only the full INI reading takes.
QByteArray largeRulesText(bool escaped, int rules = 100000) {
  const QByteArray dot = escaped ? "%2E" : ".";
  QByteArray ini = "[level0]\n";
  for (int i = 0; i < rules / 2; ++i) ini += "host" + QByteArray::number(i) + dot + "trusted" + dot + "example=1\n";
  ini += "[level1]\n";
  for (int i = 0; i < rules - rules / 2; ++i) ini += dot + "site" + QByteArray::number(i) + dot + "lowrisk" + dot + "example=1\n";
  return ini;
}

QString sourceDir() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("..")); }
QString binaryDir() { return QCoreApplication::applicationDirPath() + QStringLiteral("/.."); }

HostRuleList makeRules(int count) {
  HostRuleList rules;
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

// Lookups of many distinct hosts, so that the table does not stay in the caches as it does for the two
// hosts above: 131 072 hosts, half under a domain rule of the list (rules picked all over it, a
// different label before each), half under no rule; one lookup per iteration.
void BM_MatchHostRuleDistinct(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  HostRuleIndex index;
  index.build(makeRules(count));
  constexpr int kHosts = 1 << 17;
  std::vector<QString> hosts;
  hosts.reserve(kHosts);
  const int domains = count / 2;  // the odd rules, ".site<odd>.example"
  for (int k = 0; k < kHosts; ++k) {
    hosts.push_back(k % 2 ? QStringLiteral("x%1.nowhere%2.example").arg(k).arg(k / 2)
                          : QStringLiteral("x%1.site%2.example").arg(k).arg(2 * ((uint64_t(k / 2) * 2654435761u) % domains) + 1));
  }
  // Taken in the order they were made, which the processor's prefetching follows: what misses the caches
  // is the table (hashes scatter neighbouring hosts over it), not the hosts' own text.
  int matched = 0, expected = 0, level = 0;
  int k = 0;
  for (auto _ : state) {
    k = (k + 1) & (kHosts - 1);
    const bool found = index.match(hosts[static_cast<size_t>(k)], &level);
    matched += found;
    expected += k % 2 == 0;
  }
  if (matched != expected) state.SkipWithError("a host matched other than its rules say");
  state.SetLabel("one lookup per iteration");
}
BENCHMARK(BM_MatchHostRuleDistinct)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kNanosecond);

// The memory a loaded list of rules and its table take, per rule, for files of 100 000 and 1 000 000
// rules as the benchmark file writes them.
void BM_RulesIndexBytesPerRule(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const QByteArray text = largeRulesText(false, count);
  HostRuleIndex index;
  for (auto _ : state) {
    BlockHostRules rules = parseBlockHostRules(text);
    rules.hostRules.buildTable();
    index.build(rules.hostRules);
  }
  if (index.ruleCount() != count) state.SkipWithError("the rules did not parse whole");
  state.counters["bytes_per_rule"] = static_cast<double>(index.heldBytes()) / count;
  state.counters["text_bytes_per_rule"] = static_cast<double>(text.size()) / count;
}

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

// The check server answers every check with risk level 1 (host level 0); a check that times out or fails
// answers 2, so any other level means the benchmark timed something other than an answered check.
void BM_OnlineCheckFirst(benchmark::State& state) {
  OnlineFixture fixture;
  if (!fixture.server->isListening()) {
    state.SkipWithError("the check server does not listen");
    return;
  }
  int n = 0, unanswered = 0;
  for (auto _ : state) {
    const int level = fixture.manager->GetOnlineHostLevel(QStringLiteral("https://first%1.example/").arg(++n));
    if (level != 0) ++unanswered;
  }
  if (unanswered > 0 || fixture.server->requests().size() != n) {
    state.SkipWithError("checks went unanswered by the check server");
  }
}
BENCHMARK(BM_OnlineCheckFirst)->Unit(benchmark::kMicrosecond);

void BM_OnlineCheckRepeated(benchmark::State& state) {
  OnlineFixture fixture;
  const QString url = QStringLiteral("https://again.example/page");
  if (fixture.manager->GetOnlineHostLevel(url) != 0) {
    state.SkipWithError("the first check went unanswered by the check server");
    return;
  }
  int wrong = 0;
  for (auto _ : state) {
    if (fixture.manager->GetOnlineHostLevel(url) != 0) ++wrong;
  }
  // Every repeat is the remembered answer: one request in all.
  if (wrong > 0 || fixture.server->requests().size() != 1) state.SkipWithError("repeated checks were not remembered");
}
BENCHMARK(BM_OnlineCheckRepeated)->Unit(benchmark::kMicrosecond);

constexpr int kLargeRuleCount = 100000;

struct LargeRulesFile {
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  qsizetype signedLength = 0;
  explicit LargeRulesFile(bool escaped) {
    const QString in = dir.filePath(QStringLiteral("in.ini"));
    path = dir.filePath(QStringLiteral("xblockhost.ini"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(largeRulesText(escaped));
    file.close();
    QProcess::execute(binaryDir() + QStringLiteral("/bin/fp_rules_sign"),
                      {QStringLiteral("sign"), sourceDir() + QStringLiteral("/tests/fixtures/urlblock/xblockhost_dev_private.pem"),
                       in, path});
    QFile out(path);
    if (!out.open(QIODevice::ReadOnly)) std::abort();
    bytes = out.readAll();
    RulesSignature signature;
    if (findRulesSignature(bytes, &signature)) signedLength = signature.lineStart;
  }
  QByteArray text() const { return bytes.left(static_cast<int>(signedLength)); }
};

LargeRulesFile& largeRules() {
  static LargeRulesFile file(false);
  return file;
}
LargeRulesFile& largeEscapedRules() {
  static LargeRulesFile file(true);
  return file;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a first web check pays for the rules, beside the floor of reading the file and hashing it once:
// both measured in every iteration of one run, and their ratio reported.
void BM_RulesLoadAgainstReadAndMd5(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  using Clock = std::chrono::steady_clock;
  Clock::duration floor{}, load{};
  bool complete = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const QByteArray bytes = readFile(file.path);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromRawData(bytes.constData(), static_cast<int>(file.signedLength + 1)),
                                 QCryptographicHash::Md5);
    const auto t1 = Clock::now();
    const BlockHostRules loaded = loadBlockHostRulesFrom(file.path);
    HostRuleIndex index;
    index.build(loaded.hostRules);
    int level = -1;
    const bool matched = index.match(QStringLiteral("x.site49999.lowrisk.example"), &level);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(digest);
    floor += t1 - t0;
    load += t2 - t1;
    complete = complete && loaded.hostRules.size() == kLargeRuleCount && matched && level == 1;
  }
  if (!complete) state.SkipWithError("the rules file did not load whole");
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["read_md5_ms"] = ms(floor);
  state.counters["load_index_ms"] = ms(load);
  state.counters["ratio"] = ms(load) / ms(floor);
}
BENCHMARK(BM_RulesLoadAgainstReadAndMd5)->Unit(benchmark::kMillisecond);

void BM_RulesFileLoadAndVerify(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  size_t rules = 0;
  for (auto _ : state) {
    const BlockHostRules loaded = loadBlockHostRulesFrom(file.path);
    rules = static_cast<size_t>(loaded.hostRules.size());
  }
  if (rules != kLargeRuleCount) state.SkipWithError("the rules file did not verify");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.bytes.size());
}
// The whole load on the calling thread (and any it starts), beside the floor of BM_RulesFileRead and
// BM_RulesFileMd5.
BENCHMARK(BM_RulesFileLoadAndVerify)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The parts of the load: reading, hashing, locating the signature and verifying, parsing, indexing.
void BM_RulesFileRead(benchmark::State& state) {
  LargeRulesFile& file = largeRules();
  for (auto _ : state) benchmark::DoNotOptimize(readFile(file.path));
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
  bool verified = true;
  for (auto _ : state) verified = verifyIniBytes(file.path, file.bytes, &length) && verified;
  if (!verified || length != file.signedLength) state.SkipWithError("the rules file did not verify");
}
BENCHMARK(BM_RulesFileVerifyOnly)->Unit(benchmark::kMillisecond);

void BM_RulesFileParseOnly(benchmark::State& state) {
  const QByteArray text = largeRules().text();
  int rules = 0;
  for (auto _ : state) rules = parseBlockHostRules(text).hostRules.size();
  if (rules != kLargeRuleCount) state.SkipWithError("the rules did not parse whole");
}
BENCHMARK(BM_RulesFileParseOnly)->Unit(benchmark::kMillisecond);

// Keys with escapes take the full reader: the same rules, decoded.
void BM_RulesFileParseEscaped(benchmark::State& state) {
  const QByteArray text = largeEscapedRules().text();
  BlockHostRules parsed;
  for (auto _ : state) parsed = parseBlockHostRules(text);
  if (parsed.hostRules != parseBlockHostRules(largeRules().text()).hostRules) {
    state.SkipWithError("the escaped rules did not read as the plain ones");
  }
}
BENCHMARK(BM_RulesFileParseEscaped)->Unit(benchmark::kMillisecond);

void BM_RulesIndexBuild(benchmark::State& state) {
  const BlockHostRules rules = parseBlockHostRules(largeRules().text());
  for (auto _ : state) benchmark::DoNotOptimize(HostRuleTable::build(rules.hostRules));
}
BENCHMARK(BM_RulesIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RulesIndexBytesPerRule)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole CheckUrl of a page whose host has a million labels under a rule of the large file: the URL is
// read, the rules matched, no online check made.
void BM_CheckUrlHostileHost(benchmark::State& state) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("suite.ini"));
  {
    QSettings ini(config, QSettings::IniFormat);
    ini.setValue(QStringLiteral("plugins/xblockhost"), QFileInfo(largeRules().path).absolutePath());
  }
  qputenv("FRAMEPORT_SUITE_CONFIG", config.toLocal8Bit());
  XJSCefUrlBlockManager manager;
  QString host;
  for (int64_t i = 0; i < state.range(0); ++i) host += QStringLiteral("a.");
  const QString url = QStringLiteral("https://") + host + QStringLiteral("site7.lowrisk.example/");
  HostFrame frame(1);
  // Level 2 allows a low-risk host; any other answer means the rules did not decide.
  bool allowed = manager.CheckUrl(2, url, 1, &frame, true, QString()) == 0;
  for (auto _ : state) allowed = manager.CheckUrl(2, url, 1, &frame, true, QString()) == 0 && allowed;
  if (!allowed) state.SkipWithError("the rules did not decide the hostile host");
  state.SetLabel("labels of the host");
}
BENCHMARK(BM_CheckUrlHostileHost)->Arg(10)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("urlblock-bench"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
