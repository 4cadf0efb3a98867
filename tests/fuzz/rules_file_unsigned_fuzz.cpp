// The rules file's INI reading, over any bytes as the text before a signature line (what runs once a
// file verified), and the index of the rules it read: the index must answer every host as the walk of
// those rules in order does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QStringList>

#include "urlblock/block_host_rules.h"
#include "urlblock/host_rule_index.h"

namespace {

bool walkMatch(const HostRuleList& rules, const QString& host, int* level) {
  for (const auto& rule : rules) {
    const QString& p = rule.first;
    if (p.startsWith(QLatin1Char('.')) ? (host.endsWith(p) || host == p.mid(1)) : p == host) {
      *level = rule.second;
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  BlockHostRules rules = parseBlockHostRules(text);
  rules.hostRules.buildTable();
  HostRuleIndex index;
  index.build(rules.hostRules);
  // Hosts near the first patterns: each itself, without its first character, under a label, and longer.
  QStringList hosts = {QString(), QStringLiteral("example")};
  int n = 0;
  for (const auto& rule : rules.hostRules) {
    if (++n > 16) break;
    hosts << rule.first << rule.first.mid(1) << QStringLiteral("a.") + rule.first << rule.first + QStringLiteral("x");
  }
  for (const QString& host : hosts) {
    int walked = -7, indexed = -7;
    const bool byWalk = walkMatch(rules.hostRules, host, &walked);
    if (index.match(host, &indexed) != byWalk || walked != indexed) {
      std::fprintf(stderr, "the index answers %s otherwise than the walk\n", qPrintable(host));
      std::abort();
    }
  }
  return 0;
}
