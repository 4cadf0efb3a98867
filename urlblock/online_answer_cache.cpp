#include "urlblock/online_answer_cache.h"

OnlineAnswerCache::OnlineAnswerCache(size_t capacity, std::chrono::seconds ttl, int maxUrlLength)
    : capacity_(capacity ? capacity : 1), ttl_(ttl), maxUrlLength_(maxUrlLength) {}

bool OnlineAnswerCache::find(const QString& url, int* hostLevel, Clock::time_point now) {
  const auto it = entries_.find(url);
  if (it == entries_.end()) return false;
  const List::iterator entry = it.value();
  if (now >= entry->expires) {
    order_.erase(entry);
    entries_.erase(it);
    return false;
  }
  order_.splice(order_.begin(), order_, entry);
  *hostLevel = entry->hostLevel;
  return true;
}

void OnlineAnswerCache::store(const QString& url, int hostLevel, Clock::time_point now) {
  if (url.size() > maxUrlLength_) return;
  const auto it = entries_.find(url);
  if (it != entries_.end()) {
    order_.erase(it.value());
    entries_.erase(it);
  }
  while (static_cast<size_t>(entries_.size()) >= capacity_) {
    entries_.remove(order_.back().url);
    order_.pop_back();
  }
  order_.push_front(Entry{url, hostLevel, now + ttl_});
  entries_.insert(url, order_.begin());
}
