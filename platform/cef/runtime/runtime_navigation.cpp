// Navigations. There is no network and no HTML engine: a navigation asks the client's handlers in
// CEF's order, and its request goes through CEF's resource path (runtime_resource_loader.h), which
// serves it from a resource handler, a scheme handler factory or the scripted pages of the test driver.
//
// Main-frame navigation of URL u:
//   TID_UI  OnLoadingStateChange(true) when the browser starts loading, OnBeforeBrowse (true
//           cancels: OnLoadError(ERR_ABORTED) follows)
//   TID_IO  the resource path up to the response; a redirect asks OnBeforeBrowse again (with
//           is_redirect) on TID_UI before the same request goes on
//   TID_UI  the commit: a new main frame (object and identifier) for another site or after a
//           render-process crash, OnLoadStart, OnAddressChange (main frame only)
//   TID_IO  the body, then OnResourceLoadComplete, once for the request
//   TID_UI  OnRenderViewReady (for a new render view), OnDocumentAvailableInMainFrame, OnTitleChange,
//           the page's sub-frames (each a navigation of its own) and sub-resources (loads of their
//           own), OnLoadEnd once they are done — or OnLoadError instead of all of these — and
//           OnLoadingStateChange(false) when the browser has nothing loading any more.
// about:blank has no request: it commits without the resource path. A new navigation of a frame
// cancels the one that frame has not committed yet; a commit cancels the loads of the document it
// replaces.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_ssl.h"
#include "runtime/runtime_dom_markup.h"
#include "runtime/runtime_requests.h"
#include "runtime/runtime_resource_loader.h"

