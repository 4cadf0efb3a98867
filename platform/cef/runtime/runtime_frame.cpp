// Frames of a browser: identity, document, and what they send to their render process (script to
// run, process messages). A frame detached from its browser (replaced by a commit, dropped with
// the old document, or its browser ended) is invalid and sends nothing.
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_dom_markup.h"

namespace fpcef {

CefRefPtr<Browser> Frame::browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

CefRefPtr<CefBrowser> Frame::GetBrowser() {
  CefRefPtr<Browser> b = browser();
  return b ? static_cast<CefBrowser*>(b.get()) : nullptr;
}

void Frame::setDocument(const cef_test_driver::Page& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  source_ = !page.source.empty() ? page.source
                                 : "<html><head><title>" + page.title + "</title></head><body></body></html>";
  // Without a text of its own, the document's text is what its markup shows.
  text_ = !page.text.empty() ? page.text : markup::DocumentText(source_);
}

void Frame::visit(CefRefPtr<CefStringVisitor> visitor, bool source) {
  if (!visitor) return;
  CefString text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!browser_) return;
    text = source ? source_ : text_;
  }
  PostFunction(TID_UI, [visitor, text] { visitor->Visit(text); });
}

void Frame::LoadURL(const CefString& url) {
  CefRefPtr<Browser> b = browser();
  if (!b) return;
  Navigate(b, this, url.ToString(), TT_EXPLICIT, false);
}

void Frame::ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) {
  CefRefPtr<Browser> b = browser();
  if (!b || code.empty()) return;
  b->sendToRenderer(RenderOp::kExecuteJavaScript, [&](WireWriter& w) {
    w.i64(id_);
    w.str(code);
    w.str(script_url);
    w.i64(start_line);
  });
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.scripts.push_back({b->GetIdentifier(), id_, code.ToString(), script_url.ToString(), start_line});
}

void Frame::SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<Browser> b = browser();
  if (!b || !message || target_process != PID_RENDERER) return;
  CefRefPtr<CefProcessMessage> arrived = TakeForSending(message);
  if (!arrived) return;
  b->sendToRenderer(RenderOp::kProcessMessage, [&](WireWriter& w) {
    w.i64(id_);
    w.message(arrived);
  });
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.to_renderer.push_back({b->GetIdentifier(), id_, arrived});
}

}  // namespace fpcef
