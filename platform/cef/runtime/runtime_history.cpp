// A browser's navigation history as CEF hands it out: entries are snapshots of the history at the
// time they are taken, read on TID_UI only. GetNavigationEntries visits them in order on TID_UI
// (all, or the current one alone), each entry detached once its Visit returned: one kept after it
// is invalid and reads empty. An entry's SSL state is that of its URL: an https page is secure,
// with a certificate for its host.
//
// The certificate here is a minimal one of this file's own (subject and issuer names, serial,
// validity; no encoded forms): pages carry no certificate of their own yet.
#include <cstdint>

#include "include/cef_ssl_status.h"
#include "include/cef_x509_certificate.h"
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

// CEF's SSL connection version and content status, as the status reports them.
constexpr int kSslVersionTls13 = 7;
constexpr int kSslContentNormal = 0;

class CertPrincipal : public CefX509CertPrincipal {
 public:
  explicit CertPrincipal(const std::string& common_name) : name_(common_name) {}
  CefString GetDisplayName() override { return name_; }
  CefString GetCommonName() override { return name_; }
  CefString GetLocalityName() override { return CefString(); }
  CefString GetStateOrProvinceName() override { return CefString(); }
  CefString GetCountryName() override { return CefString(); }
  void GetStreetAddresses(std::vector<CefString>&) override {}
  void GetOrganizationNames(std::vector<CefString>&) override {}
  void GetOrganizationUnitNames(std::vector<CefString>&) override {}
  void GetDomainComponents(std::vector<CefString>&) override {}

 private:
  const CefString name_;
  IMPLEMENT_REFCOUNTING(CertPrincipal);
};

CefTime civil(int year, int month, int day) {
  CefTime t;
  t.year = year;
  t.month = month;
  t.day_of_month = day;
  return t;
}

class Certificate : public CefX509Certificate {
 public:
  explicit Certificate(const std::string& host) : host_(host) {}
  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return new CertPrincipal(host_); }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return new CertPrincipal("Test Root CA"); }
  // Eight bytes of the host's FNV-1a hash: the same host, the same serial.
  CefRefPtr<CefBinaryValue> GetSerialNumber() override {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : host_) h = (h ^ c) * 1099511628211ULL;
    unsigned char serial[8];
    for (int i = 0; i < 8; ++i) serial[i] = static_cast<unsigned char>(h >> (56 - 8 * i));
    return CreateBinary(serial, sizeof serial);
  }
  CefTime GetValidStart() override { return civil(2024, 1, 1); }
  CefTime GetValidExpiry() override { return civil(2034, 1, 1); }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return nullptr; }
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override { return nullptr; }
  size_t GetIssuerChainSize() override { return 0; }
  void GetDEREncodedIssuerChain(IssuerChainBinaryList&) override {}
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList&) override {}

 private:
  const std::string host_;
  IMPLEMENT_REFCOUNTING(Certificate);
};

class SSLStatus : public CefSSLStatus {
 public:
  explicit SSLStatus(CefRefPtr<CefX509Certificate> certificate) : certificate_(certificate) {}
  bool IsSecureConnection() override { return certificate_ != nullptr; }
  cef_cert_status_t GetCertStatus() override { return CERT_STATUS_NONE; }
  int GetSSLVersion() override { return certificate_ ? kSslVersionTls13 : 0; }
  int GetContentStatus() override { return kSslContentNormal; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate_; }

 private:
  const CefRefPtr<CefX509Certificate> certificate_;
  IMPLEMENT_REFCOUNTING(SSLStatus);
};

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
  CefRefPtr<CefSSLStatus> GetSSLStatus() override { return usable() ? SSLStatusFor(r_.url) : nullptr; }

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

CefRefPtr<CefSSLStatus> SSLStatusFor(const std::string& url) {
  const bool secure = url.compare(0, 8, "https://") == 0 || url.compare(0, 6, "wss://") == 0;
  if (!secure) return new SSLStatus(nullptr);
  std::string host = url.substr(url.find("://") + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  host = host.substr(host.rfind('@') == std::string::npos ? 0 : host.rfind('@') + 1);
  if (!host.empty() && host[0] != '[') host = host.substr(0, host.find(':'));
  return new SSLStatus(new Certificate(host));
}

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
