// Host rules of the signed rules file, indexed so that a lookup costs about the length of the host (at
// most that of the longest pattern) while the answer stays that of walking the rules in order.
#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

class HostRuleList;

// One rule as the list holds it: its pattern's code units, one byte each (narrow: every unit below 256)
// or UTF-16, and its level.
struct HostRuleView {
  const void* units = nullptr;
  int length = 0;
  bool wide = false;
  int level = 0;

  char16_t unit(int i) const {
    return wide ? static_cast<const char16_t*>(units)[i] : static_cast<const unsigned char*>(units)[i];
  }
  QString pattern() const;
  bool equals(QStringView text) const;
  // The pattern without its first units.
  HostRuleView mid(int from) const {
    HostRuleView rest = *this;
    rest.units = static_cast<const char*>(units) + from * (wide ? 2 : 1);
    rest.length -= from;
    return rest;
  }
};

// The lookup table of a rule list: an open-addressing table of its distinct patterns, each slot the upper
// half of a pattern's hash and the place of its first rule in the list + 1 (0: empty slot). Places grow
// with the rules' order, so the earliest of several rules is the one at the smallest place.
struct HostRuleTable {
  struct Slot {
    uint32_t tag;
    uint32_t rule;
  };
  std::vector<Slot> cells;
  qsizetype longestPattern = 0;  // no longer key can match, so none is hashed

  static std::shared_ptr<const HostRuleTable> build(const HostRuleList& rules);
  size_t heldBytes() const { return cells.capacity() * sizeof(Slot); }
};

// Host rules in order: (pattern, level). The rules lie one after the other in one buffer (a small header
// of length and level, then the pattern's units), so that a file of 100 000 rules is not 100 000 separate
// strings and a rule is read with one memory access; each rule reads as a (pattern, level) pair.
class HostRuleList {
 public:
  using value_type = QPair<QString, int>;
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = HostRuleList::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;
    const_iterator(const HostRuleList* list, qsizetype place) : list_(list), place_(place) {}
    value_type operator*() const {
      const HostRuleView rule = list_->ruleAt(place_);
      return value_type(rule.pattern(), rule.level);
    }
    const_iterator& operator++() {
      place_ = list_->nextPlace(place_);
      return *this;
    }
    bool operator==(const const_iterator& other) const { return place_ == other.place_; }
    bool operator!=(const const_iterator& other) const { return place_ != other.place_; }
    HostRuleView rule() const { return list_->ruleAt(place_); }
    qsizetype place() const { return place_; }

   private:
    const HostRuleList* list_;
    qsizetype place_;
  };
  using iterator = const_iterator;

  HostRuleList() = default;
  HostRuleList(std::initializer_list<value_type> rules);

  int size() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  bool contains(const value_type& rule) const;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, used_); }

  // Makes room for that many more bytes of rules (a rule takes its header and its units).
  void reserveBytes(qsizetype bytes);
  void append(QStringView pattern, int level);
  void append(const value_type& rule) { append(QStringView(rule.first), rule.second); }
  void append(const HostRuleView& rule);
  // Appends the pattern of bytes (ASCII), in lower case.
  void appendLowerAscii(const char* bytes, int length, int level);
  // Appends every rule of other.
  void append(const HostRuleList& other);
  // Gives back room that was reserved and not used.
  void squeeze();

  // Builds the lookup table now (the loader does, as part of loading), so that the index built from this
  // list later adopts it instead of building its own; appending drops it.
  void buildTable() { table_ = HostRuleTable::build(*this); }
  const std::shared_ptr<const HostRuleTable>& table() const { return table_; }

  // The rule at a place (an offset into the buffer, as the table and the iterator hold it).
  HostRuleView ruleAt(qsizetype place) const {
    const char* base = records_.constData();
    uint32_t header;
    std::memcpy(&header, base + place, sizeof header);
    HostRuleView rule;
    qsizetype payload = place + 4;
    if (header & kLongBit) {
      int32_t words[2];
      std::memcpy(words, base + payload, sizeof words);
      rule.level = words[0];
      rule.length = words[1];
      payload += 8;
    } else {
      rule.level = static_cast<int>((header >> 2) & 0x3F) + kShortLevelMin;
      rule.length = static_cast<int>(header >> 8);
    }
    rule.wide = header & kWideBit;
    if (rule.wide) payload += payload & 1;
    rule.units = base + payload;
    return rule;
  }
  qsizetype nextPlace(qsizetype place) const {
    const HostRuleView rule = ruleAt(place);
    return static_cast<const char*>(rule.units) - records_.constData() + qsizetype(rule.length) * (rule.wide ? 2 : 1);
  }
  // The memory the rules take, beside their table.
  size_t heldBytes() const { return static_cast<size_t>(records_.capacity()); }
  qsizetype usedBytes() const { return used_; }

  friend bool operator==(const HostRuleList& a, const HostRuleList& b);
  friend bool operator!=(const HostRuleList& a, const HostRuleList& b) { return !(a == b); }

 private:
  // A rule's header: one 32-bit word; bit 0: wide units, bit 1: long form. The short form holds the
  // level + 32 in bits 2-7 and the length in bits 8-31; the long form has two more words, the level and
  // the length. Wide units start at an even offset.
  static constexpr uint32_t kWideBit = 1, kLongBit = 2;
  static constexpr int kShortLevelMin = -32, kShortLevelMax = 31, kShortLengthLimit = 1 << 24;

  char* appendRecord(int length, bool wide, int level);

  QByteArray records_;  // the rules in order, each at its place, and room after them
  qsizetype used_ = 0;  // bytes of records_ that hold rules
  int count_ = 0;
  std::shared_ptr<const HostRuleTable> table_;  // of exactly these rules, or null
};

class HostRuleIndex {
 public:
  // rules: (pattern, level) in order. A pattern beginning with "." covers the bare domain and every host
  // ending with the pattern; any other pattern names one host. Matching is exact.
  void build(const HostRuleList& rules);
  void clear();
  bool empty() const { return rules_.isEmpty(); }

  // The level of the first rule that matches lowerHost; false (level untouched) when none does.
  bool match(const QString& lowerHost, int* level) const;

  int ruleCount() const { return rules_.size(); }
  // The memory the rules and their table take.
  size_t heldBytes() const { return rules_.heldBytes() + (table_ ? table_->heldBytes() : 0); }

 private:
  HostRuleList rules_;  // shared with the caller's list; the table refers to its places
  std::shared_ptr<const HostRuleTable> table_;
};
