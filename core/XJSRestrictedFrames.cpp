#include "core/XJSRestrictedFrames.h"

#include <charconv>
#include <string>

#include <QUrl>

#include "core/cef_string_convert.h"
#include "include/cef_values.h"

namespace {

// More parents than any page nests: a chain this long is broken, and counts as restricted.
constexpr int kMaxFrameDepth = 1024;

// The frame identifier as QString::number writes it: an optional '-' and decimal digits, nothing
// else, within 64 bits.
bool readFrameId(const std::string& text, int64* id) {
  if (text.empty() || text[0] == '+') return false;
  int64 value = 0;
  const char* end = text.data() + text.size();
  const auto read = std::from_chars(text.data(), end, value, 10);
  if (read.ec != std::errc() || read.ptr != end) return false;
  *id = value;
  return true;
}

}  // namespace

const char XJSRestrictedFrames::kBrowserBlockMessage[] = "CefProcessMessage_BrowserBlock";

bool frameUrlHasWebHost(const CefString& url) {
  if (url.empty()) return false;
  return !QUrl(fromCefString(url), QUrl::TolerantMode).host().isEmpty();
}

bool XJSRestrictedFrames::OnProcessMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message) {
  if (!message || message->GetName().ToString() != kBrowserBlockMessage) return false;
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  if (!arguments || arguments->GetSize() < 2 || arguments->GetType(0) != VTYPE_INT ||
      arguments->GetType(1) != VTYPE_STRING)
    return false;
  const int browserId = arguments->GetInt(0);
  int64 frameId = 0;
  if (!readFrameId(arguments->GetString(1).ToString(), &frameId)) return false;
  // Only the browser it arrived for can tell its main frame; a frame it does not know (yet) is kept
  // as a sub-frame under its identifier.
  bool mainFrame = false;
  if (browser && browser->GetIdentifier() == browserId) {
    CefRefPtr<CefFrame> frame = browser->GetFrame(frameId);
    mainFrame = frame && frame->IsMain();
  }
  MarkNextDocument(browserId, frameId, mainFrame);
  return true;
}

void XJSRestrictedFrames::MarkNextDocument(int browserId, int64 frameId, bool mainFrame) {
  base::AutoLock hold(lock_);
  BrowserRecord& record = browsers_[browserId];
  (mainFrame ? record.main : record.subFrames[frameId]).marked = true;
}

void XJSRestrictedFrames::OnDocumentCreated(CefRefPtr<CefFrame> frame) {
  CefRefPtr<CefBrowser> browser = frame ? frame->GetBrowser() : nullptr;
  if (!browser) return;
  const int browserId = browser->GetIdentifier();
  const int64 frameId = frame->GetIdentifier();
  const bool mainFrame = frame->IsMain();
  const bool webHost = frameUrlHasWebHost(frame->GetURL());

  base::AutoLock hold(lock_);
  auto found = browsers_.find(browserId);
  if (found == browsers_.end()) return;
  BrowserRecord& record = found->second;
  if (mainFrame) record.subFrames.clear();
  FrameRecord* document = &record.main;
  if (!mainFrame) {
    auto sub = record.subFrames.find(frameId);
    document = sub == record.subFrames.end() ? nullptr : &sub->second;
  }
  if (document) {
    document->restricted = webHost && document->marked;
    if (webHost) document->marked = false;
    if (!mainFrame && document->empty()) record.subFrames.erase(frameId);
  }
  if (record.empty()) browsers_.erase(found);
}

void XJSRestrictedFrames::RemoveBrowser(int browserId) {
  base::AutoLock hold(lock_);
  browsers_.erase(browserId);
}

bool XJSRestrictedFrames::DocumentRestrictedLocked(int browserId, int64 frameId, bool mainFrame) const {
  auto found = browsers_.find(browserId);
  if (found == browsers_.end()) return false;
  if (mainFrame) return found->second.main.restricted;
  auto sub = found->second.subFrames.find(frameId);
  return sub != found->second.subFrames.end() && sub->second.restricted;
}

bool XJSRestrictedFrames::IsFrameRestricted(CefRefPtr<CefFrame> frame) const {
  CefRefPtr<CefFrame> current = frame;
  for (int depth = 0; current; ++depth) {
    CefRefPtr<CefBrowser> browser = current->GetBrowser();
    if (!browser || depth == kMaxFrameDepth) return true;
    const bool mainFrame = current->IsMain();
    {
      base::AutoLock hold(lock_);
      if (DocumentRestrictedLocked(browser->GetIdentifier(), current->GetIdentifier(), mainFrame)) return true;
    }
    if (mainFrame || frameUrlHasWebHost(current->GetURL())) return false;
    current = current->GetParent();
  }
  return false;
}

CefRefPtr<XJSRestrictedFrames> renderRestrictedFrames() {
  static XJSRestrictedFrames* const record = [] {
    auto* made = new XJSRestrictedFrames;
    made->AddRef();  // the process's, never given back
    return made;
  }();
  return record;
}
