// A browser's navigation history as CEF hands it out: entries are snapshots of the history at the
// time they are taken, read on TID_UI only. GetNavigationEntries visits them in order on TID_UI
// (all, or the current one alone), each entry detached once its Visit returned: one kept after it
// is invalid and reads empty. An entry's SSL state is its document's, as the page was served: an https
// page with a certificate is secure, with that certificate.
#include <cstdint>

#include "include/cef_ssl_status.h"
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

class NavigationEntry : public CefNavigationEntry, public Lent {
 public:
  explicit NavigationEntry(const HistoryRecord& r) : Lent(TID_UI), r_(r) {}

  bool IsValid() override { return attached(); }
  CefString GetURL() override { return text(r_.url); }
  CefString GetDisplayURL() override { return text(r_.url); }
  CefString GetOriginalURL() override { return text(r_.original_url); }
  CefString GetTitle() override { return text(r_.title); }
  TransitionType GetTransitionType() override { return usable() ? r_.transition : TT_EXPLICIT; }
  bool HasPostData() override { return usable() && r_.has_post_data; }
  CefTime GetCompletionTime() override { return usable() ? r_.completion : CefTime(); }
  int GetHttpStatusCode() override { return usable() ? r_.http_status : 0; }
  CefRefPtr<CefSSLStatus> GetSSLStatus() override { return usable() ? r_.ssl_status : nullptr; }

 private:
  CefString text(const std::string& field) const { return usable() ? CefString(field) : CefString(); }
  const HistoryRecord r_;
  FP_COUNTED_REFCOUNTING(NavigationEntry, kNavigationEntry);
};

// Visits one entry with an entry object lent for the call; the visitor's answer.
bool visit(CefRefPtr<CefNavigationEntryVisitor> visitor, const HistoryRecord& record, bool current, int index,
           int total) {
  CefRefPtr<NavigationEntry> entry = new NavigationEntry(record);
  const bool more = visitor->Visit(entry.get(), current, index, total);
  entry->detach();
  return more;
}

}  // namespace

int64 Browser::recordEntry(HistoryRecord record, bool history_entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (history_index_ < 0) return 0;
  const size_t index = static_cast<size_t>(history_index_);
  if (history_entry || index >= records_.size()) {
    record.id = next_record_id_++;
    records_.resize(index);
    records_.push_back(record);
    return record.id;
  }
  // Back, forward or reload: the entry stays, with what the new load brought; going back or
  // forward marks its transition so.
  HistoryRecord& r = records_[index];
  if (record.transition & TT_FORWARD_BACK_FLAG)
    r.transition = static_cast<cef_transition_type_t>(r.transition | TT_FORWARD_BACK_FLAG);
  r.url = record.url;
  r.title = record.title;
  r.http_status = record.http_status;
  r.has_post_data = record.has_post_data;
  return r.id;
}

void Browser::entryCompleted(int64 id) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (HistoryRecord& r : records_)
    if (r.id == id && id != 0) r.completion.Now();
}

void Browser::GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor, bool current_only) {
  if (!visitor) return;
  if (!CurrentlyOn(TID_UI)) {
    CefRefPtr<Browser> self = this;
    RunTracked(TID_UI, [self, visitor, current_only] { self->GetNavigationEntries(visitor, current_only); });
    return;
  }
  std::vector<HistoryRecord> records;
  int current;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_) return;
    records = records_;
    current = history_index_;
  }
  const int total = static_cast<int>(records.size());
  if (current_only) {
    if (current >= 0 && current < total) visit(visitor, records[static_cast<size_t>(current)], true, current, total);
    return;
  }
  for (int i = 0; i < total; ++i)
    if (!visit(visitor, records[static_cast<size_t>(i)], i == current, i, total)) break;
}

CefRefPtr<CefNavigationEntry> Browser::GetVisibleNavigationEntry() {
  if (!CurrentlyOn(TID_UI)) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!valid_ || history_index_ < 0 || static_cast<size_t>(history_index_) >= records_.size()) return nullptr;
  return new NavigationEntry(records_[static_cast<size_t>(history_index_)]);
}

}  // namespace fpcef
