#include "urlblock/host_rule_index.h"

void HostRuleIndex::clear() {
  byPattern_.clear();
  byDomain_.clear();
  patterns_.clear();
  longestPattern_ = 0;
}

void HostRuleIndex::build(const HostRuleList& rules) {
  clear();
  // The views in the tables point into patterns_, so it must not reallocate after they are taken.
  patterns_.reserve(static_cast<size_t>(rules.size()));
  for (const auto& rule : rules) patterns_.push_back(rule.first);
  byPattern_.reserve(rules.size());
  for (int i = 0; i < rules.size(); ++i) {
    const QStringView pattern(patterns_[static_cast<size_t>(i)]);
    const Entry entry{i, rules[i].second};
    longestPattern_ = qMax(longestPattern_, pattern.size());
    // A pattern written twice keeps its first position: the later copy can never be the first match.
    if (!byPattern_.contains(pattern)) byPattern_.insert(pattern, entry);
    if (pattern.startsWith(QLatin1Char('.'))) {
      const QStringView bare = pattern.mid(1);
      if (!byDomain_.contains(bare)) byDomain_.insert(bare, entry);
    }
  }
}

void HostRuleIndex::consider(QStringView key, const QHash<QStringView, Entry>& table, const Entry** best) const {
  if (key.size() > longestPattern_) return;
  const auto it = table.constFind(key);
  if (it != table.constEnd() && (!*best || it->order < (*best)->order)) *best = &*it;
}

// The patterns that match a host are exactly: the host itself (a host pattern, or a domain pattern when
// the host itself begins with "."), every suffix of the host that begins at a "." (domain patterns the
// host ends with), and "." + host (the bare domain). Of those present, the earliest rule decides. Only
// suffixes as long as the longest pattern are looked up, so a hostile host of many labels costs no more
// than a short one.
bool HostRuleIndex::match(const QString& lowerHost, int* level) const {
  if (patterns_.empty()) return false;
  const QStringView host(lowerHost);
  const Entry* best = nullptr;
  consider(host, byPattern_, &best);
  const qsizetype firstSuffix = qMax<qsizetype>(0, host.size() - longestPattern_);
  for (qsizetype i = host.indexOf(QLatin1Char('.'), firstSuffix); i >= 0;
       i = host.indexOf(QLatin1Char('.'), i + 1)) {
    consider(host.mid(i), byPattern_, &best);
  }
  consider(host, byDomain_, &best);
  if (!best) return false;
  *level = best->level;
  return true;
}
