// Navigations. There is no network and no HTML engine: a navigation asks the client's handlers in
// CEF's order and takes its response from the scripted pages of the test driver.
//
// Main-frame navigation of URL u:
//   TID_UI  OnLoadingStateChange(true) when the browser starts loading, OnBeforeBrowse (true
//           cancels: OnLoadError(ERR_ABORTED) follows)
//   TID_IO  GetResourceRequestHandler (once per request), then on its handler GetCookieAccessFilter,
//           OnBeforeResourceLoad (RV_CANCEL fails with ERR_ABORTED, RV_CONTINUE_ASYNC waits for
//           the callback), GetResourceHandler, and for a redirect OnResourceRedirect (then the same
//           request goes on at OnBeforeBrowse with is_redirect and OnBeforeResourceLoad again), else
//           OnResourceResponse
//   TID_UI  the commit: a new main frame (object and identifier) for another site or after a
//           render-process crash, OnLoadStart, OnAddressChange (main frame only)
//   TID_IO  OnResourceLoadComplete, once for the request
//   TID_UI  OnRenderViewReady (for a new render view), OnDocumentAvailableInMainFrame, OnTitleChange,
//           the page's sub-frames (each a navigation of its own), OnLoadEnd once they are done — or
//           OnLoadError instead of all of these — and OnLoadingStateChange(false) when the browser
//           has nothing loading any more.
#include <memory>
#include <string>
#include <vector>

#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_dom_markup.h"
#include "runtime/runtime_requests.h"

namespace fpcef {
namespace {

constexpr int kMaxRedirects = 20;

bool pageFor(const std::string& url, cef_test_driver::Page& page) {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  auto it = w.pages.find(url);
  if (it != w.pages.end()) {
    page = it->second;
    return true;
  }
  if (url == "about:blank") {
    page = cef_test_driver::Page();
    page.status = 0;
    page.title = "about:blank";
    return true;
  }
  return false;
}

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
  int redirects = 0;
  bool loading = false;  // counted in the browser's loading state
  bool history_entry = true;
  int history_index = -1;  // for back/forward: the entry that becomes current
  std::string original_url;  // before redirects: the history entry's original URL
  int64 entry_id = 0;        // the main frame's history entry, once committed
  std::function<void()> on_done;  // the parent frame's load waits for its sub-frames
  CefRefPtr<CefRequest> request;
  CefRefPtr<CefResponse> response;
  int64 received = 0;
  bool handler_asked = false;     // GetResourceRequestHandler: once per request
  bool before_load_done = false;  // OnBeforeResourceLoad: once per leg of a redirect chain
  CefRefPtr<CefResourceRequestHandler> resource_handler;
  cef_test_driver::Page page;
};
using NavPtr = std::shared_ptr<Navigation>;

void startNavigation(NavPtr nav);
void resourcePhase(NavPtr nav);
void commitPhase(NavPtr nav);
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

// The browser and frame as handed to the client, fresh for each call.
CefRefPtr<CefBrowser> browserOut(const NavPtr& nav) { return BrowserOut(nav->browser.get()); }
CefRefPtr<CefFrame> frameOut(const NavPtr& nav) { return FrameOut(frameOf(nav).get()); }

// The navigation lets go of what it holds before its work ends: the tasks that carried it may be
// destroyed later, on their own threads.
void endNavigation(const NavPtr& nav) {
  if (nav->loading) nav->browser->loadFinished();
  nav->loading = false;
  std::function<void()> done;
  done.swap(nav->on_done);
  nav->browser = nullptr;
  nav->frame = nullptr;
  nav->request = nullptr;
  nav->response = nullptr;
  nav->resource_handler = nullptr;
  if (done) done();
  EndWork();
}

// The callback of an asynchronous OnBeforeResourceLoad. Dropped without an answer, it cancels.
class ResourceLoadCallback : public CefRequestCallback {
 public:
  explicit ResourceLoadCallback(NavPtr nav) : nav_(std::move(nav)) {}
  ~ResourceLoadCallback() override { answer(false); }
  void Continue(bool allow) override { answer(allow); }
  void Cancel() override { answer(false); }

 private:
  void answer(bool allow) {
    NavPtr nav;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      nav.swap(nav_);
    }
    if (!nav) return;
    PostFunction(TID_IO, [nav, allow] {
      if (!allow) {
        PostFunction(TID_UI, [nav] { failPhase(nav, ERR_ABORTED, "net::ERR_ABORTED"); });
        return;
      }
      nav->before_load_done = true;
      resourcePhase(nav);
    });
  }
  std::mutex mutex_;
  NavPtr nav_;
  FP_COUNTED_REFCOUNTING(ResourceLoadCallback, kCallback);
};

