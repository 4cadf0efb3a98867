#include "urlblock/host_rule_index.h"

#include <QLatin1String>

#include <algorithm>
#include <cstring>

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
uint64_t hashOf(const HostRuleView& rule) {
  uint64_t hash = kSeed;
  for (int i = rule.length; i-- > 0;) hash = step(hash, rule.unit(i));
  return finish(hash);
}

// Hashes of narrow patterns, four at once: each is a chain of dependent multiplications, and four
// chains side by side keep the multiplier busy instead of waiting on one.
constexpr int kLanes = 4;
void hashNarrowLanes(const unsigned char* const* units, const int* lengths, uint64_t* hashes) {
  const unsigned char *e0 = units[0] + lengths[0], *e1 = units[1] + lengths[1], *e2 = units[2] + lengths[2],
                      *e3 = units[3] + lengths[3];
  const int common = std::min(std::min(lengths[0], lengths[1]), std::min(lengths[2], lengths[3]));
  uint64_t h0 = kSeed, h1 = kSeed, h2 = kSeed, h3 = kSeed;
  for (int j = 1; j <= common; ++j) {
    h0 = step(h0, e0[-j]);
    h1 = step(h1, e1[-j]);
    h2 = step(h2, e2[-j]);
    h3 = step(h3, e3[-j]);
  }
  uint64_t h[kLanes] = {h0, h1, h2, h3};
  for (int l = 0; l < kLanes; ++l) {
    for (int j = common + 1; j <= lengths[l]; ++j) h[l] = step(h[l], units[l][lengths[l] - j]);
    hashes[l] = finish(h[l]);
  }
}

// The table's slot of a hash: its lower half scaled to the table (the upper half is the tag).
inline size_t slotOf(uint64_t hash, size_t capacity) {
  return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(hash)) * capacity) >> 32);
}

}  // namespace

QString HostRuleView::pattern() const {
  return wide ? QString(reinterpret_cast<const QChar*>(units), length)
              : QString::fromLatin1(static_cast<const char*>(units), length);
}

bool HostRuleView::equals(QStringView text) const {
  if (text.size() != length) return false;
  return wide ? QStringView(static_cast<const char16_t*>(units), length) == text
              : QLatin1String(static_cast<const char*>(units), length) == text;
}

HostRuleList::HostRuleList(std::initializer_list<value_type> rules) {
  for (const value_type& rule : rules) append(rule);
}

void HostRuleList::reserveBytes(qsizetype bytes) {
  if (records_.size() < used_ + bytes) records_.resize(static_cast<int>(used_ + bytes));
}

void HostRuleList::squeeze() {
  records_.resize(static_cast<int>(used_));
  records_.squeeze();
}

char* HostRuleList::appendRecord(int length, bool wide, int level) {
  table_.reset();
  const bool longForm = level < kShortLevelMin || level > kShortLevelMax || length >= kShortLengthLimit;
  const qsizetype place = used_;
  qsizetype payload = place + (longForm ? 12 : 4);
  if (wide) payload += payload & 1;
  const qsizetype end = payload + qsizetype(length) * (wide ? 2 : 1);
  // The buffer grows by doubling and keeps its room: rules are appended one at a time.
  if (end > records_.size()) records_.resize(static_cast<int>(std::max<qsizetype>(end, 2 * records_.size())));
  char* base = records_.data();
  const uint32_t header =
      (wide ? kWideBit : 0) | (longForm ? kLongBit
                                        : static_cast<uint32_t>(level - kShortLevelMin) << 2 |
                                              static_cast<uint32_t>(length) << 8);
  std::memcpy(base + place, &header, sizeof header);
  if (longForm) {
    const int32_t words[2] = {level, length};
    std::memcpy(base + place + 4, words, sizeof words);
  }
  used_ = end;
  ++count_;
  return base + payload;
}

void HostRuleList::append(QStringView pattern, int level) {
  const bool wide = std::any_of(pattern.begin(), pattern.end(), [](QChar c) { return c.unicode() > 0xFF; });
  char* out = appendRecord(static_cast<int>(pattern.size()), wide, level);
  if (wide) {
    std::memcpy(out, pattern.utf16(), static_cast<size_t>(pattern.size()) * 2);
  } else {
    for (QChar c : pattern) *out++ = static_cast<char>(c.unicode());
  }
}

