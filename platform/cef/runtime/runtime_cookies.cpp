// Cookies in memory, with CEF's rules. A cookie set for a URL without a domain is a host-only
// cookie of the URL's host (its domain without a leading dot); with a domain it is a domain cookie
// (".domain") that must cover the host. An empty path is the URL's default path (its directory).
// A URL's cookies match its host, path prefix and, for secure cookies, a secure scheme; they come
// by the longest path, then the earliest created (a cookie that replaces another keeps its creation
// time). DeleteCookies with a URL alone deletes its host's host-only cookies, with a name too the
// host and domain cookies of that name, and with neither every cookie. Visitors and completion
// callbacks run on TID_UI; nothing can be reached while CEF is not running.
#include "runtime/runtime_cookies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "runtime/runtime_core.h"

namespace fpcef {

struct StoredCookie {
  CefCookie cookie;
  uint64 order;  // creation order, kept by a cookie that replaces another
};

struct CookieStore {
  std::mutex mutex;
  std::vector<StoredCookie> cookies;
  uint64 next_order = 0;
};

namespace {

// What a Set-Cookie line may hold at most (a longer one is not a cookie).
constexpr size_t kMaxCookieLine = 8192;

struct Url {
  bool valid = false;
  bool secure = false;
  std::string scheme, host, path;
};

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Only URLs of these schemes have cookies.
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
  // A host that is none: empty, from a dot (it would read as a domain cookie's), or with characters
  // no host has.
  if (u.host.empty() || u.host[0] == '.') return u;
  for (unsigned char c : u.host)
    if (c <= 0x20 || c == 0x7f || std::strchr("\"#%/<>?@\\^`{|}", c)) return u;
  u.path = hostEnd == std::string::npos || text[hostEnd] != '/' ? "/" : text.substr(hostEnd, text.find_first_of("?#", hostEnd) - hostEnd);
  u.valid = u.scheme == "http" || u.scheme == "https" || u.scheme == "ws" || u.scheme == "wss";
  u.secure = u.scheme == "https" || u.scheme == "wss";
  return u;
}

// The directory of the URL's path: "/" for "/" and "/x", "/a" for "/a/b".
std::string defaultPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return "/";
  const size_t last = path.rfind('/');
  return last == 0 ? "/" : path.substr(0, last);
}

std::string str(const cef_string_t& s) { return CefString(&s).ToString(); }

bool hostOnly(const CefCookie& c) {
  const std::string domain = str(c.domain);
  return domain.empty() || domain[0] != '.';
}

bool domainMatches(const CefCookie& c, const std::string& host) {
  std::string domain = lower(str(c.domain));
  if (hostOnly(c)) return domain == host;
  domain = domain.substr(1);
  return host == domain || (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                            host[host.size() - domain.size() - 1] == '.');
}

bool pathMatches(const CefCookie& c, const std::string& path) {
  const std::string p = str(c.path);
  if (p.empty() || path.compare(0, p.size(), p) != 0) return false;
  return path.size() == p.size() || p.back() == '/' || path[p.size()] == '/';
}

bool expired(const CefCookie& c) {
  if (!c.has_expires) return false;
  CefTime now;
  now.Now();
  return CefTime(c.expires).GetDoubleT() <= now.GetDoubleT();
}

bool sameCookie(const CefCookie& a, const CefCookie& b) {
  return CefString(&a.name) == CefString(&b.name) && lower(str(a.domain)) == lower(str(b.domain)) &&
         CefString(&a.path) == CefString(&b.path);
}

// Longest path first, then the earliest created.
void sortForUrl(std::vector<StoredCookie>& cookies) {
  std::stable_sort(cookies.begin(), cookies.end(), [](const StoredCookie& a, const StoredCookie& b) {
    const size_t la = CefString(&a.cookie.path).length(), lb = CefString(&b.cookie.path).length();
    return la != lb ? la > lb : a.order < b.order;
  });
}

// Characters a cookie's name or value may not hold.
bool badCookieText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || c == ';') return true;
  return false;
}

void insertCookie(CookieStore& store, CefCookie cookie) {
  CefTime now;
  now.Now();
  std::lock_guard<std::mutex> lock(store.mutex);
  auto& all = store.cookies;
  uint64 order = store.next_order++;
  cookie.creation = now;
  cookie.last_access = now;
  for (auto it = all.begin(); it != all.end(); ++it) {
    if (!sameCookie(it->cookie, cookie)) continue;
    order = it->order;
    cookie.creation = it->cookie.creation;
    all.erase(it);
    break;
  }
  if (!expired(cookie)) all.push_back(StoredCookie{cookie, order});
}

bool onUi(std::function<void()> f) { return PostFunction(TID_UI, std::move(f)); }

std::mutex extensionMutex;
std::vector<std::pair<bool, bool>> extensionCalls;

