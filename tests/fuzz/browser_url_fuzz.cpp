// The URL reader over any text a page or a host hands it (UTF-8 bytes, read as the library reads a
// QString). Besides not faulting, a URL the reader takes must read back to itself: its serialisation
// is what the online check is sent, so a second reading may not judge a different host.
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include <QString>

#include "urlblock/browser_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const BrowserUrl url = readBrowserUrl(text);
  browserHost(text);
  if (!url.valid) return 0;
  browserUrlLocalFile(url);
  const BrowserUrl again = readBrowserUrl(url.href);
  if (!again.valid || again.href != url.href || again.host != url.host) {
    std::fprintf(stderr, "a URL's serialisation reads differently: %s -> %s\n", qPrintable(url.href),
                 qPrintable(again.href));
    std::abort();
  }
  return 0;
}
