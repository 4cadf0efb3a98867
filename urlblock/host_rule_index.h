// Host rules of the signed rules file, indexed so that a lookup costs about the number of labels of the
// host while the answer stays that of walking the rules in order.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QVector>

#include <vector>

// Host rules in order: (pattern, level).
using HostRuleList = QVector<QPair<QString, int>>;

class HostRuleIndex {
 public:
  // rules: (pattern, level) in order. A pattern beginning with "." covers the bare domain and every host
  // ending with the pattern; any other pattern names one host. Matching is exact.
  void build(const HostRuleList& rules);
  void clear();
  bool empty() const { return patterns_.empty(); }

  // The level of the first rule that matches lowerHost; false (level untouched) when none does.
  bool match(const QString& lowerHost, int* level) const;

 private:
  struct Entry {
    int order;
    int level;
  };
  void consider(QStringView key, const QHash<QStringView, Entry>& table, const Entry** best) const;

  std::vector<QString> patterns_;        // owns the text the views below point into
  qsizetype longestPattern_ = 0;         // no longer key can match, so none is hashed
  QHash<QStringView, Entry> byPattern_;  // every pattern as written
  QHash<QStringView, Entry> byDomain_;   // domain patterns without their leading "."
};