// TID_UI: the navigation decision, after the browser has said it is loading. Cancelled, the
// navigation fails with ERR_ABORTED.
void startNavigation(NavPtr nav) {
  if (!alive(nav)) return endNavigation(nav);
  if (!nav->loading) {
    nav->loading = true;
    nav->browser->loadStarted();
  }
  if (nav->main) nav->browser->ensureRenderProcess();
  const cef_resource_type_t type = nav->main ? RT_MAIN_FRAME : RT_SUB_FRAME;
  if (!nav->request) {
    uint64 request_id;
    {
      World& w = BrowserWorld();
      std::lock_guard<std::mutex> lock(w.mutex);
      request_id = w.next_request_id++;
    }
    nav->request = CreateNavigationRequest(nav->url, type, nav->transition, request_id);
  }
  cef_transition_type_t tt = nav->transition;
  if (nav->is_redirect) tt = static_cast<cef_transition_type_t>(tt | TT_SERVER_REDIRECT_FLAG);
  CefRefPtr<CefRequest> browse = CreateNavigationRequest(nav->url, type, tt, nav->request->GetIdentifier());
  SetRequestReadOnly(browse, true);
  SetRequestReadOnly(nav->request, true);
  if (CefRefPtr<CefRequestHandler> h = nav->browser->handler(&CefClient::GetRequestHandler)) {
    if (h->OnBeforeBrowse(browserOut(nav), frameOut(nav), browse, nav->user_gesture, nav->is_redirect))
      return failPhase(nav, ERR_ABORTED, "net::ERR_ABORTED");
  }
  PostFunction(TID_IO, [nav] { resourcePhase(nav); });
}

// What a step holds goes before it hands the navigation on, which may end it on another thread.
void release(CefRefPtr<CefResponse>& response, CefRefPtr<CefResourceHandler>& rh,
             CefRefPtr<CefResourceRequestHandler>& rrh) {
  response = nullptr;
  rh = nullptr;
  rrh = nullptr;
}

