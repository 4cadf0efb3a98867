#include "urlblock/url_block_intranet.h"

#include <atomic>

#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_export.h"

namespace {
// Written by the host on any thread, read by every check on CEF's UI thread.
std::atomic<bool> g_intranet{false};
}  // namespace

bool urlBlockIntranet() { return g_intranet.load(std::memory_order_acquire); }

JSAPI_EXPORT void SetIntranet(bool intranet) { g_intranet.store(intranet, std::memory_order_release); }
