// Real answers of the online URL check, remembered per URL for a bounded time in a bounded table so that
// reloading a page does not hold up the navigating thread again. Timeouts and errors are never stored.
#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <list>

class OnlineAnswerCache {
 public:
  using Clock = std::chrono::steady_clock;

  // Longer URLs are not remembered, so the table's memory stays bounded too (URLs reach megabytes).
  explicit OnlineAnswerCache(size_t capacity = 1024, std::chrono::seconds ttl = std::chrono::minutes(5),
                             int maxUrlLength = 4096);

  // The remembered host level of url; false when none is remembered or it has expired.
  bool find(const QString& url, int* hostLevel, Clock::time_point now = Clock::now());
  void store(const QString& url, int hostLevel, Clock::time_point now = Clock::now());
  size_t size() const { return static_cast<size_t>(entries_.size()); }

 private:
  struct Entry {
    QString url;
    int hostLevel;
    Clock::time_point expires;
  };
  using List = std::list<Entry>;  // most recently used first

  size_t capacity_;
  std::chrono::seconds ttl_;
  int maxUrlLength_;
  List order_;
  QHash<QString, List::iterator> entries_;
};
