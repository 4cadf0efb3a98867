// The online check's reply reader over any body a server (or whoever answers in its place) sends. Qt's
// JSON reader leaks the value a repeated key replaces, so the leak checker of the fuzzing build also
// catches a repeated key that slips past the look before the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "urlblock/UrlBlockRulesManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
  bool answered = true;
  const int level = hostLevelOfReply(body, &answered);
  if (!answered && level != 2) {
    std::fprintf(stderr, "a reply without an answer gave host level %d\n", level);
    std::abort();
  }
  return 0;
}
