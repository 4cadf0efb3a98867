#include "urlblock/host_rule_index.h"

#include <QLatin1String>
#include <QtEndian>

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

// A pattern's hash runs over its code units eight at a time, in chunks taken from its end, and its
// leading one to seven units last: every suffix of a host ends where the host ends, so walking a host
// backwards gives the state of each suffix's whole chunks on the way, and a suffix's hash costs only its
// leading units more. The length is mixed in at the end, so that a short leading chunk is no whole one.
// A chunk of units below 256 (every chunk of an ASCII host) is one word of eight bytes, read at once
// from a narrow pattern; any other chunk is two words of four units.
constexpr uint64_t kSeed = 0xcbf29ce484222325ull;
constexpr int kChunk = 8;
inline uint64_t mixIn(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
  return hash ^ (hash >> 29);
}
template <typename Unit>
inline uint64_t unitsStep(uint64_t hash, const Unit* units, int count) {
  uint64_t narrow = 0, wide[2] = {0, 0};
  bool allNarrow = true;
  for (int k = count; k-- > 0;) {
    const uint16_t unit = static_cast<uint16_t>(units[k]);
    allNarrow = allNarrow && unit <= 0xFF;
    narrow = narrow << 8 | (unit & 0xFF);
    wide[k / 4] = wide[k / 4] << 16 | unit;
  }
  if (allNarrow) return mixIn(hash, narrow);
  return mixIn(mixIn(hash, wide[0] ^ 0x5bd1e9955bd1e995ull), wide[1]);
}
// Eight units of a host (or its first count, the rest read as zero), read as two words.
inline uint64_t chunkStep(uint64_t hash, const char16_t* units, int count = kChunk) {
  uint64_t a = qFromLittleEndian<quint64>(units), b = qFromLittleEndian<quint64>(units + 4);
  if (count < kChunk) {
    if (count <= 4) {
      a = count == 4 ? a : a & ((uint64_t(1) << (16 * count)) - 1);
      b = 0;
    } else {
      b &= (uint64_t(1) << (16 * (count - 4))) - 1;
    }
  }
  if ((a | b) & 0xff00ff00ff00ff00ull) return mixIn(mixIn(hash, a ^ 0x5bd1e9955bd1e995ull), b);
  // Every unit below 256: its low bytes, side by side.
  auto bytesOf = [](uint64_t x) {
    x = (x | x >> 8) & 0x0000ffff0000ffffull;
    return (x | x >> 16) & 0x00000000ffffffffull;
  };
  return mixIn(hash, bytesOf(a) | bytesOf(b) << 32);
}
// Eight bytes of a narrow pattern: its units below 256 as they lie.
inline uint64_t narrowChunkStep(uint64_t hash, const unsigned char* bytes) {
  return mixIn(hash, qFromLittleEndian<quint64>(bytes));
}
inline uint64_t finish(uint64_t hash, qsizetype length) {
  hash = (hash ^ static_cast<uint64_t>(length)) * 0xff51afd7ed558ccdull;
  return hash ^ (hash >> 32);
}
template <typename Unit>
uint64_t hashOfUnits(const Unit* units, int length) {
  uint64_t hash = kSeed;
  int k = length;
  for (; k >= kChunk; k -= kChunk) hash = unitsStep(hash, units + k - kChunk, kChunk);
  if (k) hash = unitsStep(hash, units, k);
  return finish(hash, length);
}
uint64_t hashOfNarrow(const unsigned char* bytes, int length) {
  uint64_t hash = kSeed;
  int k = length;
  for (; k >= kChunk; k -= kChunk) hash = narrowChunkStep(hash, bytes + k - kChunk);
  if (k) hash = unitsStep(hash, bytes, k);
  return finish(hash, length);
}
uint64_t hashOf(const HostRuleView& rule) {
  return rule.wide ? hashOfUnits(static_cast<const char16_t*>(rule.units), rule.length)
                   : hashOfNarrow(static_cast<const unsigned char*>(rule.units), rule.length);
}

