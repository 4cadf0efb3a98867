// Browsers and their hosts: creation (a window, the main frame, the creation notice, the render
// process and the first navigation), frames, loading state and history, and the browser's render
// process with what it sends. Navigations are in runtime_navigation.cpp, closing in
// runtime_closing.cpp. Browsers, hosts and frames reach the client as fresh proxies at every call
// (runtime_proxies.cpp).
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "runtime/runtime_browser_objects.h"

namespace fpcef {
namespace {

// The site of a URL, which decides whether a document needs a render process of its own: the
// scheme and the host's last two labels (the whole host for an address or a single label); empty
// for URLs without a host (about:, data:), which stay where they are.
std::string siteOf(const std::string& url) {
  const size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return std::string();
  std::string host = url.substr(colon + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  const size_t at = host.rfind('@');
  if (at != std::string::npos) host = host.substr(at + 1);
  if (!host.empty() && host[0] == '[') return url.substr(0, colon) + "://" + host.substr(0, host.find(']') + 1);
  host = host.substr(0, host.find(':'));
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (host.empty()) return std::string();
  const bool address = host.find_first_not_of("0123456789.") == std::string::npos;
  const size_t last = host.rfind('.');
  if (!address && last != std::string::npos && last > 0) {
    const size_t before = host.rfind('.', last - 1);
    if (before != std::string::npos) host = host.substr(before + 1);
  }
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme + "://" + host;
}

// TID_UI: a process message a render process sent from a frame of one of its browsers. One from a
// frame that is gone is dropped.
void fromRenderer(int browser_id, const FromRenderer& frame) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  if (!b || !b->IsValid()) return;
  CefRefPtr<Frame> f = frame.frame_id > 0 ? b->frame(frame.frame_id) : nullptr;
  CefRefPtr<CefClient> client = b->GetClient();
  if (f && f->IsValid() && client)
    client->OnProcessMessageReceived(BrowserOut(b.get()), FrameOut(f.get()), PID_RENDERER, frame.message);
}

}  // namespace

World& BrowserWorld() {
  static World* w = new World();
  return *w;
}

int64 NextFrameId() {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.next_frame_id++;
}

CefRefPtr<Browser> BrowserById(int id) {
  World& w = BrowserWorld();
  std::lock_guard<std::mutex> lock(w.mutex);
  auto it = w.browsers.find(id);
  return it == w.browsers.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> Browser::GetFrame(int64 identifier) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second.get();
}

CefRefPtr<CefFrame> Browser::GetFrame(const CefString& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name.empty()) return valid_ ? main_.get() : nullptr;
  for (auto& entry : frames_)
    if (entry.second->GetName() == name) return entry.second.get();
  return nullptr;
}

void Browser::GetFrameIdentifiers(std::vector<int64>& ids) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : frames_) ids.push_back(entry.first);
}

void Browser::GetFrameNames(std::vector<CefString>& names) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : frames_) names.push_back(entry.second->GetName());
}

bool Browser::BrowserExtension2(const CefString& a, const CefString& b, const CefString&, const CefString&,
                                const std::vector<CefString>&, const std::vector<CefString>&) {
  if (a.empty() || b.empty() || !IsValid()) return false;
  // The injected script runs in the top frame of each later document: record it as sent there.
  CefRefPtr<CefFrame> main = GetMainFrame();
  if (main) main->ExecuteJavaScript(b, main->GetURL(), 0);
  return true;
}

bool Browser::openWindow(fpwin::DestroyCallback onDestroy) {
  if (info_.windowless_rendering_enabled) return true;
  const std::wstring name = CefString(&info_.window_name).ToWString();
  // STATIC is the one window class the Windows stand-in has.
  window_ = CreateWindowExW(info_.ex_style, L"STATIC", name.c_str(), info_.style, info_.x, info_.y, info_.width,
                            info_.height, info_.parent_window, info_.menu, nullptr, nullptr);
  if (!window_) return false;
  fpwin::setDestroyCallback(window_, onDestroy, reinterpret_cast<void*>(static_cast<intptr_t>(id_)));
  return true;
}

void Browser::init() {
  main_ = new Frame(this, NextFrameId(), CefString(), nullptr);
  frames_[main_->GetIdentifier()] = main_;
}

CefRefPtr<Frame> Browser::frame(int64 id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (id <= 0) return main_;
  auto it = frames_.find(id);
  return it == frames_.end() ? nullptr : it->second;
}

CefRefPtr<Frame> Browser::addFrame(const std::string& name, CefRefPtr<Frame> parent) {
  CefRefPtr<Frame> f = new Frame(this, NextFrameId(), name, parent);
  std::lock_guard<std::mutex> lock(mutex_);
  frames_[f->GetIdentifier()] = f;
  return f;
}

void Browser::dropSubFrames() {
  std::vector<CefRefPtr<Frame>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = frames_.begin(); it != frames_.end();) {
      if (it->second != main_) {
        gone.push_back(it->second);
        it = frames_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& f : gone) f->detach();
}

void Browser::loadStarted() {
  bool first;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    first = loading_++ == 0;
  }
  if (first) notifyLoading(true);
}

void Browser::loadFinished() {
  bool last;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    last = --loading_ == 0;
  }
  if (last) notifyLoading(false);
}

