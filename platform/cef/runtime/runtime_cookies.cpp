// Cookies in memory. A cookie set for a URL defaults its domain to the URL's host (a host-only
// cookie) and its path to "/"; URL lookups match the domain, the path prefix and, for secure
// cookies, the https scheme. Visitors and completion callbacks run on TID_UI, as in CEF.
#include "runtime/runtime_cookies.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "runtime/runtime_core.h"

namespace fpcef {

struct StoredCookie {
  CefCookie cookie;
  bool host_only;
  uint64 order;
};

struct CookieStore {
  std::mutex mutex;
  std::vector<StoredCookie> cookies;
  uint64 next_order = 0;
};

namespace {

struct Url {
  bool valid = false;
  std::string scheme, host, path;
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

Url parseUrl(const std::string& text) {
  Url u;
  const size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return u;
  u.scheme = lower(text.substr(0, colon));
  const size_t hostStart = colon + 3;
  size_t hostEnd = text.find_first_of("/?#", hostStart);
  std::string authority = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  const size_t port = authority.rfind(':');
  if (port != std::string::npos && authority.find(']') == std::string::npos) authority = authority.substr(0, port);
  u.host = lower(authority);
  if (u.host.empty()) return u;
  u.path = hostEnd == std::string::npos || text[hostEnd] != '/' ? "/" : text.substr(hostEnd, text.find_first_of("?#", hostEnd) - hostEnd);
  u.valid = u.scheme == "http" || u.scheme == "https" || u.scheme == "ws" || u.scheme == "wss";
  return u;
}

bool domainMatches(const StoredCookie& c, const std::string& host) {
  std::string domain = lower(CefString(&c.cookie.domain).ToString());
  if (c.host_only) return domain == host;
  if (!domain.empty() && domain[0] == '.') domain = domain.substr(1);
  return host == domain || (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                            host[host.size() - domain.size() - 1] == '.');
}

bool pathMatches(const StoredCookie& c, const std::string& path) {
  const std::string p = CefString(&c.cookie.path).ToString();
  if (path.compare(0, p.size(), p) != 0) return false;
  return path.size() == p.size() || p.back() == '/' || path[p.size()] == '/';
}

bool expired(const StoredCookie& c) {
  if (!c.cookie.has_expires) return false;
  CefTime now;
  now.Now();
  return CefTime(c.cookie.expires).GetDoubleT() <= now.GetDoubleT();
}

bool onUi(std::function<void()> f) { return PostFunction(TID_UI, std::move(f)); }

class CookieManager : public CefCookieManager {
 public:
  explicit CookieManager(std::shared_ptr<CookieStore> store) : store_(std::move(store)) {}

  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override {
    if (!visitor) return false;
    return visit(visitor, [](const StoredCookie&) { return true; }, false);
  }
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) override {
    const Url u = parseUrl(url.ToString());
    if (!visitor || !u.valid) return false;
    const bool secure = u.scheme == "https" || u.scheme == "wss";
    return visit(visitor,
                 [u, secure, includeHttpOnly](const StoredCookie& c) {
                   return domainMatches(c, u.host) && pathMatches(c, u.path) && (secure || !c.cookie.secure) &&
                          (includeHttpOnly || !c.cookie.httponly);
                 },
                 true);
  }
  bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) override {
    const Url u = parseUrl(url.ToString());
    if (!u.valid || CefString(&cookie.name).empty()) return false;
    StoredCookie c{cookie, false, 0};
    std::string domain = lower(CefString(&cookie.domain).ToString());
    bool ok = true;
    if (domain.empty()) {
      CefString(&c.cookie.domain) = u.host;
      c.host_only = true;
    } else {
      // A domain cookie must cover the URL's host.
      StoredCookie probe = c;
      ok = domainMatches(probe, u.host);
      if (domain[0] != '.') CefString(&c.cookie.domain) = "." + domain;
    }
    if (CefString(&c.cookie.path).empty()) CefString(&c.cookie.path) = "/";
    if (cookie.secure && u.scheme != "https" && u.scheme != "wss") ok = false;
    if (ok) {
      CefTime now;
      now.Now();
      c.cookie.creation = now;
      c.cookie.last_access = now;
      std::lock_guard<std::mutex> lock(store_->mutex);
      auto& all = store_->cookies;
      auto same = [&c](const StoredCookie& o) {
        return CefString(&o.cookie.name) == CefString(&c.cookie.name) &&
               CefString(&o.cookie.domain) == CefString(&c.cookie.domain) &&
               CefString(&o.cookie.path) == CefString(&c.cookie.path);
      };
      all.erase(std::remove_if(all.begin(), all.end(), same), all.end());
      c.order = store_->next_order++;
      if (!expired(c)) all.push_back(c);
    }
    if (callback) onUi([callback, ok] { callback->OnComplete(ok); });
    return true;
  }
  bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                     CefRefPtr<CefDeleteCookiesCallback> callback) override {
    Url u;
    if (!url.empty()) {
      u = parseUrl(url.ToString());
      if (!u.valid) return false;
    }
    int deleted = 0;
    {
      std::lock_guard<std::mutex> lock(store_->mutex);
      auto& all = store_->cookies;
      auto match = [&](const StoredCookie& c) {
        if (url.empty()) return true;
        if (!domainMatches(c, u.host)) return false;
        return cookie_name.empty() || CefString(&c.cookie.name) == cookie_name;
      };
      const auto before = all.size();
      all.erase(std::remove_if(all.begin(), all.end(), match), all.end());
      deleted = static_cast<int>(before - all.size());
    }
    if (callback) onUi([callback, deleted] { callback->OnComplete(deleted); });
    return true;
  }
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override {
    if (callback) onUi([callback] { callback->OnComplete(); });
    return true;
  }
  bool CookieManagerExtension1(bool) override { return CurrentlyOn(TID_UI); }

 private:
  // Visits a snapshot on TID_UI; the visitor may delete each cookie or stop.
  template <class Match>
  bool visit(CefRefPtr<CefCookieVisitor> visitor, Match match, bool byPath) {
    std::vector<StoredCookie> chosen;
    {
      std::lock_guard<std::mutex> lock(store_->mutex);
      for (const auto& c : store_->cookies)
        if (!expired(c) && match(c)) chosen.push_back(c);
    }
    if (byPath) {
      std::stable_sort(chosen.begin(), chosen.end(), [](const StoredCookie& a, const StoredCookie& b) {
        return CefString(&a.cookie.path).length() > CefString(&b.cookie.path).length();
      });
    }
    std::shared_ptr<CookieStore> store = store_;
    return onUi([visitor, chosen, store] {
      const int total = static_cast<int>(chosen.size());
      for (int i = 0; i < total; ++i) {
        bool remove = false;
        const bool more = visitor->Visit(chosen[i].cookie, i, total, remove);
        if (remove) {
          std::lock_guard<std::mutex> lock(store->mutex);
          auto& all = store->cookies;
          const uint64 order = chosen[i].order;
          all.erase(std::remove_if(all.begin(), all.end(), [order](const StoredCookie& c) { return c.order == order; }),
                    all.end());
        }
        if (!more) break;
      }
    });
  }

  std::shared_ptr<CookieStore> store_;
  FP_COUNTED_REFCOUNTING(CookieManager, kCookieManager);
};

}  // namespace

std::shared_ptr<CookieStore> CreateCookieStore() { return std::make_shared<CookieStore>(); }

CefRefPtr<CefCookieManager> CookieManagerFor(const std::shared_ptr<CookieStore>& store) {
  return new CookieManager(store);
}

}  // namespace fpcef