// TID_IO: the resource request handler and the response.
void resourcePhase(NavPtr nav) {
  if (!alive(nav)) {
    PostFunction(TID_UI, [nav] { endNavigation(nav); });
    return;
  }
  SetRequestReadOnly(nav->request, false);
  if (!nav->handler_asked) {
    nav->handler_asked = true;
    bool disable_default = false;
    if (CefRefPtr<CefRequestHandler> h = nav->browser->handler(&CefClient::GetRequestHandler))
      nav->resource_handler = h->GetResourceRequestHandler(browserOut(nav), frameOut(nav), nav->request, true, false,
                                                           CefString(), disable_default);
    if (!nav->resource_handler) {
      CefRefPtr<CefRequestContext> ctx = nav->browser->GetRequestContext();
      if (CefRefPtr<CefRequestContextHandler> ch = ctx ? ctx->GetHandler() : nullptr)
        nav->resource_handler = ch->GetResourceRequestHandler(browserOut(nav), frameOut(nav), nav->request, true, false,
                                                              CefString(), disable_default);
    }
    if (nav->resource_handler)
      nav->resource_handler->GetCookieAccessFilter(browserOut(nav), frameOut(nav), nav->request);
  }
  CefRefPtr<CefResourceRequestHandler> rrh = nav->resource_handler;
  if (rrh && !nav->before_load_done) {
    CefRefPtr<ResourceLoadCallback> callback = new ResourceLoadCallback(nav);
    const cef_return_value_t rv =
        rrh->OnBeforeResourceLoad(browserOut(nav), frameOut(nav), nav->request, callback.get());
    if (rv == RV_CONTINUE_ASYNC) return;  // the callback carries the navigation on
    callback->Continue(rv == RV_CONTINUE);
    return;
  }
  const std::string url = nav->request->GetURL().ToString();  // a handler may have changed it
  nav->url = url;
  CefRefPtr<CefResponse> response = CreateResponse();
  CefString redirect;
  bool known = true;
  CefRefPtr<CefResourceHandler> rh =
      rrh ? rrh->GetResourceHandler(browserOut(nav), frameOut(nav), nav->request) : nullptr;
  int64 received = 0;
  if (rh) {
    // The handler answers at once here (Open, or the older ProcessRequest); one that asks to
    // continue later is cancelled, since nothing would ever call it back.
    bool handle = false;
    bool opened = rh->Open(nav->request, handle, nullptr) && handle;
    if (!opened && !handle) opened = rh->ProcessRequest(nav->request, nullptr);
    nav->page = cef_test_driver::Page();
    if (!opened) {
      rh->Cancel();
      nav->page.error_code = ERR_ABORTED;
      nav->page.error_text = "net::ERR_ABORTED";
    } else {
      int64 length = -1;
      rh->GetResponseHeaders(response, length, redirect);
      nav->page.status = response->GetStatus();
      nav->page.mime_type = response->GetMimeType().ToString();
      if (response->GetError() != ERR_NONE) nav->page.error_code = response->GetError();
      if (redirect.empty() && nav->page.error_code == 0) {
        char buffer[16 * 1024];
        int read = 0;
        while (rh->Read(buffer, sizeof(buffer), read, nullptr) && read > 0) received += read;
      }
    }
  } else {
    known = pageFor(url, nav->page);
    response->SetStatus(nav->page.status);
    response->SetMimeType(nav->page.mime_type);
    response->SetURL(url);
    if (!nav->page.redirect_to.empty()) {
      response->SetStatus(302);
      response->SetHeaderByName("Location", nav->page.redirect_to, true);
      redirect = nav->page.redirect_to;
    }
  }
  if (!known || nav->page.error_code != 0) {
    const int code = known ? nav->page.error_code : ERR_NAME_NOT_RESOLVED;
    const std::string text = known && !nav->page.error_text.empty() ? nav->page.error_text
                                                                     : (known ? "net::ERR_FAILED" : "net::ERR_NAME_NOT_RESOLVED");
    response->SetError(static_cast<cef_errorcode_t>(code));
    if (rrh) rrh->OnResourceLoadComplete(browserOut(nav), frameOut(nav), nav->request, response, UR_FAILED, 0);
    release(response, rh, rrh);
    PostFunction(TID_UI, [nav, code, text] { failPhase(nav, code, text); });
    return;
  }
  if (!redirect.empty()) {
    // The same request follows the redirect: its URL changes, OnBeforeResourceLoad comes again,
    // and it completes once, at the end of the chain.
    if (rrh) rrh->OnResourceRedirect(browserOut(nav), frameOut(nav), nav->request, response, redirect);
    const std::string target = redirect.ToString();
    nav->request->SetURL(target);
    SetRequestReadOnly(nav->request, true);
    release(response, rh, rrh);
    PostFunction(TID_UI, [nav, target] {
      if (nav->redirects >= kMaxRedirects) return failPhase(nav, ERR_TOO_MANY_REDIRECTS, "net::ERR_TOO_MANY_REDIRECTS");
      nav->url = target;
      nav->is_redirect = true;
      nav->redirects++;
      nav->before_load_done = false;
      startNavigation(nav);
    });
    return;
  }
  SetResponseReadOnly(response, false);
  if (rrh) rrh->OnResourceResponse(browserOut(nav), frameOut(nav), nav->request, response);
  SetResponseReadOnly(response, true);
  SetRequestReadOnly(nav->request, true);
  nav->response = response;
  nav->received = received;
  release(response, rh, rrh);
  PostFunction(TID_UI, [nav] { commitPhase(nav); });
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
    record.http_status = nav->response ? nav->response->GetStatus() : nav->page.status;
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
  PostFunction(TID_IO, [nav] {
    if (nav->resource_handler && alive(nav))
      nav->resource_handler->OnResourceLoadComplete(browserOut(nav), frameOut(nav), nav->request, nav->response,
                                                    UR_SUCCESS, nav->received);
    PostFunction(TID_UI, [nav] { documentPhase(nav); });
  });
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
  const auto subs = nav->page.sub_frames;
  if (subs.empty()) return finishLoad(nav);
  auto pending = std::make_shared<size_t>(subs.size());
  for (const auto& sub : subs) {
    NavPtr child = std::make_shared<Navigation>();
    child->browser = nav->browser;
    child->frame = b->addFrame(sub.first, frameOf(nav));
    child->url = sub.second;
    child->transition = TT_AUTO_SUBFRAME;
    child->user_gesture = false;
    child->on_done = [nav, pending] {
      if (--*pending == 0) finishLoad(nav);
    };
    BeginWork();
    startNavigation(child);
  }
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

void Navigate(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
              bool gesture, bool history_entry, int history_index) {
  if (!b || !f || url.empty()) return;
  NavPtr nav = std::make_shared<Navigation>();
  nav->browser = b;
  nav->main = f->IsMain();
  if (!nav->main) nav->frame = f;
  nav->url = url;
  nav->original_url = url;
  nav->transition = tt;
  nav->user_gesture = gesture;
  nav->history_entry = history_entry;
  nav->history_index = history_index;
  BeginWork();
  if (!PostFunction(TID_UI, [nav] { startNavigation(nav); })) EndWork();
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