void HostRuleList::appendLowerAscii(const char* bytes, int length, int level) {
  char* out = appendRecord(length, false, level);
  // Eight bytes at a time: each byte from "A" to "Z" (ASCII: below 0x80) gains 0x20.
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = kOnes * 0x80;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t low = word & ~kHigh;
    const uint64_t atLeastA = low + kOnes * (0x80 - 'A'), aboveZ = low + kOnes * (0x80 - 'Z' - 1);
    word |= (atLeastA & ~aboveZ & ~word & kHigh) >> 2;
    std::memcpy(out + i, &word, 8);
  }
  for (; i < length; ++i) {
    const char c = bytes[i];
    out[i] = static_cast<char>(c + (static_cast<unsigned char>(c - 'A') < 26 ? 'a' - 'A' : 0));
  }
}

void HostRuleList::append(const HostRuleView& rule) {
  std::memcpy(appendRecord(rule.length, rule.wide, rule.level), rule.units,
              static_cast<size_t>(rule.length) * (rule.wide ? 2 : 1));
}

void HostRuleList::append(const HostRuleList& other) {
  // Each rule anew: places move, and wide units must stay at even offsets.
  for (const_iterator it = other.begin(); it != other.end(); ++it) append(it.rule());
}

bool HostRuleList::contains(const value_type& rule) const {
  for (const_iterator it = begin(); it != end(); ++it) {
    const HostRuleView own = it.rule();
    if (own.level == rule.second && own.equals(rule.first)) return true;
  }
  return false;
}

bool operator==(const HostRuleList& a, const HostRuleList& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    const HostRuleView p = x.rule(), q = y.rule();
    // Each pattern has one form: narrow exactly when every unit is below 256.
    if (p.level != q.level || p.length != q.length || p.wide != q.wide ||
        std::memcmp(p.units, q.units, static_cast<size_t>(p.length) * (p.wide ? 2 : 1)) != 0)
      return false;
  }
  return true;
}

void HostRuleIndex::clear() {
  rules_ = HostRuleList();
  table_.reset();
}

void HostRuleIndex::build(const HostRuleList& rules) {
  rules_ = rules;  // shares the caller's list
  table_ = rules.table() ? rules.table() : HostRuleTable::build(rules);
}

std::shared_ptr<const HostRuleTable> HostRuleTable::build(const HostRuleList& list) {
  auto table = std::make_shared<HostRuleTable>();
  const size_t n = static_cast<size_t>(list.size());
  // Two thirds full at most: a lookup that finds nothing reads a few slots of one or two cache lines.
  const size_t capacity = std::max<size_t>(16, n + n / 2 + 1);
  std::vector<Slot>& cells = table->cells;
  cells.assign(capacity, Slot{0, 0});
  qsizetype& longest = table->longestPattern;
  // Hashes first (narrow patterns in lanes), then the inserts, each slot fetched ahead of its turn: the
  // table is larger than the caches, and waiting for every slot would cost most of the build.
  std::vector<uint64_t> hashes(n);
  std::vector<uint32_t> places(n);
  const unsigned char* laneUnits[kLanes];
  int laneLengths[kLanes];
  size_t laneRules[kLanes];
  int lanes = 0;
  size_t i = 0;
  for (auto it = list.begin(); it != list.end(); ++it, ++i) {
    const HostRuleView rule = it.rule();
    places[i] = static_cast<uint32_t>(it.place());
    longest = std::max<qsizetype>(longest, rule.length);
    if (rule.wide) {
      hashes[i] = hashOf(rule);
      continue;
    }
    laneUnits[lanes] = static_cast<const unsigned char*>(rule.units);
    laneLengths[lanes] = rule.length;
    laneRules[lanes] = i;
    if (++lanes == kLanes) {
      uint64_t laneHashes[kLanes];
      hashNarrowLanes(laneUnits, laneLengths, laneHashes);
      for (int l = 0; l < kLanes; ++l) hashes[laneRules[l]] = laneHashes[l];
      lanes = 0;
    }
  }
  for (int l = 0; l < lanes; ++l) {
    HostRuleView rule;
    rule.units = laneUnits[l];
    rule.length = laneLengths[l];
    hashes[laneRules[l]] = hashOf(rule);
  }
  constexpr size_t kAhead = 16;
  for (i = 0; i < n; ++i) {
    if (i + kAhead < n) prefetch(&cells[slotOf(hashes[i + kAhead], capacity)]);
    const uint64_t hash = hashes[i];
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t s = slotOf(hash, capacity);; s = s + 1 == capacity ? 0 : s + 1) {
      Slot& slot = cells[s];
      if (slot.rule == 0) {
        slot = Slot{tag, places[i] + 1};
        break;
      }
      // A pattern written twice keeps its first place: the later copy can never be the first match.
      if (slot.tag != tag) continue;
      const HostRuleView first = list.ruleAt(slot.rule - 1), again = list.ruleAt(places[i]);
      if (first.wide == again.wide && first.length == again.length &&
          std::memcmp(first.units, again.units, static_cast<size_t>(first.length) * (first.wide ? 2 : 1)) == 0)
        break;
    }
  }
  return table;
}