namespace fpcef {
namespace {

// One navigation of one frame, carried from thread to thread. A redirect goes on in the same
// navigation, with the same request.
struct Navigation {
  CefRefPtr<Browser> browser;
  CefRefPtr<Frame> frame;  // a sub-frame's; the main frame's is looked up at each step (a commit may replace it)
  bool main = false;
  std::string url;
  cef_transition_type_t transition;
  bool user_gesture;
  bool is_redirect = false;
  bool loading = false;  // counted in the browser's loading state
  bool history_entry = true;
  int history_index = -1;  // for back/forward: the entry that becomes current
  std::string original_url;  // before redirects: the history entry's original URL
  int64 entry_id = 0;        // the main frame's history entry, once committed
  std::function<void()> on_done;  // the parent frame's load waits for its sub-frames
  std::string initiator;          // the origin of the document that started it; empty: the browser
  std::string referrer;
  CefRefPtr<CefRequest> initial;  // LoadRequest's: its method, headers and body
  CefRefPtr<CefRequest> request;
  std::shared_ptr<ResourceLoad> load;
  std::function<void(bool)> follow;  // the redirect waiting for OnBeforeBrowse
  std::function<void()> read_body;   // the body waiting for the commit
  std::string body;
  cef_test_driver::Page page;
};
using NavPtr = std::shared_ptr<Navigation>;

void startNavigation(NavPtr nav);
void commitPhase(NavPtr nav);

// The navigation of each frame that has not committed yet, by (browser, frame; the main frame as
// -1): a new one cancels it at once, as the frame's OnLoadError(ERR_ABORTED) tells.
std::mutex pendingMutex;
std::map<std::pair<int, int64>, std::weak_ptr<Navigation>> pending;
void documentPhase(NavPtr nav);
void failPhase(NavPtr nav, int code, const std::string& text);

CefRefPtr<Frame> frameOf(const NavPtr& nav) {
  if (!nav->browser) return nullptr;
  return nav->main ? nav->browser->mainFrame() : nav->frame;
}

bool alive(const NavPtr& nav) {
  CefRefPtr<Frame> f = frameOf(nav);
  return f && f->IsValid() && nav->browser->IsValid();
}

std::pair<int, int64> pendingKey(const NavPtr& nav) {
  return {nav->browser->GetIdentifier(), nav->main ? -1 : nav->frame->GetIdentifier()};
}

// The navigation is the frame's pending one; the one it replaces, if any.
NavPtr replacePending(const NavPtr& nav) {
  std::lock_guard<std::mutex> lock(pendingMutex);
  std::weak_ptr<Navigation>& slot = pending[pendingKey(nav)];
  NavPtr old = slot.lock();
  slot = nav;
  return old != nav ? old : nullptr;
}

void notPending(const NavPtr& nav) {
  if (!nav->browser) return;
  std::lock_guard<std::mutex> lock(pendingMutex);
  auto it = pending.find(pendingKey(nav));
  if (it != pending.end() && it->second.lock() == nav) pending.erase(it);
}

// The browser and frame as handed to the client, fresh for each call.
CefRefPtr<CefBrowser> browserOut(const NavPtr& nav) { return BrowserOut(nav->browser.get()); }
CefRefPtr<CefFrame> frameOut(const NavPtr& nav) { return FrameOut(frameOf(nav).get()); }

// The navigation lets go of what it holds before its work ends: the tasks that carried it may be
// destroyed later, on their own threads. What is left of its load is cancelled.
void endNavigation(const NavPtr& nav) {
  notPending(nav);
  if (nav->loading) nav->browser->loadFinished();
  nav->loading = false;
  std::function<void()> done;
  done.swap(nav->on_done);
  std::shared_ptr<ResourceLoad> load;
  load.swap(nav->load);
  AbandonLoad(load);
  nav->follow = nullptr;
  nav->read_body = nullptr;
  nav->browser = nullptr;
  nav->frame = nullptr;
  nav->request = nullptr;
  nav->initial = nullptr;
  if (done) done();
  EndWork();
}

// TID_UI: the load's events.
void startLoad(NavPtr nav) {
  LoadSpec spec;
  spec.browser = nav->browser;
  spec.main_frame = nav->main;
  spec.frame = nav->frame;
  spec.request = nav->request;
  spec.navigation = true;
  spec.initiator = nav->initiator;
  LoadEvents events;
  events.redirect = [nav](const std::string& url, std::function<void(bool)> follow) {
    if (!nav->browser) return follow(false);
    nav->url = url;
    nav->is_redirect = true;
    nav->follow = std::move(follow);
    startNavigation(nav);
  };
  events.response = [nav](const LoadResult& headers, std::function<void()> read_body) {
    if (!nav->browser) return;
    nav->page = headers.page;
    nav->read_body = std::move(read_body);
    commitPhase(nav);
  };
  events.done = [nav](const LoadResult& result) {
    if (!nav->browser) return;
    if (result.error != 0) return failPhase(nav, result.error, result.error_text);
    nav->body = result.body;
    documentPhase(nav);
  };
  nav->load = StartLoad(spec, events);
}

// TID_UI: the navigation decision, after the browser has said it is loading. Cancelled, the
// navigation fails with ERR_ABORTED (a redirect's through its load).
void startNavigation(NavPtr nav) {
  if (!alive(nav)) {
    if (nav->follow) std::exchange(nav->follow, nullptr)(false);
    return endNavigation(nav);
  }
  if (!nav->loading) {
    nav->loading = true;
    nav->browser->loadStarted();
  }
  if (nav->main) nav->browser->ensureRenderProcess();
  const cef_resource_type_t type = nav->main ? RT_MAIN_FRAME : RT_SUB_FRAME;
  if (!nav->request) {
    if (NavPtr replaced = replacePending(nav)) failPhase(replaced, ERR_ABORTED, "net::ERR_ABORTED");
    uint64 request_id;
    {
      World& w = BrowserWorld();
      std::lock_guard<std::mutex> lock(w.mutex);
      request_id = w.next_request_id++;
    }
    nav->request = nav->initial ? CopyRequest(nav->initial, type, nav->transition, request_id)
                                : CreateNavigationRequest(nav->url, type, nav->transition, request_id);
    nav->request->SetURL(nav->url);
    if (!nav->referrer.empty()) nav->request->SetReferrer(nav->referrer, REFERRER_POLICY_DEFAULT);
    CefRefPtr<Frame> main = nav->browser->mainFrame();
    nav->request->SetFirstPartyForCookies(nav->main || !main ? nav->url : main->GetURL().ToString());
  }
  cef_transition_type_t tt = nav->transition;
  if (nav->is_redirect) tt = static_cast<cef_transition_type_t>(tt | TT_SERVER_REDIRECT_FLAG);
  CefRefPtr<CefRequest> browse = CopyRequest(nav->request, type, tt, nav->request->GetIdentifier());
  SetRequestReadOnly(browse, true);
  SetRequestReadOnly(nav->request, true);
  if (CefRefPtr<CefRequestHandler> h = nav->browser->handler(&CefClient::GetRequestHandler)) {
    if (h->OnBeforeBrowse(browserOut(nav), frameOut(nav), browse, nav->user_gesture, nav->is_redirect)) {
      if (nav->follow) return std::exchange(nav->follow, nullptr)(false);  // the load ends it
      return failPhase(nav, ERR_ABORTED, "net::ERR_ABORTED");
    }
  }
  if (nav->follow) return std::exchange(nav->follow, nullptr)(true);
  if (nav->url == "about:blank") {
    // No request: the empty document commits at once.
    nav->page = cef_test_driver::Page();
    nav->page.status = 0;
    nav->page.title = "about:blank";
    return commitPhase(nav);
  }
  startLoad(nav);
}

void finishLoad(NavPtr nav) {
  if (alive(nav)) {
    // The render side's load handler hears of the end first, as the render process tells the browser.
    CefRefPtr<Frame> f = frameOf(nav);
    const int status = nav->page.status;
    nav->browser->sendToRenderer(RenderOp::kLoadEnd, [&](WireWriter& w) {
      w.i64(f->GetIdentifier());
      w.i64(status);
    });
    if (nav->entry_id) nav->browser->entryCompleted(nav->entry_id);
    if (CefRefPtr<CefLoadHandler> h = nav->browser->handler(&CefClient::GetLoadHandler))
      h->OnLoadEnd(browserOut(nav), frameOut(nav), nav->page.status);
  }
  endNavigation(nav);
}

// TID_UI: a windowless browser paints its new document into a buffer of the view's size.
void paintView(Browser* b) {
  CefRefPtr<CefRenderHandler> render = b->handler(&CefClient::GetRenderHandler);
  if (!render) return;
  CefScreenInfo screen;
  render->GetScreenInfo(BrowserOut(b), screen);
  CefRect view;
  render->GetViewRect(BrowserOut(b), view);
  constexpr int kMaxSide = 4096;
  if (view.width <= 0 || view.height <= 0 || view.width > kMaxSide || view.height > kMaxSide) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(view.width) * static_cast<size_t>(view.height), 0xFFFFFFFFu);
  const CefRenderHandler::RectList dirty = {CefRect(0, 0, view.width, view.height)};
  render->OnPaint(BrowserOut(b), PET_VIEW, dirty, pixels.data(), view.width, view.height);
}

// TID_UI: the navigation commits. The main frame gets a new render frame (a new frame object
// and identifier) when it goes to another site or its render process has gone.
void commitPhase(NavPtr nav) {
  if (!alive(nav)) return endNavigation(nav);
  Browser* b = nav->browser.get();
  if (nav->main) {
    b->commitMainFrame(nav->url);
    b->dropSubFrames();
  }
  notPending(nav);
  CefRefPtr<Frame> f = frameOf(nav);
  f->setUrl(nav->url);
  f->setDocument(nav->page);
  b->sendToRenderer(RenderOp::kFrameCommitted, [&](WireWriter& w) {
    CefRefPtr<CefFrame> parent = f->GetParent();
    w.i64(f->GetIdentifier());
    w.i64(parent ? parent->GetIdentifier() : 0);
    w.str(f->GetName());
    w.str(nav->url);
    w.i64(nav->transition);
    w.str(nav->page.script);
  });
  // The document's markup follows, for the render side's DOM (read there no further than it reads).
  b->sendToRenderer(RenderOp::kFrameMarkup, [&](WireWriter& w) {
    const std::string source = f->source().substr(0, markup::kMaxMarkup);
    w.i64(f->GetIdentifier());
    w.bytes(source.data(), source.size());
  });
  if (nav->history_index >= 0) b->setHistoryIndex(nav->history_index);
  b->committed(nav->url, nav->main, nav->history_entry);
  if (nav->main) {
    HistoryRecord record;
    record.url = nav->url;
    record.original_url = nav->original_url;
    record.title = nav->page.title;
    record.transition = nav->is_redirect ? static_cast<cef_transition_type_t>(nav->transition | TT_SERVER_REDIRECT_FLAG)
                                         : nav->transition;
    record.has_post_data = nav->request && nav->request->GetPostData();
    record.http_status = nav->page.status;
    record.ssl_status = CreateSSLStatus(nav->url, nav->page);
    nav->entry_id = b->recordEntry(record, nav->history_entry);
  }
  {
    World& w = BrowserWorld();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.loaded.push_back(nav->url);
  }
  if (CefRefPtr<CefLoadHandler> load = b->handler(&CefClient::GetLoadHandler))
    load->OnLoadStart(browserOut(nav), frameOut(nav), nav->transition);
  if (nav->main) {
    if (CefRefPtr<CefDisplayHandler> display = b->handler(&CefClient::GetDisplayHandler))
      display->OnAddressChange(browserOut(nav), frameOut(nav), nav->url);
  }
  // The body arrives: the request completes on TID_IO before the document is there.
  CommitLoad(nav->load);
  if (!nav->read_body) return documentPhase(nav);
  std::exchange(nav->read_body, nullptr)();
}

// TID_UI: a resource of the document loads; done follows its end.
void loadSubResource(const NavPtr& nav, const cef_test_driver::SubResource& resource, const std::string& origin,
                     std::function<void()> done) {
  uint64 request_id;
  {
    World& w = BrowserWorld();
    std::lock_guard<std::mutex> lock(w.mutex);
    request_id = w.next_request_id++;
  }
  CefRefPtr<CefRequest> request = CreateNavigationRequest(
      resource.url, static_cast<cef_resource_type_t>(resource.resource_type), TT_EXPLICIT, request_id);
  request->SetMethod(resource.method);
  CefRequest::HeaderMap headers;
  for (const auto& h : resource.headers) headers.emplace(h.first, h.second);
  request->SetHeaderMap(headers);
  if (!resource.post_data.empty()) {
    CefRefPtr<CefPostData> post = CreatePostData();
    CefRefPtr<CefPostDataElement> element = CreatePostDataElement();
    element->SetToBytes(resource.post_data.size(), resource.post_data.data());
    post->AddElement(element);
    request->SetPostData(post);
    request->SetMethod(resource.method);
  }
  request->SetReferrer(nav->url, REFERRER_POLICY_DEFAULT);
  CefRefPtr<Frame> main = nav->browser->mainFrame();
  request->SetFirstPartyForCookies(main ? main->GetURL() : CefString(nav->url));
  SetRequestReadOnly(request, true);
  LoadSpec spec;
  spec.browser = nav->browser;
  spec.main_frame = nav->main;
  spec.frame = nav->frame;
  spec.request = request;
  spec.initiator = origin;
  LoadEvents events;
  events.done = [done](const LoadResult&) { done(); };
  StartLoad(spec, events);
}

// TID_UI: the document is there.
void documentPhase(NavPtr nav) {
  if (!alive(nav)) return endNavigation(nav);
  Browser* b = nav->browser.get();
  CefRefPtr<CefDisplayHandler> display = b->handler(&CefClient::GetDisplayHandler);
  CefRefPtr<CefRequestHandler> request = b->handler(&CefClient::GetRequestHandler);
  if (nav->main && request) {
    if (b->renderViewReady()) request->OnRenderViewReady(browserOut(nav));
    request->OnDocumentAvailableInMainFrame(browserOut(nav));
  }
  if (nav->main && display)
    display->OnTitleChange(browserOut(nav), nav->page.title.empty() ? nav->url : nav->page.title);
  if (nav->main && display && !nav->page.favicon_urls.empty()) {
    const std::vector<CefString> icons(nav->page.favicon_urls.begin(), nav->page.favicon_urls.end());
    display->OnFaviconURLChange(browserOut(nav), icons);
  }
  if (nav->main && b->IsWindowRenderingDisabled()) paintView(b);
  // The document is what its body brought, unless the page gives its markup.
  if (nav->page.source.empty() && !nav->body.empty()) {
    cef_test_driver::Page document = nav->page;
    document.source = nav->body;
    frameOf(nav)->setDocument(document);
  }
  const auto subs = nav->page.sub_frames;
  const auto resources = nav->page.sub_resources;
  if (subs.empty() && resources.empty()) return finishLoad(nav);
  auto pending = std::make_shared<size_t>(subs.size() + resources.size());
  auto oneDone = [nav, pending] {
    if (--*pending == 0) finishLoad(nav);
  };
  const std::string origin = OriginOf(nav->url);
  for (const auto& sub : subs) {
    NavPtr child = std::make_shared<Navigation>();
    child->browser = nav->browser;
    child->frame = b->addFrame(sub.first, frameOf(nav));
    // The parent's document makes the child's render frame before the child's first navigation, so
    // that what the browser side sends that frame meanwhile arrives.
    b->sendToRenderer(RenderOp::kFrameCreated, [&](WireWriter& w) {
      w.i64(child->frame->GetIdentifier());
      w.i64(frameOf(nav)->GetIdentifier());
      w.str(sub.first);
    });
    child->url = sub.second;
    child->transition = TT_AUTO_SUBFRAME;
    child->user_gesture = false;
    child->initiator = origin;
    child->referrer = nav->url;
    child->on_done = oneDone;
    BeginWork();
    startNavigation(child);
  }
  for (const auto& resource : resources) loadSubResource(nav, resource, origin, oneDone);
}

// TID_UI: the load failed or was cancelled.
void failPhase(NavPtr nav, int code, const std::string& text) {
  if (alive(nav)) {
    const int64 frame_id = frameOf(nav)->GetIdentifier();
    nav->browser->sendToRenderer(RenderOp::kLoadError, [&](WireWriter& w) {
      w.i64(frame_id);
      w.i64(code);
      w.str(text);
      w.str(nav->url);
    });
    if (CefRefPtr<CefLoadHandler> h = nav->browser->handler(&CefClient::GetLoadHandler))
      h->OnLoadError(browserOut(nav), frameOut(nav), static_cast<cef_errorcode_t>(code), text, nav->url);
  }
  endNavigation(nav);
}

}  // namespace