void Browser::notifyLoading(bool loading) {
  const bool back = CanGoBack(), forward = CanGoForward();
  sendToRenderer(RenderOp::kLoadingState, [&](WireWriter& w) {
    w.u8(loading ? 1 : 0);
    w.u8(back ? 1 : 0);
    w.u8(forward ? 1 : 0);
  });
  if (CefRefPtr<CefLoadHandler> h = handler(&CefClient::GetLoadHandler))
    h->OnLoadingStateChange(BrowserOut(this), loading, back, forward);
  if (CefRefPtr<CefDisplayHandler> d = handler(&CefClient::GetDisplayHandler))
    d->OnLoadingProgressChange(BrowserOut(this), loading ? 0.0 : 1.0);
}

void Browser::committed(const std::string& url, bool main, bool history_entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  has_document_ = true;
  if (!main || !history_entry) return;
  history_.resize(static_cast<size_t>(history_index_ + 1));
  history_.push_back(url);
  history_index_ = static_cast<int>(history_.size()) - 1;
}

void Browser::commitMainFrame(const std::string& url) {
  CefRefPtr<Frame> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!main_) return;
    const std::string from = siteOf(main_->GetURL().ToString());
    const std::string to = siteOf(url);
    const bool other_site = !from.empty() && !to.empty() && from != to;
    if (!other_site && !render_process_gone_) return;
    render_process_gone_ = false;
    old = main_;
    frames_.erase(old->GetIdentifier());
    main_ = new Frame(this, NextFrameId(), CefString(), nullptr);
    frames_[main_->GetIdentifier()] = main_;
  }
  old->detach();
}

void Browser::sendToRenderer(RenderOp op, const std::function<void(WireWriter&)>& fill) {
  std::shared_ptr<RenderProcessHost> host = renderHost();
  if (!host) return;
  WireWriter w;
  w.op(op);
  w.i64(id_);
  if (fill) fill(w);
  host->send(w);
}

void Browser::ensureRenderProcess() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_ || (render_ && render_->alive())) return;
  }
  const int id = id_;
  RenderProcessHost::Events events;
  events.on_frame = [id](const FromRenderer& frame) {
    // The process speaks for its own browser only.
    if (frame.browser_id == id) fromRenderer(id, frame);
  };
  events.on_terminated = [id](cef_termination_status_t status) {
    CefRefPtr<Browser> b = BrowserById(id);
    if (!b || !b->IsValid()) return;
    b->renderProcessGone();
    if (CefRefPtr<CefRequestHandler> h = b->handler(&CefClient::GetRequestHandler))
      h->OnRenderProcessTerminated(BrowserOut(b.get()), status);
  };
  std::shared_ptr<RenderProcessHost> host = RenderProcessHost::Launch(id, std::move(events));
  if (!host) return;
  CefRefPtr<Frame> main = mainFrame();
  CefRefPtr<CefDictionaryValue> extra;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    render_ = host;
    extra = extra_info_;
  }
  sendToRenderer(RenderOp::kBrowserCreated, [&](WireWriter& w) {
    w.u8(popup_ ? 1 : 0);
    w.i64(main ? main->GetIdentifier() : 0);
    w.dictionary(extra);
  });
}

CefRefPtr<Browser> MakeBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra,
                               CefRefPtr<CefRequestContext> context, bool popup, CefWindowHandle opener) {
  World& w = BrowserWorld();
  int id;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    id = w.next_browser_id++;
  }
  CefRefPtr<Browser> b = new Browser(id, info, client, settings, extra, context, popup, opener);
  if (!b->openWindow(&BrowserWindowGone)) return nullptr;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.browsers[id] = b;
  }
  b->init();
  return b;
}

void AfterCreated(CefRefPtr<Browser> b, const std::string& url) {
  if (!b) return;
  if (CefRefPtr<CefLifeSpanHandler> life = b->handler(&CefClient::GetLifeSpanHandler))
    life->OnAfterCreated(BrowserOut(b.get()));
  b->ensureRenderProcess();
  if (!url.empty()) Navigate(b, b->mainFrame(), url, TT_EXPLICIT, false);
}

bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
                   CefRefPtr<CefRequestContext> request_context) {
  if (!ThreadsRunning()) return false;
  CefWindowInfo info = windowInfo;
  CefBrowserSettings s = settings;
  const std::string u = url.ToString();
  return RunTracked(TID_UI, [info, client, u, s, extra_info, request_context] {
    AfterCreated(MakeBrowser(info, client, s, extra_info, request_context, false, nullptr), u);
  });
}

CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                        const CefString& url, const CefBrowserSettings& settings,
                                        CefRefPtr<CefDictionaryValue> extra_info,
                                        CefRefPtr<CefRequestContext> request_context) {
  if (!CurrentlyOn(TID_UI)) return nullptr;
  CefRefPtr<Browser> b = MakeBrowser(windowInfo, client, settings, extra_info, request_context, false, nullptr);
  AfterCreated(b, url.ToString());
  return b ? BrowserOut(b.get()) : nullptr;
}

CefRefPtr<CefBrowser> FindLiveBrowser(int browser_id) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  return b ? static_cast<CefBrowser*>(b.get()) : nullptr;
}

CefRefPtr<CefFrame> FindLiveFrame(int browser_id, int64 frame_id) {
  CefRefPtr<Browser> b = BrowserById(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  return f ? static_cast<CefFrame*>(f.get()) : nullptr;
}

bool RunTracked(CefThreadId thread, std::function<void()> f) {
  BeginWork();
  if (PostFunction(thread, [f] {
        f();
        EndWork();
      }))
    return true;
  EndWork();
  return false;
}

}  // namespace fpcef