// The patterns that match a host are exactly: the host itself (a host pattern, or a domain pattern when
// the host itself begins with "."), every suffix of the host that begins at a "." (domain patterns the
// host ends with), and "." + host (the bare domain). Of those present, the earliest rule decides. Only
// suffixes as long as the longest pattern are looked up, so a hostile host of many labels costs no more
// than a short one. The slots of a batch of candidates are fetched together before any is read, so that
// a table larger than the caches costs one wait per batch rather than one per candidate.
bool HostRuleIndex::match(const QString& lowerHost, int* level) const {
  if (rules_.isEmpty()) return false;
  const QStringView host(lowerHost);
  const qsizetype n = host.size();
  const std::vector<HostRuleTable::Slot>& cells = table_->cells;
  const size_t capacity = cells.size();
  struct Candidate {
    uint64_t hash;
    qsizetype from;  // the suffix host.mid(from), or -1 for "." + host
  };
  constexpr int kBatch = 16;
  Candidate batch[kBatch];
  int pending = 0;
  uint32_t best = 0;  // place + 1 of the earliest rule found
  auto probe = [&](const Candidate& c) {
    const uint32_t tag = static_cast<uint32_t>(c.hash >> 32);
    for (size_t s = slotOf(c.hash, capacity);; s = s + 1 == capacity ? 0 : s + 1) {
      const HostRuleTable::Slot& slot = cells[s];
      if (slot.rule == 0) return;
      if (slot.tag != tag || (best != 0 && slot.rule >= best)) continue;
      const HostRuleView rule = rules_.ruleAt(slot.rule - 1);
      const bool equal = c.from >= 0 ? rule.equals(host.mid(c.from))
                                     : rule.length == n + 1 && rule.unit(0) == u'.' && rule.mid(1).equals(host);
      if (equal) {
        best = slot.rule;
        return;
      }
    }
  };
  auto add = [&](uint64_t hash, qsizetype from) {
    prefetch(&cells[slotOf(hash, capacity)]);
    batch[pending++] = Candidate{hash, from};
    if (pending == kBatch) {
      for (int k = 0; k < pending; ++k) probe(batch[k]);
      pending = 0;
    }
  };
  uint64_t hash = kSeed;
  const qsizetype first = std::max<qsizetype>(0, n - table_->longestPattern);
  for (qsizetype i = n; i-- > first;) {
    hash = step(hash, host[i].unicode());
    if (host[i] == QLatin1Char('.') || i == 0) add(finish(hash), i);
  }
  if (n == 0) add(finish(hash), 0);
  if (n + 1 <= table_->longestPattern) add(finish(step(hash, u'.')), -1);
  for (int k = 0; k < pending; ++k) probe(batch[k]);
  if (best == 0) return false;
  *level = rules_.ruleAt(best - 1).level;
  return true;
}