// Hashes of narrow patterns, four at once: each is a chain of dependent multiplications, and four
// chains side by side keep the multiplier busy instead of waiting on one.
constexpr int kLanes = 4;
void hashNarrowLanes(const unsigned char* const* units, const int* lengths, uint64_t* hashes) {
  const unsigned char *e0 = units[0] + lengths[0], *e1 = units[1] + lengths[1], *e2 = units[2] + lengths[2],
                      *e3 = units[3] + lengths[3];
  const int common = std::min(std::min(lengths[0], lengths[1]), std::min(lengths[2], lengths[3])) / kChunk * kChunk;
  uint64_t h0 = kSeed, h1 = kSeed, h2 = kSeed, h3 = kSeed;
  for (int j = kChunk; j <= common; j += kChunk) {
    h0 = narrowChunkStep(h0, e0 - j);
    h1 = narrowChunkStep(h1, e1 - j);
    h2 = narrowChunkStep(h2, e2 - j);
    h3 = narrowChunkStep(h3, e3 - j);
  }
  uint64_t h[kLanes] = {h0, h1, h2, h3};
  for (int l = 0; l < kLanes; ++l) {
    int k = lengths[l] - common;
    for (; k >= kChunk; k -= kChunk) h[l] = narrowChunkStep(h[l], units[l] + k - kChunk);
    if (k) h[l] = unitsStep(h[l], units[l], k);
    hashes[l] = finish(h[l], lengths[l]);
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

Q_ALWAYS_INLINE char* HostRuleList::appendRecord(int length, bool wide, int level) {
  if (table_) table_.reset();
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
  auto lowerEight = [&](int at) {
    uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    const uint64_t low = word & ~kHigh;
    const uint64_t atLeastA = low + kOnes * (0x80 - 'A'), aboveZ = low + kOnes * (0x80 - 'Z' - 1);
    word |= (atLeastA & ~aboveZ & ~word & kHigh) >> 2;
    std::memcpy(out + at, &word, 8);
  };
  if (length >= 8) {
    for (int at = 0; at + 8 <= length; at += 8) lowerEight(at);
    // The last eight bytes again (lower-casing twice changes nothing): no byte-by-byte end.
    lowerEight(length - 8);
    return;
  }
  for (int i = 0; i < length; ++i) {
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
  // A block of rules at a time: their hashes (narrow patterns in lanes), each slot fetched as its hash is
  // known, then their inserts, which find the slots in the caches although the table is larger.
  constexpr int kBlock = 256;
  uint64_t hashes[kBlock];
  uint32_t places[kBlock];
  auto insertBlock = [&](int count) {
    for (int b = 0; b < count; ++b) {
      const uint64_t hash = hashes[b];
      const uint32_t tag = static_cast<uint32_t>(hash >> 32);
      for (size_t s = slotOf(hash, capacity);; s = s + 1 == capacity ? 0 : s + 1) {
        Slot& slot = cells[s];
        if (slot.rule == 0) {
          slot = Slot{tag, places[b] + 1};
          break;
        }
        // A pattern written twice keeps its first place: the later copy can never be the first match.
        if (slot.tag != tag) continue;
        const HostRuleView first = list.ruleAt(slot.rule - 1), again = list.ruleAt(places[b]);
        if (first.wide == again.wide && first.length == again.length &&
            std::memcmp(first.units, again.units, static_cast<size_t>(first.length) * (first.wide ? 2 : 1)) == 0)
          break;
      }
    }
  };
  auto hashed = [&](int b, uint64_t hash) {
    hashes[b] = hash;
    prefetch(&cells[slotOf(hash, capacity)]);
  };
  const unsigned char* laneUnits[kLanes];
  int laneLengths[kLanes];
  int laneRules[kLanes];
  int lanes = 0, count = 0;
  auto hashLanes = [&] {
    uint64_t laneHashes[kLanes];
    hashNarrowLanes(laneUnits, laneLengths, laneHashes);
    for (int l = 0; l < kLanes; ++l) hashed(laneRules[l], laneHashes[l]);
    lanes = 0;
  };
  auto endBlock = [&] {
    for (int l = 0; l < lanes; ++l) {
      HostRuleView rule;
      rule.units = laneUnits[l];
      rule.length = laneLengths[l];
      hashed(laneRules[l], hashOf(rule));
    }
    lanes = 0;
    insertBlock(count);
    count = 0;
  };
  for (auto it = list.begin(); it != list.end(); ++it) {
    const HostRuleView rule = it.rule();
    places[count] = static_cast<uint32_t>(it.place());
    longest = std::max<qsizetype>(longest, rule.length);
    if (rule.wide) {
      hashed(count, hashOf(rule));
    } else {
      laneUnits[lanes] = static_cast<const unsigned char*>(rule.units);
      laneLengths[lanes] = rule.length;
      laneRules[lanes] = count;
      if (++lanes == kLanes) hashLanes();
    }
    if (++count == kBlock) endBlock();
  }
  endBlock();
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
  // A table that stays in the caches is read at once.
  const bool fetchAhead = capacity * sizeof(HostRuleTable::Slot) > (256u << 10);
  auto add = [&](uint64_t hash, qsizetype from) {
    if (!fetchAhead) {
      probe(Candidate{hash, from});
      return;
    }
    prefetch(&cells[slotOf(hash, capacity)]);
    batch[pending++] = Candidate{hash, from};
    if (pending == kBatch) {
      for (int k = 0; k < pending; ++k) probe(batch[k]);
      pending = 0;
    }
  };
  // hash: the whole chunks of host.mid(i), taken from the end.
  uint64_t hash = kSeed;
  const char16_t* units = host.utf16();
  const qsizetype first = std::max<qsizetype>(0, n - table_->longestPattern);
  int lead = 0;  // (n - i) % kChunk
  for (qsizetype i = n; i-- > first;) {
    if (++lead == kChunk) {
      lead = 0;
      hash = chunkStep(hash, units + i);
    }
    if (host[i] != QLatin1Char('.') && i != 0) continue;
    // The leading units, read as a whole chunk where the host has eight units from there on.
    const uint64_t whole = !lead ? hash : i + kChunk <= n ? chunkStep(hash, units + i, lead) : unitsStep(hash, units + i, lead);
    add(finish(whole, n - i), i);
  }
  if (n == 0) add(finish(hash, 0), 0);
  if (n + 1 <= table_->longestPattern) {
    // "." + host: the host's whole chunks, then "." and the host's leading units (a whole chunk when the
    // host leaves seven).
    const int lead = static_cast<int>(n % kChunk);
    char16_t dotted[kChunk] = {u'.'};
    std::copy(units, units + lead, dotted + 1);
    add(finish(unitsStep(hash, dotted, lead + 1), n + 1), -1);
  }
  for (int k = 0; k < pending; ++k) probe(batch[k]);
  if (best == 0) return false;
  *level = rules_.ruleAt(best - 1).level;
  return true;
}
