// Host rules of the signed rules file, indexed so that a lookup costs about the length of the host (at
// most that of the longest pattern) while the answer stays that of walking the rules in order.
#pragma once

#include <QPair>
#include <QString>
#include <QStringView>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

class HostRuleList;

// The lookup table of a rule list: open-addressing tables of its distinct patterns, one per segment of
// the list (a list joined from two keeps both tables); each slot holds the upper half of a pattern's hash
// and its first rule position in the segment + 1 (0: empty slot).
struct HostRuleTable {
  struct Slot {
    uint32_t tag;
    uint32_t rule;
  };
  struct Segment {
    std::vector<Slot> cells;
    uint64_t mask = 0;
    int base = 0;  // position of the segment's first rule in the list
  };
  std::vector<Segment> segments;
  qsizetype longestPattern = 0;  // no longer key can match, so none is hashed

  static std::shared_ptr<const HostRuleTable> build(const HostRuleList& rules);
};

// Host rules in order: (pattern, level). The patterns' text lies in a buffer (one per list joined in), so
// that a file of 100 000 rules is not 100 000 separate strings; each rule reads as a (pattern, level) pair.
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
    const_iterator(const HostRuleList* list, int index) : list_(list), index_(index) {}
    value_type operator*() const { return list_->at(index_); }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    const HostRuleList* list_;
    int index_;
  };
  using iterator = const_iterator;

  HostRuleList() = default;
  HostRuleList(std::initializer_list<value_type> rules);

  int size() const { return rules_.size(); }
  bool isEmpty() const { return rules_.isEmpty(); }
  QStringView pattern(int i) const {
    const Rule& rule = rules_[i];
    return QStringView(texts_[rule.text]).mid(rule.offset, rule.length);
  }
  int level(int i) const { return rules_[i].level; }
  value_type at(int i) const { return value_type(pattern(i).toString(), level(i)); }
  value_type operator[](int i) const { return at(i); }
  bool contains(const value_type& rule) const;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // Makes room for that many more rules and characters of pattern text.
  void reserve(int rules, int characters = 0);
  void append(QStringView pattern, int level);
  void append(const value_type& rule) { append(QStringView(rule.first), rule.second); }
  // Appends every rule of other (its text is shared, not copied); when both lists have their tables,
  // the result has both.
  void append(const HostRuleList& other);
  // Appends a rule whose pattern of length characters the caller writes at the returned place before
  // anything else is appended.
  QChar* appendUninitialized(int length, int level);

  // Builds the lookup table now (the loader does, while the signature is checked), so that the index
  // built from this list later adopts it instead of building its own; appending drops it.
  void buildTable() { table_ = HostRuleTable::build(*this); }
  const std::shared_ptr<const HostRuleTable>& table() const { return table_; }

  friend bool operator==(const HostRuleList& a, const HostRuleList& b);
  friend bool operator!=(const HostRuleList& a, const HostRuleList& b) { return !(a == b); }

 private:
  struct Rule {
    int text;  // which of texts_
    int offset;
    int length;
    int level;
  };
  QVector<QString> texts_;  // appends go to the last one
  QVector<Rule> rules_;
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

 private:
  template <typename Equal>
  uint32_t find(uint64_t hash, Equal equal) const;

  HostRuleList rules_;  // shared with the caller's list; the table refers to its positions
  std::shared_ptr<const HostRuleTable> table_;
};