namespace {

NavPtr newNavigation(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
                     bool gesture) {
  NavPtr nav = std::make_shared<Navigation>();
  nav->browser = b;
  nav->main = f->IsMain();
  if (!nav->main) nav->frame = f;
  nav->url = url;
  nav->original_url = url;
  nav->transition = tt;
  nav->user_gesture = gesture;
  return nav;
}

void run(NavPtr nav) {
  BeginWork();
  if (!PostFunction(TID_UI, [nav] { startNavigation(nav); })) EndWork();
}

}  // namespace

void Navigate(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
              bool gesture, bool history_entry, int history_index) {
  if (!b || !f || url.empty()) return;
  NavPtr nav = newNavigation(b, f, url, tt, gesture);
  nav->history_entry = history_entry;
  nav->history_index = history_index;
  run(nav);
}

void NavigateFromDocument(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
                          bool gesture) {
  if (!b || !f || url.empty()) return;
  NavPtr nav = newNavigation(b, f, url, tt, gesture);
  const std::string from = f->GetURL().ToString();
  nav->initiator = OriginOf(from);
  nav->referrer = from;
  run(nav);
}

void NavigateWithRequest(CefRefPtr<Browser> b, CefRefPtr<Frame> f, CefRefPtr<CefRequest> request) {
  if (!b || !f || !request) return;
  const std::string url = request->GetURL().ToString();
  if (url.empty()) return;
  NavPtr nav = newNavigation(b, f, url, TT_EXPLICIT, false);
  // A copy now: what the caller does with its request afterwards does not reach the navigation.
  nav->initial = CopyRequest(request, f->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME, TT_EXPLICIT, 0);
  run(nav);
}

void Frame::LoadRequest(CefRefPtr<CefRequest> request) {
  CefRefPtr<Browser> b = browser();
  if (b) NavigateWithRequest(b, this, request);
}

void Browser::goTo(int delta) {
  std::string url;
  int index;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    index = history_index_ + delta;
    if (!valid_ || index < 0 || index >= static_cast<int>(history_.size())) return;
    url = history_[static_cast<size_t>(index)];
  }
  Navigate(this, mainFrame(), url, static_cast<cef_transition_type_t>(TT_EXPLICIT | TT_FORWARD_BACK_FLAG), false,
           false, index);
}

void Browser::reload() {
  CefRefPtr<Frame> main = mainFrame();
  if (!main) return;
  const std::string url = main->GetURL().ToString();
  if (!url.empty()) Navigate(this, main, url, TT_RELOAD, false, false);
}

}  // namespace fpcef
