// The test driver's entries inside the runtime: pages, page-initiated actions, and the records of
// what the runtime received.
#include <cstdlib>

#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_cookies.h"
#include "runtime/runtime_request_context.h"
#include "runtime/runtime_requests.h"
#include "runtime/runtime_resource_loader.h"
#include "runtime/runtime_script_injection.h"

namespace fpcef {
namespace driver {

void DefinePage(const std::string& url, const cef_test_driver::Page& page) {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.pages[url] = page;
}

void ClearPages() {
  ClearHosts();
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.pages.clear();
}

bool NavigateFrame(int browser_id, int64 frame_id, const std::string& url, bool user_gesture) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  if (!f) return false;
  NavigateFromDocument(b, f, url, f->IsMain() ? TT_LINK : TT_MANUAL_SUBFRAME, user_gesture);
  return true;
}

bool OpenPopup(int browser_id, int64 frame_id, const std::string& url, const std::string& name,
               cef_window_open_disposition_t disposition, bool user_gesture) {
  CefRefPtr<Browser> opener = BrowserById(browser_id);
  CefRefPtr<Frame> f = opener ? opener->frame(frame_id) : nullptr;
  if (!f) return false;
  return RunTracked(TID_UI, [opener, f, url, name, disposition, user_gesture] {
    if (!opener->IsValid()) return;
    CefRefPtr<CefClient> client = opener->GetClient();
    CefWindowInfo info;
    info.SetAsPopup(opener->window(), name);
    CefBrowserSettings settings = opener->settings();
    CefRefPtr<CefDictionaryValue> extra;
    CefPopupFeatures features;
    bool no_javascript_access = false;
    if (CefRefPtr<CefLifeSpanHandler> life = opener->handler(&CefClient::GetLifeSpanHandler)) {
      if (life->OnBeforePopup(BrowserOut(opener.get()), FrameOut(f.get()), url, name, disposition, user_gesture,
                              features, info, client, settings, extra, &no_javascript_access))
        return;
    }
    AfterCreated(MakeBrowser(info, client, settings, extra, opener->GetRequestContext(), true, opener->window()), url);
  });
}

bool SendToBrowser(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> msg) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  if (!f || !host || !host->alive()) return false;
  CefRefPtr<CefProcessMessage> sent = TakeForSending(msg);
  if (!sent) return false;
  // The frame's render process sends it: it arrives as any message of that process does.
  b->sendToRenderer(RenderOp::kRelayToBrowser, [&](WireWriter& w) {
    w.i64(f->GetIdentifier());
    w.message(sent);
  });
  return true;
}

bool CrashRenderProcess(int browser_id, cef_termination_status_t status) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  if (!b) return false;
  std::shared_ptr<RenderProcessHost> host = b->renderHost();
  if (!host || !host->alive()) return false;
  // The process really ends; its end reaches the request handler as any render process's does.
  host->terminate(status);
  return true;
}

std::vector<std::string> LoadedUrls() {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.loaded;
}

std::vector<cef_test_driver::RenderMessage> MessagesToRenderer() {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.to_renderer;
}

std::vector<cef_test_driver::ExecutedScript> ExecutedScripts() {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.scripts;
}

void ClearRecords() {
  ClearAnswers();
  ClearLoadRecords();
  ClearCookieExtensionCalls();
  ClearScriptInjectionCalls();
  std::vector<cef_test_driver::RenderMessage> old;
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.loaded.clear();
  old.swap(w.to_renderer);
  w.scripts.clear();
}

bool EvaluateInFrame(int browser_id, int64 frame_id, const std::string& code, std::string* result, int timeout_ms) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  if (!f || !host) {
    *result = "no such frame";
    return false;
  }
  return host->evaluate(f->GetIdentifier(), code, timeout_ms, result);
}
bool RenderLiveObjects(int browser_id, cef_test_driver::ObjectCounts* counts, int timeout_ms) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  std::string text;
  if (!host || !host->ask(RenderOp::kLiveObjects, 0, CefString(), timeout_ms, &text)) return false;
  counts->clear();
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.rfind('=');
    if (eq != std::string::npos) (*counts)[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return true;
}
bool RaiseRenderEvent(int browser_id, int64 frame_id, cef_test_driver::RenderEvent event, const std::string& message) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  if (!f || !host || !host->alive()) return false;
  b->sendToRenderer(RenderOp::kRaiseEvent, [&](WireWriter& w) {
    w.i64(f->GetIdentifier());
    w.u8(static_cast<uint8_t>(event));
    w.str(message);
  });
  return true;
}
int RenderProcessId(int browser_id) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  return host ? host->pid() : 0;
}
int LiveBrowserCount() {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  return static_cast<int>(w.browsers.size());
}

}  // namespace driver
}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY std::string fpcef_driver_write_pipe_frame(int b, int64 f, CefRefPtr<CefProcessMessage> m) {
  CefRefPtr<CefProcessMessage> sent = m ? TakeForSending(m) : nullptr;
  return sent ? ProcessMessageFrame(b, f, sent).data() : std::string();
}
FP_CEF_ENTRY std::string fpcef_driver_write_pipe_answer(int64 s, bool ok, const std::string& t) {
  return EvalResultFrame(s, ok, t).data();
}
FP_CEF_ENTRY bool fpcef_driver_read_pipe_frame(const std::string& f, cef_test_driver::PipeFrame* r) {
  FromRenderer frame;
  if (!ReadFromRenderer(f, &frame)) return false;
  using Kind = cef_test_driver::PipeFrame::Kind;
  *r = cef_test_driver::PipeFrame();
  switch (frame.op) {
    case RenderOp::kPong:
      r->kind = Kind::kPong;
      break;
    case RenderOp::kEvalResult:
      r->kind = Kind::kAnswer;
      break;
    default:
      r->kind = Kind::kMessage;
      break;
  }
  r->seq = frame.seq;
  r->ok = frame.answer_ok;
  r->text = frame.text;
  r->browser_id = frame.browser_id;
  r->frame_id = frame.frame_id;
  r->message = frame.message;
  return true;
}
