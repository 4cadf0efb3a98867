#include "urlblock/host_rule_index.h"

#include <algorithm>

#if defined(_MSC_VER)
#include <xmmintrin.h>
#endif

namespace {

inline void prefetch(const void* address) {
#if defined(_MSC_VER)
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  __builtin_prefetch(address);
#endif
}

// Patterns are hashed from their last character to their first, so that walking a host backwards gives
// the hash of every suffix on the way.
constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
inline uint64_t step(uint64_t hash, char16_t unit) { return (hash ^ unit) * 0x100000001b3ull; }
inline uint64_t finish(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return hash;
}
inline uint64_t hashOf(QStringView text) {
  uint64_t hash = kSeed;
  for (qsizetype i = text.size(); i-- > 0;) hash = step(hash, text[i].unicode());
  return finish(hash);
}

}  // namespace

HostRuleList::HostRuleList(std::initializer_list<value_type> rules) {
  int characters = 0;
  for (const value_type& rule : rules) characters += rule.first.size();
  reserve(static_cast<int>(rules.size()), characters);
  for (const value_type& rule : rules) append(rule);
}

bool HostRuleList::contains(const value_type& rule) const {
  for (int i = 0; i < size(); ++i) {
    if (level(i) == rule.second && pattern(i) == rule.first) return true;
  }
  return false;
}

void HostRuleList::reserve(int rules, int characters) {
  rules_.reserve(rules_.size() + rules);
  if (texts_.isEmpty()) texts_.append(QString());
  texts_.last().reserve(texts_.last().size() + characters);
}

QChar* HostRuleList::appendUninitialized(int length, int level) {
  table_.reset();
  if (texts_.isEmpty()) texts_.append(QString());
  QString& text = texts_.last();
  const int offset = text.size();
  rules_.append(Rule{texts_.size() - 1, offset, length, level});
  text.resize(offset + length);
  return text.data() + offset;
}

void HostRuleList::append(QStringView pattern, int level) {
  QChar* out = appendUninitialized(static_cast<int>(pattern.size()), level);
  std::copy(pattern.begin(), pattern.end(), out);
}

void HostRuleList::append(const HostRuleList& other) {
  std::shared_ptr<HostRuleTable> joined;
  if (table_ && other.table_) {
    joined = std::make_shared<HostRuleTable>(*table_);
    for (HostRuleTable::Segment segment : other.table_->segments) {
      segment.base += size();
      joined->segments.push_back(std::move(segment));
    }
    joined->longestPattern = std::max(table_->longestPattern, other.table_->longestPattern);
  }
  const int shift = texts_.size();
  rules_.reserve(rules_.size() + other.rules_.size());
  for (const Rule& rule : other.rules_) rules_.append(Rule{rule.text + shift, rule.offset, rule.length, rule.level});
  texts_.append(other.texts_);
  table_ = std::move(joined);
}

bool operator==(const HostRuleList& a, const HostRuleList& b) {
  if (a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); ++i) {
    if (a.level(i) != b.level(i) || a.pattern(i) != b.pattern(i)) return false;
  }
  return true;
}

void HostRuleIndex::clear() {
  rules_ = HostRuleList();
  table_.reset();
}

template <typename Equal>
uint32_t HostRuleIndex::find(uint64_t hash, Equal equal) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  uint32_t first = 0;  // position + 1 of the earliest rule found
  for (const HostRuleTable::Segment& segment : table_->segments) {
    for (uint64_t i = hash & segment.mask;; i = (i + 1) & segment.mask) {
      const HostRuleTable::Slot& slot = segment.cells[i];
      if (slot.rule == 0) break;
      const uint32_t rule = slot.rule + static_cast<uint32_t>(segment.base);
      if (slot.tag == tag && equal(rules_.pattern(static_cast<int>(rule - 1)))) {
        if (first == 0 || rule < first) first = rule;
        break;
      }
    }
  }
  return first;
}

void HostRuleIndex::build(const HostRuleList& rules) {
  rules_ = rules;  // shares the caller's list
  table_ = rules.table() ? rules.table() : HostRuleTable::build(rules);
}

std::shared_ptr<const HostRuleTable> HostRuleTable::build(const HostRuleList& list) {
  auto table = std::make_shared<HostRuleTable>();
  size_t capacity = 16;
  while (capacity < static_cast<size_t>(list.size()) * 2) capacity *= 2;
  table->segments.resize(1);
  std::vector<Slot>& cells = table->segments[0].cells;
  cells.assign(capacity, Slot{0, 0});
  const uint64_t mask = table->segments[0].mask = capacity - 1;
  qsizetype& longest = table->longestPattern;
  // Hashes first, then the inserts, each slot fetched ahead of its turn: the table is larger than the
  // caches, and waiting for every slot would cost most of the build.
  std::vector<uint64_t> hashes(static_cast<size_t>(list.size()));
  for (int i = 0; i < list.size(); ++i) {
    const QStringView pattern = list.pattern(i);
    longest = std::max(longest, pattern.size());
    hashes[static_cast<size_t>(i)] = hashOf(pattern);
  }
  constexpr int kAhead = 16;
  for (int i = 0; i < list.size(); ++i) {
    if (i + kAhead < list.size()) prefetch(&cells[hashes[static_cast<size_t>(i + kAhead)] & mask]);
    const QStringView pattern = list.pattern(i);
    const uint64_t hash = hashes[static_cast<size_t>(i)];
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (uint64_t s = hash & mask;; s = (s + 1) & mask) {
      Slot& slot = cells[s];
      if (slot.rule == 0) {
        slot = Slot{tag, static_cast<uint32_t>(i + 1)};
        break;
      }
      // A pattern written twice keeps its first position: the later copy can never be the first match.
      if (slot.tag == tag && list.pattern(static_cast<int>(slot.rule - 1)) == pattern) break;
    }
  }
  return table;
}

// The patterns that match a host are exactly: the host itself (a host pattern, or a domain pattern when
// the host itself begins with "."), every suffix of the host that begins at a "." (domain patterns the
// host ends with), and "." + host (the bare domain). Of those present, the earliest rule decides. Only
// suffixes as long as the longest pattern are looked up, so a hostile host of many labels costs no more
// than a short one.
bool HostRuleIndex::match(const QString& lowerHost, int* level) const {
  if (rules_.isEmpty()) return false;
  const QStringView host(lowerHost);
  const qsizetype n = host.size();
  uint32_t best = 0;
  auto consider = [&best](uint32_t rule) {
    if (rule != 0 && (best == 0 || rule < best)) best = rule;
  };
  uint64_t hash = kSeed;
  const qsizetype longestPattern = table_->longestPattern;
  const qsizetype first = std::max<qsizetype>(0, n - longestPattern);
  for (qsizetype i = n; i-- > first;) {
    hash = step(hash, host[i].unicode());
    if (host[i] == QLatin1Char('.') || i == 0) {
      const QStringView suffix = host.mid(i);
      consider(find(finish(hash), [suffix](QStringView pattern) { return pattern == suffix; }));
    }
  }
  if (n == 0) consider(find(finish(hash), [](QStringView pattern) { return pattern.isEmpty(); }));
  if (n + 1 <= longestPattern) {
    const uint64_t dotted = finish(step(hash, u'.'));
    consider(find(dotted, [host](QStringView pattern) {
      return pattern.size() == host.size() + 1 && pattern[0] == QLatin1Char('.') && pattern.mid(1) == host;
    }));
  }
  if (best == 0) return false;
  *level = rules_.level(static_cast<int>(best - 1));
  return true;
}
