// The CEF runtime's reader of Set-Cookie headers, over any text a response's server could send:
// the input's first line is the response's URL, the rest the header's value. Besides not faulting,
// a cookie it takes must be one the store may hold: a name and value without ';' or control
// characters, a path from "/", and a domain that covers the URL's host.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/runtime_cookies.h"
#include "runtime/runtime_core.h"

// The runtime's threads, which the reader does not need: none runs here.
namespace fpcef {
bool PostFunction(CefThreadId, std::function<void()>, int64) { return false; }
bool ThreadsRunning() { return false; }
bool CurrentlyOn(CefThreadId) { return false; }
}  // namespace fpcef

namespace {

[[noreturn]] void fault(const char* what, const std::string& line) {
  std::fprintf(stderr, "a cookie the store may not hold (%s) from: %s\n", what, line.c_str());
  std::abort();
}

bool badText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || c == ';') return true;
  return false;
}

std::string hostOf(const std::string& url) {
  std::string rest = url.substr(url.find("://") + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.rfind('@') != std::string::npos) rest = rest.substr(rest.rfind('@') + 1);
  if (rest.find(']') == std::string::npos && rest.rfind(':') != std::string::npos) rest = rest.substr(0, rest.rfind(':'));
  for (auto& c : rest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  // Both reach the reader as the runtime's strings do (a request's URL, a response's header): UTF-16
  // text, read back as UTF-8.
  const std::string url = CefString(input.substr(0, newline)).ToString();
  const std::string line = CefString(newline == std::string::npos ? std::string() : input.substr(newline + 1)).ToString();
  CefCookie cookie;
  if (!fpcef::ParseSetCookie(url, line, &cookie)) return 0;
  const std::string name = CefString(&cookie.name).ToString();
  const std::string value = CefString(&cookie.value).ToString();
  const std::string domain = CefString(&cookie.domain).ToString();
  const std::string path = CefString(&cookie.path).ToString();
  if (badText(name) || badText(value)) fault("name or value", line);
  if (path.empty() || path[0] != '/') fault("path", line);
  const std::string host = hostOf(url);
  const std::string bare = !domain.empty() && domain[0] == '.' ? domain.substr(1) : domain;
  const bool covers = host == bare || (host.size() > bare.size() && host.compare(host.size() - bare.size(), bare.size(), bare) == 0 &&
                                       host[host.size() - bare.size() - 1] == '.');
  if (bare.empty() || !covers) fault("domain", line);
  // Stored, it is what the URL's requests may send.
  std::shared_ptr<fpcef::CookieStore> store = fpcef::CreateCookieStore();
  fpcef::StoreCookie(store, cookie);
  fpcef::CookieHeader(fpcef::CookiesForRequest(store, url));
  return 0;
}