class CookieManager : public CefCookieManager {
 public:
  explicit CookieManager(std::shared_ptr<CookieStore> store) : store_(std::move(store)) {}

  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override {
    if (!visitor || !ThreadsRunning()) return false;
    return visit(visitor, [](const StoredCookie&) { return true; });
  }
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) override {
    const Url u = parseUrl(url.ToString());
    if (!visitor || !u.valid || !ThreadsRunning()) return false;
    return visit(visitor, [u, includeHttpOnly](const StoredCookie& c) {
      return domainMatches(c.cookie, u.host) && pathMatches(c.cookie, u.path) && (u.secure || !c.cookie.secure) &&
             (includeHttpOnly || !c.cookie.httponly);
    });
  }
  bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) override {
    const Url u = parseUrl(url.ToString());
    if (!u.valid || CefString(&cookie.name).empty() || !ThreadsRunning()) return false;
    CefCookie c = cookie;
    const std::string domain = lower(str(cookie.domain));
    bool ok = !badCookieText(str(cookie.name)) && !badCookieText(str(cookie.value));
    if (domain.empty()) {
      CefString(&c.domain) = u.host;
    } else {
      CefString(&c.domain) = domain[0] == '.' ? domain : "." + domain;
      ok = ok && domainMatches(c, u.host);  // a domain cookie must cover the URL's host
    }
    const std::string path = str(cookie.path);
    if (path.empty() || path[0] != '/') CefString(&c.path) = defaultPath(u.path);
    if (cookie.secure && !u.secure) ok = false;
    if (ok) insertCookie(*store_, c);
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
    if (!ThreadsRunning()) return false;
    const std::string name = cookie_name.ToString();
    int deleted = 0;
    {
      std::lock_guard<std::mutex> lock(store_->mutex);
      auto& all = store_->cookies;
      auto match = [&](const StoredCookie& c) {
        if (url.empty()) return true;
        if (name.empty()) return hostOnly(c.cookie) && domainMatches(c.cookie, u.host);
        return domainMatches(c.cookie, u.host) && str(c.cookie.name) == name;
      };
      const auto before = all.size();
      all.erase(std::remove_if(all.begin(), all.end(), match), all.end());
      deleted = static_cast<int>(before - all.size());
    }
    if (callback) onUi([callback, deleted] { callback->OnComplete(deleted); });
    return true;
  }
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override {
    if (!ThreadsRunning()) return false;
    if (callback) onUi([callback] { callback->OnComplete(); });
    return true;
  }
  // The build's addition: its calls are recorded; it does its work on TID_UI only.
  bool CookieManagerExtension1(bool flag) override {
    const bool on_ui = CurrentlyOn(TID_UI);
    {
      std::lock_guard<std::mutex> lock(extensionMutex);
      extensionCalls.emplace_back(flag, on_ui);
    }
    return on_ui;
  }

 private:
  // Visits a snapshot on TID_UI; the visitor may delete each cookie or stop.
  template <class Match>
  bool visit(CefRefPtr<CefCookieVisitor> visitor, Match match) {
    std::vector<StoredCookie> chosen;
    {
      std::lock_guard<std::mutex> lock(store_->mutex);
      for (const auto& c : store_->cookies)
        if (!expired(c.cookie) && match(c)) chosen.push_back(c);
    }
    sortForUrl(chosen);
    std::shared_ptr<CookieStore> store = store_;
    return onUi([visitor, chosen, store] {
      const int total = static_cast<int>(chosen.size());
      for (int i = 0; i < total; ++i) {
        bool remove = false;
        const bool more = visitor->Visit(chosen[static_cast<size_t>(i)].cookie, i, total, remove);
        if (remove) {
          std::lock_guard<std::mutex> lock(store->mutex);
          auto& all = store->cookies;
          const uint64 order = chosen[static_cast<size_t>(i)].order;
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

// A cookie date (RFC 6265, 5.1.1): time, day of month, month and year tokens in any order.
bool parseCookieDate(const std::string& text, time_t* out) {
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  int hour = -1, minute = -1, second = -1, day = -1, month = -1, year = -1;
  auto delimiter = [](unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && delimiter(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !delimiter(static_cast<unsigned char>(text[i]))) ++i;
    const std::string token = text.substr(start, i - start);
    if (token.empty()) continue;
    int h, m, s;
    char tail;
    if (hour < 0 && std::sscanf(token.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) >= 3) {
      hour = h, minute = m, second = s;
      continue;
    }
    const bool digits = std::isdigit(static_cast<unsigned char>(token[0])) != 0;
    if (day < 0 && digits && token.size() <= 2) {
      day = std::atoi(token.c_str());
      continue;
    }
    if (month < 0 && token.size() >= 3) {
      const std::string m3 = lower(token.substr(0, 3));
      for (int k = 0; k < 12; ++k)
        if (m3 == kMonths[k]) month = k;
      if (month >= 0) continue;
    }
    if (year < 0 && digits && token.size() <= 4) year = std::atoi(token.c_str());
  }
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  if (hour < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hour > 23 || minute > 59 || second > 59)
    return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  *out = timegm(&tm);
  return true;
}

}  // namespace

std::shared_ptr<CookieStore> CreateCookieStore() { return std::make_shared<CookieStore>(); }

CefRefPtr<CefCookieManager> CookieManagerFor(const std::shared_ptr<CookieStore>& store) {
  return new CookieManager(store);
}

std::vector<CefCookie> CookiesForRequest(const std::shared_ptr<CookieStore>& store, const std::string& url) {
  const Url u = parseUrl(url);
  std::vector<CefCookie> out;
  if (!store || !u.valid) return out;
  std::vector<StoredCookie> chosen;
  {
    std::lock_guard<std::mutex> lock(store->mutex);
    for (const auto& c : store->cookies)
      if (!expired(c.cookie) && domainMatches(c.cookie, u.host) && pathMatches(c.cookie, u.path) &&
          (u.secure || !c.cookie.secure))
        chosen.push_back(c);
  }
  sortForUrl(chosen);
  for (auto& c : chosen) out.push_back(c.cookie);
  return out;
}

std::string CookieHeader(const std::vector<CefCookie>& cookies) {
  std::string line;
  for (const CefCookie& c : cookies) {
    if (!line.empty()) line += "; ";
    const std::string name = str(c.name);
    line += name.empty() ? str(c.value) : name + "=" + str(c.value);
  }
  return line;
}

bool ParseSetCookie(const std::string& url, const std::string& line, CefCookie* cookie) {
  const Url u = parseUrl(url);
  if (!u.valid || line.size() > kMaxCookieLine) return false;
  const size_t semi = line.find(';');
  const std::string pair = line.substr(0, semi);
  const size_t eq = pair.find('=');
  const std::string name = eq == std::string::npos ? std::string() : trim(pair.substr(0, eq));
  const std::string value = trim(eq == std::string::npos ? pair : pair.substr(eq + 1));
  if ((name.empty() && value.empty()) || badCookieText(name) || badCookieText(value)) return false;
  CefCookie c;
  CefString(&c.name) = name;
  CefString(&c.value) = value;
  CefString(&c.domain) = u.host;
  CefString(&c.path) = defaultPath(u.path);
  bool have_max_age = false;
  size_t at = semi;
  while (at != std::string::npos) {
    const size_t next = line.find(';', at + 1);
    const std::string attribute = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    at = next;
    const size_t aeq = attribute.find('=');
    const std::string key = lower(trim(attribute.substr(0, aeq)));
    const std::string val = aeq == std::string::npos ? std::string() : trim(attribute.substr(aeq + 1));
    if (key == "expires" && !have_max_age) {
      time_t t;
      if (parseCookieDate(val, &t)) {
        c.has_expires = 1;
        c.expires = CefTime(t);
      }
    } else if (key == "max-age") {
      char* end = nullptr;
      const long long seconds = std::strtoll(val.c_str(), &end, 10);
      if (val.empty() || *end != '\0') continue;
      CefTime now;
      now.Now();
      have_max_age = true;
      c.has_expires = 1;
      // A non-positive age is the earliest time: the cookie is expired. A longer one than a time
      // can hold is as long as one can.
      constexpr long long kLongestAge = 10000000000LL;
      c.expires = seconds <= 0 ? CefTime(static_cast<time_t>(0))
                               : CefTime(now.GetDoubleT() + static_cast<double>(std::min(seconds, kLongestAge)));
    } else if (key == "domain" && !val.empty()) {
      std::string domain = lower(val);
      if (domain[0] == '.') domain = domain.substr(1);
      if (domain.empty()) continue;
      CefString(&c.domain) = "." + domain;
      if (!domainMatches(c, u.host)) return false;
    } else if (key == "path") {
      if (!val.empty() && val[0] == '/') CefString(&c.path) = val;
    } else if (key == "secure") {
      c.secure = 1;
    } else if (key == "httponly") {
      c.httponly = 1;
    } else if (key == "samesite") {
      const std::string v = lower(val);
      c.same_site = v == "strict" ? CEF_COOKIE_SAME_SITE_STRICT_MODE
                    : v == "lax"  ? CEF_COOKIE_SAME_SITE_LAX_MODE
                    : v == "none" ? CEF_COOKIE_SAME_SITE_NO_RESTRICTION
                                  : CEF_COOKIE_SAME_SITE_UNSPECIFIED;
    } else if (key == "priority") {
      const std::string v = lower(val);
      c.priority = v == "low" ? CEF_COOKIE_PRIORITY_LOW : v == "high" ? CEF_COOKIE_PRIORITY_HIGH : CEF_COOKIE_PRIORITY_MEDIUM;
    }
  }
  if (c.secure && !u.secure) return false;
  CefTime now;
  now.Now();
  c.creation = now;
  c.last_access = now;
  *cookie = c;
  return true;
}

void StoreCookie(const std::shared_ptr<CookieStore>& store, const CefCookie& cookie) {
  if (store) insertCookie(*store, cookie);
}

std::vector<std::pair<bool, bool>> CookieExtensionCalls() {
  std::lock_guard<std::mutex> lock(extensionMutex);
  return extensionCalls;
}

void ClearCookieExtensionCalls() {
  std::lock_guard<std::mutex> lock(extensionMutex);
  extensionCalls.clear();
}

}  // namespace fpcef
