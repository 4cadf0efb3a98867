// Browsers and frames. There is no network and no HTML engine: a navigation asks the client's
// handlers in CEF's order and takes its response from the scripted pages of the test driver.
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
// Browsers, hosts and frames reach the client as fresh proxies at every call (runtime_proxies.cpp).
//
// A windowed browser has a window of the Windows stand-in, made on TID_UI from the window info (a
// child or owned window of its parent_window, else a top-level window), and lives until that window
// is destroyed. Closing, on TID_UI (CloseBrowser posts there from elsewhere):
//   CloseBrowser   DoClose at once, unless a close is already pending or accepted (a second call
//                  then does nothing; with force_close it accepts a pending one). There is no
//                  onbeforeunload here, so nothing delays or cancels the close before DoClose.
//   DoClose false  the close is accepted: the top-level window above the browser's (its own, or the
//                  root of its parent chain) gets the close notification, posted as WM_CLOSE is, and
//                  its default handling destroys it — when it belongs to TID_UI's thread; another
//                  thread's window is left to that thread. Windowless: the browser ends at once.
//   DoClose true   the client closes the window itself; the browser stays open (a later
//                  CloseBrowser asks DoClose again) until its window is destroyed.
//   window gone    (DestroyWindow of it or a window above it, by anyone) OnBeforeClose, with no
//                  DoClose once the window is gone; at once when destroyed on TID_UI, so a DoClose
//                  that destroys the window gets OnBeforeClose before it returns.
//   TryCloseBrowser  TID_UI only: starts a close when none is pending and answers false; true once
//                  the close is accepted or the browser has ended.
// CefShutdown destroys the windows of the browsers left, which ends each with OnBeforeClose.
#include "runtime/runtime_browser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <windows.h>

#include "fpwin_testing.h"
#include "runtime/runtime_cookies.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_render.h"
#include "runtime/runtime_requests.h"

namespace fpcef {
namespace {

class Browser;
class Frame;

constexpr int kMaxRedirects = 20;

struct World {
  std::mutex mutex;
  std::map<std::string, cef_test_driver::Page> pages;
  std::map<int, CefRefPtr<Browser>> browsers;  // alive: created and not yet closed
  int next_browser_id = 1;
  int64 next_frame_id = 1;
  uint64 next_request_id = 1;
  std::vector<std::string> loaded;
  std::vector<cef_test_driver::RenderMessage> to_renderer;
  std::vector<cef_test_driver::ExecutedScript> scripts;
};

World& world() {
  static World* w = new World();
  return *w;
}

bool pageFor(const std::string& url, cef_test_driver::Page& page) {
  World& w = world();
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

// Preferences of one storage: registered defaults and what was set.
struct Preferences {
  std::mutex mutex;
  std::map<std::string, CefRefPtr<CefValue>> defaults;
  std::map<std::string, CefRefPtr<CefValue>> values;
};

std::shared_ptr<Preferences> createPreferences() {
  auto p = std::make_shared<Preferences>();
  CefRefPtr<CefValue> proxy = CreateValue();
  CefRefPtr<CefDictionaryValue> mode = CreateDictionary();
  mode->SetString("mode", "system");
  proxy->SetDictionary(mode);
  p->defaults["proxy"] = proxy;
  CefRefPtr<CefValue> languages = CreateValue();
  languages->SetString("en-US,en");
  p->defaults["intl.accept_languages"] = languages;
  CefRefPtr<CefValue> spelling = CreateValue();
  spelling->SetBool(true);
  p->defaults["browser.enable_spellchecking"] = spelling;
  CefRefPtr<CefValue> dictionaries = CreateValue();
  dictionaries->SetList(CreateList());
  p->defaults["spellcheck.dictionaries"] = dictionaries;
  return p;
}

class RequestContext : public CefRequestContext {
 public:
  RequestContext(bool global, const CefString& cache_path, CefRefPtr<CefRequestContextHandler> handler,
                 std::shared_ptr<CookieStore> storage, std::shared_ptr<Preferences> prefs)
      : global_(global), cache_path_(cache_path), handler_(handler), storage_(std::move(storage)),
        prefs_(std::move(prefs)) {}
  bool IsSame(CefRefPtr<CefRequestContext> other) override { return other.get() == this; }
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override {
    auto* o = dynamic_cast<RequestContext*>(other.get());
    return o && o->storage_ == storage_;
  }
  bool IsGlobal() override { return global_; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return handler_; }
  CefString GetCachePath() override { return cache_path_; }
  CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) override {
    // The store is ready at once; the callback still comes later, on TID_UI.
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
    return CookieManagerFor(storage_);
  }
  bool RegisterSchemeHandlerFactory(const CefString& scheme, const CefString& domain,
                                    CefRefPtr<CefSchemeHandlerFactory> factory) override {
    std::lock_guard<std::mutex> lock(mutex_);
    factories_[scheme.ToString() + "://" + domain.ToString()] = factory;
    return !scheme.empty();
  }
  bool ClearSchemeHandlerFactories() override {
    std::map<std::string, CefRefPtr<CefSchemeHandlerFactory>> old;
    std::lock_guard<std::mutex> lock(mutex_);
    old.swap(factories_);
    return true;
  }
  bool HasPreference(const CefString& name) override {
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    return prefs_->defaults.count(name.ToString()) > 0;
  }
  CefRefPtr<CefValue> GetPreference(const CefString& name) override {
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    const std::string key = name.ToString();
    auto set = prefs_->values.find(key);
    if (set != prefs_->values.end()) return set->second->Copy();
    auto def = prefs_->defaults.find(key);
    return def == prefs_->defaults.end() ? nullptr : def->second->Copy();
  }
  CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) override {
    CefRefPtr<CefDictionaryValue> all = CreateDictionary();
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    for (auto& entry : prefs_->defaults) {
      auto set = prefs_->values.find(entry.first);
      if (set != prefs_->values.end()) {
        putDotted(all, entry.first, set->second->Copy());
      } else if (include_defaults) {
        putDotted(all, entry.first, entry.second->Copy());
      }
    }
    return all;
  }
  bool CanSetPreference(const CefString& name) override { return HasPreference(name); }
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override {
    if (!CurrentlyOn(TID_UI)) {
      error = "Called on the wrong thread";
      return false;
    }
    std::lock_guard<std::mutex> lock(prefs_->mutex);
    const std::string key = name.ToString();
    auto def = prefs_->defaults.find(key);
    if (def == prefs_->defaults.end()) {
      error = "Trying to modify an unregistered preference: " + key;
      return false;
    }
    if (!value || !value->IsValid()) {
      prefs_->values.erase(key);
      return true;
    }
    if (value->GetType() != def->second->GetType()) {
      error = "Trying to set a preference of the wrong type: " + key;
      return false;
    }
    prefs_->values[key] = value->Copy();
    return true;
  }
  void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void ClearHttpAuthCredentials(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override { complete(callback); }
  void ResolveHost(const CefString&, CefRefPtr<CefResolveCallback> callback) override {
    // There is no network here: no name resolves.
    if (callback)
      PostFunction(TID_UI, [callback] { callback->OnResolveCompleted(ERR_NAME_NOT_RESOLVED, std::vector<CefString>()); });
  }
  void LoadExtension(const CefString&, CefRefPtr<CefDictionaryValue>, CefRefPtr<CefExtensionHandler> handler) override {
    if (handler) PostFunction(TID_UI, [handler] { handler->OnExtensionLoadFailed(ERR_NOT_IMPLEMENTED); });
  }
  bool DidLoadExtension(const CefString&) override { return false; }
  bool HasExtension(const CefString&) override { return false; }
  bool GetExtensions(std::vector<CefString>&) override { return true; }
  CefRefPtr<CefExtension> GetExtension(const CefString&) override { return nullptr; }

  std::shared_ptr<CookieStore> storage() const { return storage_; }
  std::shared_ptr<Preferences> preferences() const { return prefs_; }

 private:
  static void complete(CefRefPtr<CefCompletionCallback> callback) {
    if (callback) PostFunction(TID_UI, [callback] { callback->OnComplete(); });
  }
  // "a.b.c" goes to all["a"]["b"]["c"].
  static void putDotted(CefRefPtr<CefDictionaryValue> all, const std::string& name, CefRefPtr<CefValue> value) {
    CefRefPtr<CefDictionaryValue> d = all;
    size_t start = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; start = dot + 1, dot = name.find('.', start)) {
      const std::string part = name.substr(start, dot - start);
      if (d->GetType(part) != VTYPE_DICTIONARY) d->SetDictionary(part, CreateDictionary());
      d = d->GetDictionary(part);
    }
    d->SetValue(name.substr(start), value);
  }

 public:

 private:
  bool global_;
  CefString cache_path_;
  CefRefPtr<CefRequestContextHandler> handler_;
  std::shared_ptr<CookieStore> storage_;
  std::shared_ptr<Preferences> prefs_;
  std::mutex mutex_;
  std::map<std::string, CefRefPtr<CefSchemeHandlerFactory>> factories_;
  FP_COUNTED_REFCOUNTING(RequestContext, kRequestContext);
};

int64 nextFrameId() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.next_frame_id++;
}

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

std::mutex globalContextMutex;
CefRefPtr<RequestContext> globalContext;

class Frame : public CefFrame {
 public:
  Frame(Browser* browser, int64 id, const CefString& name, CefRefPtr<Frame> parent)
      : browser_(browser), id_(id), name_(name), parent_(parent) {}

  bool IsValid() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return browser_ != nullptr;
  }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override { visit(visitor, true); }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override { visit(visitor, false); }
  void LoadRequest(CefRefPtr<CefRequest> request) override {
    if (request) LoadURL(request->GetURL());
  }
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
  bool IsMain() override { return !parent_; }
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override { return parent_.get(); }
  CefString GetURL() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return url_;
  }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  void VisitDOM(CefRefPtr<CefDOMVisitor>) override {}
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest>, CefRefPtr<CefURLRequestClient>) override {
    return nullptr;
  }
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override;

  void setUrl(const CefString& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    url_ = url;
  }
  void setDocument(const cef_test_driver::Page& page) {
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = !page.source.empty() ? page.source
                                   : "<html><head><title>" + page.title + "</title></head><body></body></html>";
    text_ = page.text;
  }
  void detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    browser_ = nullptr;
  }
  // A reference taken under the lock: the browser lets go of its frames (detach) before it can go.
  CefRefPtr<Browser> browser();

 private:
  std::mutex mutex_;
  Browser* browser_;  // null once detached; alive while attached
  const int64 id_;
  const CefString name_;
  void visit(CefRefPtr<CefStringVisitor> visitor, bool source) {
    if (!visitor) return;
    CefString text;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!browser_) return;
      text = source ? source_ : text_;
    }
    PostFunction(TID_UI, [visitor, text] { visitor->Visit(text); });
  }

  const CefRefPtr<Frame> parent_;
  CefString url_;
  std::string source_, text_;
  FP_COUNTED_REFCOUNTING(Frame, kFrame);
};

// The browser and its host are one object.
class Browser : public CefBrowser, public CefBrowserHost {
 public:
  Browser(int id, const CefWindowInfo& info, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
          CefRefPtr<CefDictionaryValue> extra_info, CefRefPtr<CefRequestContext> context, bool popup,
          CefWindowHandle opener)
      : id_(id), info_(info), client_(client), settings_(settings), extra_info_(extra_info),
        context_(context ? context : GlobalRequestContext()), popup_(popup), opener_(opener) {}

  // CefBrowser
  bool IsValid() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_;
  }
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return history_index_ > 0;
  }
  void GoBack() override { goTo(-1); }
  bool CanGoForward() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return history_index_ + 1 < static_cast<int>(history_.size());
  }
  void GoForward() override { goTo(1); }
  bool IsLoading() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return loading_ > 0;
  }
  void Reload() override { reload(); }
  void ReloadIgnoreCache() override { reload(); }
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return BrowserIn(that).get() == static_cast<CefBrowser*>(this); }
  bool IsPopup() override { return popup_; }
  bool HasDocument() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return has_document_;
  }
  CefRefPtr<CefFrame> GetMainFrame() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_ ? main_.get() : nullptr;
  }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = frames_.find(identifier);
    return it == frames_.end() ? nullptr : it->second.get();
  }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name.empty()) return valid_ ? main_.get() : nullptr;
    for (auto& entry : frames_)
      if (entry.second->GetName() == name) return entry.second.get();
    return nullptr;
  }
  size_t GetFrameCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }
  void GetFrameIdentifiers(std::vector<int64>& ids) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : frames_) ids.push_back(entry.first);
  }
  void GetFrameNames(std::vector<CefString>& names) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : frames_) names.push_back(entry.second->GetName());
  }
  bool BrowserExtension1(const CefString& text) override { return !text.empty() && IsValid(); }
  bool BrowserExtension2(const CefString& a, const CefString& b, const CefString&, const CefString&,
                         const std::vector<CefString>&, const std::vector<CefString>&) override {
    if (a.empty() || b.empty() || !IsValid()) return false;
    // The injected script runs in the top frame of each later document: record it as sent there.
    CefRefPtr<CefFrame> main = GetMainFrame();
    if (main) main->ExecuteJavaScript(b, main->GetURL(), 0);
    return true;
  }
  bool BrowserExtension3(const CefString& text) override { return !text.empty() && IsValid(); }
  void BrowserExtension4() override {}

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  // On TID_UI only: false while the close is pending (it starts one when none is), true once
  // DoClose has let it go ahead, so the window may close, or the browser has ended.
  bool TryCloseBrowser() override {
    if (!CurrentlyOn(TID_UI)) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (close_ >= CloseState::kAccepted) return true;
      if (close_ == CloseState::kPending) return false;
    }
    closeOnUi(false);
    return false;
  }
  void SetFocus(bool) override {}
  CefWindowHandle GetWindowHandle() override { return window_; }
  CefWindowHandle GetOpenerWindowHandle() override { return opener_; }
  bool HasView() override { return false; }
  CefRefPtr<CefClient> GetClient() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_;
  }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return context_; }
  double GetZoomLevel() override { return zoom_; }
  void SetZoomLevel(double zoomLevel) override { zoom_ = zoomLevel; }
  void RunFileDialog(FileDialogMode, const CefString&, const CefString&, const std::vector<CefString>&,
                     CefRefPtr<CefRunFileDialogCallback>) override {}
  void StartDownload(const CefString&) override {}
  void DownloadImage(const CefString&, bool, uint32, bool, CefRefPtr<CefDownloadImageCallback>) override {}
  void Print() override {}
  void PrintToPDF(const CefString&, const CefPdfPrintSettings&, CefRefPtr<CefPdfPrintCallback>) override {}
  void Find(const CefString&, bool, bool, bool) override {}
  void StopFinding(bool) override {}
  void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor>, bool) override {}
  void ReplaceMisspelling(const CefString&) override {}
  void AddWordToDictionary(const CefString&) override {}
  bool IsWindowRenderingDisabled() override { return info_.windowless_rendering_enabled != 0; }
  void WasResized() override {}
  void WasHidden(bool) override {}
  void NotifyScreenInfoChanged() override {}
  void Invalidate(PaintElementType) override {}
  void SendExternalBeginFrame() override {}
  void SendKeyEvent(const CefKeyEvent&) override {}
  void SendMouseClickEvent(const CefMouseEvent&, MouseButtonType, bool, int) override {}
  void SendMouseMoveEvent(const CefMouseEvent&, bool) override {}
  void SendMouseWheelEvent(const CefMouseEvent&, int, int) override {}
  void SendTouchEvent(const CefTouchEvent&) override {}
  void SendCaptureLostEvent() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return frame_rate_; }
  void SetWindowlessFrameRate(int frame_rate) override { frame_rate_ = frame_rate; }
  void ImeSetComposition(const CefString&, const std::vector<CefCompositionUnderline>&, const CefRange&,
                         const CefRange&) override {}
  void ImeCommitText(const CefString&, const CefRange&, int) override {}
  void ImeFinishComposingText(bool) override {}
  void ImeCancelComposition() override {}
  void DragTargetDragEnter(CefRefPtr<CefDragData>, const CefMouseEvent&, DragOperationsMask) override {}
  void DragTargetDragOver(const CefMouseEvent&, DragOperationsMask) override {}
  void DragTargetDragLeave() override {}
  void DragTargetDrop(const CefMouseEvent&) override {}
  void DragSourceEndedAt(int, int, DragOperationsMask) override {}
  void DragSourceSystemDragEnded() override {}
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override { return nullptr; }
  void SetAccessibilityState(cef_state_t) override {}
  void SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) override {}
  bool IsBackgroundHost() override { return false; }
  void SetAudioMuted(bool mute) override { muted_ = mute; }
  bool IsAudioMuted() override { return muted_; }
  bool HostExtension1(int) override { return IsValid(); }

  // Runtime side.
  // TID_UI, before the browser is shared: its window, unless it renders windowless; false when the
  // window cannot be made.
  bool openWindow(fpwin::DestroyCallback onDestroy) {
    if (info_.windowless_rendering_enabled) return true;
    const std::wstring name = CefString(&info_.window_name).ToWString();
    // STATIC is the one window class the Windows stand-in has.
    window_ = CreateWindowExW(info_.ex_style, L"STATIC", name.c_str(), info_.style, info_.x, info_.y, info_.width,
                              info_.height, info_.parent_window, info_.menu, nullptr, nullptr);
    if (!window_) return false;
    fpwin::setDestroyCallback(window_, onDestroy, reinterpret_cast<void*>(static_cast<intptr_t>(id_)));
    return true;
  }
  void init() {
    main_ = new Frame(this, nextFrameId(), CefString(), nullptr);
    frames_[main_->GetIdentifier()] = main_;
  }
  CefRefPtr<Frame> mainFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    return main_;
  }
  CefRefPtr<Frame> frame(int64 id) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id <= 0) return main_;
    auto it = frames_.find(id);
    return it == frames_.end() ? nullptr : it->second;
  }
  CefRefPtr<Frame> addFrame(const std::string& name, CefRefPtr<Frame> parent) {
    CefRefPtr<Frame> f = new Frame(this, nextFrameId(), name, parent);
    std::lock_guard<std::mutex> lock(mutex_);
    frames_[f->GetIdentifier()] = f;
    return f;
  }
  // A new document in the main frame drops the old sub-frames.
  void dropSubFrames() {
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
  template <class H>
  CefRefPtr<H> handler(CefRefPtr<H> (CefClient::*getter)()) {
    CefRefPtr<CefClient> c = GetClient();
    return c ? ((*c).*getter)() : nullptr;
  }
  // Loading state across all frames: true when the first load starts, false when the last ends.
  void loadStarted() {
    bool first;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      first = loading_++ == 0;
    }
    if (first) notifyLoading(true);
  }
  void loadFinished() {
    bool last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      last = --loading_ == 0;
    }
    if (last) notifyLoading(false);
  }
  void committed(const std::string& url, bool main, bool history_entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    has_document_ = true;
    if (!main || !history_entry) return;
    history_.resize(static_cast<size_t>(history_index_ + 1));
    history_.push_back(url);
    history_index_ = static_cast<int>(history_.size()) - 1;
  }
  // True once for each render view: the first, and the one after a render-process crash.
  bool renderViewReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !view_ready_ ? (view_ready_ = true) : false;
  }
  void renderProcessGone() {
    std::lock_guard<std::mutex> lock(mutex_);
    render_process_gone_ = true;
    view_ready_ = false;
  }
  // A main-frame commit of url: a new render frame replaces the main frame (detached, with its
  // identifier gone) when the document goes to another site or the render process has gone.
  void commitMainFrame(const std::string& url) {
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
      main_ = new Frame(this, nextFrameId(), CefString(), nullptr);
      frames_[main_->GetIdentifier()] = main_;
    }
    old->detach();
  }
  void setHistoryIndex(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    history_index_ = index;
  }
  // Ends the browser: invalid, frames detached, out of the world, client released. A window left
  // stays (it is the thread's that made it) but tells nobody any more.
  void finish() {
    std::vector<CefRefPtr<Frame>> frames;
    CefRefPtr<CefClient> client;
    CefRefPtr<CefDictionaryValue> extra;
    if (window_) fpwin::setDestroyCallback(window_, nullptr, nullptr);
    sendToRenderer(RenderOp::kBrowserDestroyed, nullptr);
    std::shared_ptr<RenderProcessHost> host;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      host.swap(render_);
    }
    if (host) host->end();  // one render process per browser: it goes with the browser
    {
      std::lock_guard<std::mutex> lock(mutex_);
      valid_ = false;
      close_ = CloseState::kDone;
      for (auto& entry : frames_) frames.push_back(entry.second);
      frames_.clear();
      main_ = nullptr;
      client.swap(client_);
      extra.swap(extra_info_);
    }
    for (auto& f : frames) f->detach();
    CefRefPtr<Browser> self;
    {
      World& w = world();
      std::lock_guard<std::mutex> lock(w.mutex);
      auto it = w.browsers.find(id_);
      if (it != w.browsers.end()) {
        self = it->second;
        w.browsers.erase(it);
      }
    }
  }
  void closeOnUi(bool force_close);
  // From the window's destroy callback, on any thread: false when it was known to be gone already.
  bool noteWindowGone() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_destroyed_) return false;
    window_destroyed_ = true;
    return true;
  }
  // TID_UI: the last of the browser, once: OnBeforeClose, then finish.
  void end() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (close_ == CloseState::kDone) return;
      close_ = CloseState::kDone;
    }
    CefRefPtr<Browser> self = this;
    if (CefRefPtr<CefLifeSpanHandler> life = handler(&CefClient::GetLifeSpanHandler)) life->OnBeforeClose(BrowserOut(this));
    finish();
  }
  // TID_UI, at CefShutdown: the window goes, which ends the browser; without one, it ends here.
  void endForShutdown() {
    if (window_) DestroyWindow(window_);
    end();
  }
  CefWindowHandle window() const { return window_; }
  const CefBrowserSettings& settings() const { return settings_; }

  // TID_UI: the browser's render process, launched when it has none (at creation, and at the
  // next navigation after one ended); it hears of the browser first.
  void ensureRenderProcess();
  // A frame for the render process: the operation, the browser's id, then what fill writes.
  // Nothing when it has none.
  void sendToRenderer(RenderOp op, const std::function<void(WireWriter&)>& fill) {
    std::shared_ptr<RenderProcessHost> host = renderHost();
    if (!host) return;
    WireWriter w;
    w.op(op);
    w.i64(id_);
    if (fill) fill(w);
    host->send(w);
  }
  std::shared_ptr<RenderProcessHost> renderHost() {
    std::lock_guard<std::mutex> lock(mutex_);
    return render_;
  }

 private:
  // Loading state and progress: 0 when loading starts, 1 when it is done.
  void notifyLoading(bool loading) {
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
  void goTo(int delta);
  void reload();
  void askToClose();
  void closeTopLevelWindow();

  const int id_;
  CefWindowInfo info_;
  std::mutex mutex_;
  CefRefPtr<CefClient> client_;
  CefBrowserSettings settings_;
  CefRefPtr<CefDictionaryValue> extra_info_;
  CefRefPtr<CefRequestContext> context_;
  const bool popup_;
  CefWindowHandle opener_;
  CefWindowHandle window_ = nullptr;  // set on TID_UI before the browser is shared (openWindow)
  bool valid_ = true;
  // Where closing is (TID_UI moves it on; guarded by mutex_): kPending while the request waits for
  // DoClose, kAccepted once DoClose let it go ahead (or the window went), kDone once ended.
  enum class CloseState { kOpen, kPending, kAccepted, kDone };
  CloseState close_ = CloseState::kOpen;
  bool window_destroyed_ = false;  // guarded by mutex_
  bool has_document_ = false;
  bool view_ready_ = false;
  bool render_process_gone_ = false;  // the next main-frame commit gets a new render frame
  std::shared_ptr<RenderProcessHost> render_;  // guarded by mutex_; replaced on TID_UI
  int loading_ = 0;
  CefRefPtr<Frame> main_;
  std::map<int64, CefRefPtr<Frame>> frames_;
  std::vector<std::string> history_;
  int history_index_ = -1;
  std::atomic<double> zoom_{0};
  std::atomic<int> frame_rate_{30};
  std::atomic<bool> muted_{false};
  FP_COUNTED_REFCOUNTING(Browser, kBrowser);
};

CefRefPtr<Browser> Frame::browser() {
  std::lock_guard<std::mutex> lock(mutex_);
  return browser_;
}

CefRefPtr<CefBrowser> Frame::GetBrowser() {
  CefRefPtr<Browser> b = browser();
  return b ? static_cast<CefBrowser*>(b.get()) : nullptr;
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
  World& w = world();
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
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.to_renderer.push_back({b->GetIdentifier(), id_, arrived});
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
      World& w = world();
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
  if (nav->history_index >= 0) b->setHistoryIndex(nav->history_index);
  b->committed(nav->url, nav->main, nav->history_entry);
  {
    World& w = world();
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

// Starts a navigation of frame f from any thread.
void navigate(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
              bool gesture, bool history_entry = true, int history_index = -1) {
  if (!b || !f || url.empty()) return;
  NavPtr nav = std::make_shared<Navigation>();
  nav->browser = b;
  nav->main = f->IsMain();
  if (!nav->main) nav->frame = f;
  nav->url = url;
  nav->transition = tt;
  nav->user_gesture = gesture;
  nav->history_entry = history_entry;
  nav->history_index = history_index;
  BeginWork();
  if (!PostFunction(TID_UI, [nav] { startNavigation(nav); })) EndWork();
}

void Frame::LoadURL(const CefString& url) {
  CefRefPtr<Browser> b = browser();
  if (!b) return;
  navigate(b, this, url.ToString(), TT_EXPLICIT, false);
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
  navigate(this, mainFrame(), url, static_cast<cef_transition_type_t>(TT_EXPLICIT | TT_FORWARD_BACK_FLAG), false,
           false, index);
}

void Browser::reload() {
  CefRefPtr<Frame> main = mainFrame();
  if (!main) return;
  const std::string url = main->GetURL().ToString();
  if (!url.empty()) navigate(this, main, url, TT_RELOAD, false, false);
}

CefRefPtr<Browser> findBrowser(int id) {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  auto it = w.browsers.find(id);
  return it == w.browsers.end() ? nullptr : it->second;
}

// Runs f on TID_UI as tracked work.
bool onUi(std::function<void()> f) {
  BeginWork();
  if (PostFunction(TID_UI, [f] {
        f();
        EndWork();
      }))
    return true;
  EndWork();
  return false;
}

// TID_UI: what a render process sent for one of its browsers.
void fromRenderer(int browser_id, RenderOp op, WireReader& in) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
  if (!b || !b->IsValid()) return;
  switch (op) {
    case RenderOp::kProcessMessage: {
      const int64 frame_id = in.i64();
      CefRefPtr<CefProcessMessage> message = in.message();
      // A message from a frame that is gone is dropped.
      CefRefPtr<Frame> f = frame_id > 0 ? b->frame(frame_id) : nullptr;
      CefRefPtr<CefClient> client = b->GetClient();
      if (message && f && f->IsValid() && client)
        client->OnProcessMessageReceived(BrowserOut(b.get()), FrameOut(f.get()), PID_RENDERER, message);
      break;
    }
    default:
      break;
  }
}

void Browser::ensureRenderProcess() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_ || (render_ && render_->alive())) return;
  }
  const int id = id_;
  RenderProcessHost::Events events;
  events.on_frame = [id](RenderOp op, WireReader& in) {
    // Frames carry the browser's id first.
    const int browser_id = static_cast<int>(in.i64());
    if (in.ok() && browser_id == id) fromRenderer(id, op, in);
  };
  events.on_terminated = [id](cef_termination_status_t status) {
    CefRefPtr<Browser> b = findBrowser(id);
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

void Browser::CloseBrowser(bool force_close) {
  if (CurrentlyOn(TID_UI)) return closeOnUi(force_close);
  CefRefPtr<Browser> self = this;
  onUi([self, force_close] { self->closeOnUi(force_close); });
}

void Browser::closeOnUi(bool force_close) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (close_ == CloseState::kDone) return;
    if (close_ != CloseState::kOpen) {
      if (force_close && close_ == CloseState::kPending) close_ = CloseState::kAccepted;
      return;
    }
    close_ = force_close ? CloseState::kAccepted : CloseState::kPending;
  }
  askToClose();
}

// TID_UI: DoClose decides, unless the window is gone already (the close can no longer be refused).
void Browser::askToClose() {
  bool ask;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ask = !window_destroyed_;
  }
  bool cef_closes = true;
  if (ask) {
    if (CefRefPtr<CefLifeSpanHandler> life = handler(&CefClient::GetLifeSpanHandler))
      cef_closes = !life->DoClose(BrowserOut(this));
  }
  bool windowed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (close_ == CloseState::kDone) return;  // DoClose destroyed the window
    if (!cef_closes) {
      close_ = CloseState::kOpen;  // the client's to close; its window's end ends the browser
      return;
    }
    close_ = CloseState::kAccepted;
    windowed = window_ && !window_destroyed_;
  }
  if (windowed)
    closeTopLevelWindow();
  else
    end();
}

// The close notification to the top-level window above the browser's, posted as WM_CLOSE is; its
// default handling destroys the window, which here only the thread that made it can do.
void Browser::closeTopLevelWindow() {
  HWND top = window_;
  for (auto created = fpwin::windowCreation(top); created && (created->style & WS_CHILD) && created->parent;
       created = fpwin::windowCreation(top))
    top = created->parent;
  onUi([top] { DestroyWindow(top); });
}

// A browser window's destroy callback, on the destroying thread; the context is the browser's id.
void browserWindowGone(HWND window, void* context) {
  CefRefPtr<Browser> b = findBrowser(static_cast<int>(reinterpret_cast<intptr_t>(context)));
  if (!b || b->window() != window || !b->noteWindowGone()) return;
  if (CurrentlyOn(TID_UI))
    b->end();
  else
    onUi([b] { b->end(); });
}

// TID_UI: a browser with its window, or null when the window cannot be made.
CefRefPtr<Browser> makeBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra,
                               CefRefPtr<CefRequestContext> context, bool popup, CefWindowHandle opener) {
  World& w = world();
  int id;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    id = w.next_browser_id++;
  }
  CefRefPtr<Browser> b = new Browser(id, info, client, settings, extra, context, popup, opener);
  if (!b->openWindow(&browserWindowGone)) return nullptr;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.browsers[id] = b;
  }
  b->init();
  return b;
}

void afterCreated(CefRefPtr<Browser> b, const std::string& url) {
  if (!b) return;
  if (CefRefPtr<CefLifeSpanHandler> life = b->handler(&CefClient::GetLifeSpanHandler))
    life->OnAfterCreated(BrowserOut(b.get()));
  b->ensureRenderProcess();
  if (!url.empty()) navigate(b, b->mainFrame(), url, TT_EXPLICIT, false);
}

}  // namespace

bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
                   CefRefPtr<CefRequestContext> request_context) {
  if (!ThreadsRunning()) return false;
  CefWindowInfo info = windowInfo;
  CefBrowserSettings s = settings;
  const std::string u = url.ToString();
  return onUi([info, client, u, s, extra_info, request_context] {
    afterCreated(makeBrowser(info, client, s, extra_info, request_context, false, nullptr), u);
  });
}

CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                        const CefString& url, const CefBrowserSettings& settings,
                                        CefRefPtr<CefDictionaryValue> extra_info,
                                        CefRefPtr<CefRequestContext> request_context) {
  if (!CurrentlyOn(TID_UI)) return nullptr;
  CefRefPtr<Browser> b = makeBrowser(windowInfo, client, settings, extra_info, request_context, false, nullptr);
  afterCreated(b, url.ToString());
  return b ? BrowserOut(b.get()) : nullptr;
}

CefRefPtr<CefRequestContext> GlobalRequestContext() {
  std::lock_guard<std::mutex> lock(globalContextMutex);
  if (!globalContext)
    globalContext = new RequestContext(true, CefString(), nullptr, CreateCookieStore(), createPreferences());
  return globalContext.get();
}

CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler) {
  CefRefPtr<RequestContext> c = new RequestContext(false, CefString(&settings.cache_path), handler,
                                                   CreateCookieStore(), createPreferences());
  if (handler) {
    CefRefPtr<CefRequestContext> ctx = c.get();
    PostFunction(TID_UI, [handler, ctx] { handler->OnRequestContextInitialized(ctx); });
  }
  return c.get();
}

CefRefPtr<CefRequestContext> CreateSharedRequestContext(CefRefPtr<CefRequestContext> other,
                                                        CefRefPtr<CefRequestContextHandler> handler) {
  auto* o = dynamic_cast<RequestContext*>(other.get());
  if (!o) return nullptr;
  return new RequestContext(false, o->GetCachePath(), handler, o->storage(), o->preferences());
}

void CloseBrowsersForShutdown() {
  std::map<int, CefRefPtr<Browser>> left;
  {
    World& w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    left = w.browsers;
  }
  // On TID_UI, as CEF calls it; without a running context, here.
  for (auto& entry : left) {
    CefRefPtr<Browser> b = entry.second;
    if (!PostFunction(TID_UI, [b] { b->endForShutdown(); })) b->endForShutdown();
  }
}

void ShutdownBrowsers() {
  std::map<int, CefRefPtr<Browser>> left;
  {
    World& w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    left = w.browsers;
  }
  for (auto& entry : left) entry.second->finish();
  left.clear();
  {
    // A new initialisation counts browsers and frames from 1 again.
    World& w = world();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.next_browser_id = 1;
    w.next_frame_id = 1;
  }
  CefRefPtr<RequestContext> global;
  {
    std::lock_guard<std::mutex> lock(globalContextMutex);
    global.swap(globalContext);
  }
}

CefRefPtr<CefBrowser> FindLiveBrowser(int browser_id) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
  return b ? static_cast<CefBrowser*>(b.get()) : nullptr;
}

CefRefPtr<CefFrame> FindLiveFrame(int browser_id, int64 frame_id) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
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

namespace driver {

void DefinePage(const std::string& url, const cef_test_driver::Page& page) {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.pages[url] = page;
}

void ClearPages() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.pages.clear();
}

bool NavigateFrame(int browser_id, int64 frame_id, const std::string& url, bool user_gesture) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  if (!f) return false;
  navigate(b, f, url, f->IsMain() ? TT_LINK : TT_MANUAL_SUBFRAME, user_gesture);
  return true;
}

bool OpenPopup(int browser_id, int64 frame_id, const std::string& url, const std::string& name,
               cef_window_open_disposition_t disposition, bool user_gesture) {
  CefRefPtr<Browser> opener = findBrowser(browser_id);
  CefRefPtr<Frame> f = opener ? opener->frame(frame_id) : nullptr;
  if (!f) return false;
  return onUi([opener, f, url, name, disposition, user_gesture] {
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
    afterCreated(makeBrowser(info, client, settings, extra, opener->GetRequestContext(), true, opener->window()), url);
  });
}

bool SendToBrowser(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> msg) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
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
  CefRefPtr<Browser> b = findBrowser(browser_id);
  if (!b) return false;
  std::shared_ptr<RenderProcessHost> host = b->renderHost();
  if (!host || !host->alive()) return false;
  // The process really ends; its end reaches the request handler as any render process's does.
  host->terminate(status);
  return true;
}

std::vector<std::string> LoadedUrls() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.loaded;
}

std::vector<cef_test_driver::RenderMessage> MessagesToRenderer() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.to_renderer;
}

std::vector<cef_test_driver::ExecutedScript> ExecutedScripts() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.scripts;
}

void ClearRecords() {
  ClearAnswers();
  std::vector<cef_test_driver::RenderMessage> old;
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.loaded.clear();
  old.swap(w.to_renderer);
  w.scripts.clear();
}

bool EvaluateInFrame(int browser_id, int64 frame_id, const std::string& code, std::string* result, int timeout_ms) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
  CefRefPtr<Frame> f = b ? b->frame(frame_id) : nullptr;
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  if (!f || !host) {
    *result = "no such frame";
    return false;
  }
  return host->evaluate(f->GetIdentifier(), code, timeout_ms, result);
}
bool RenderLiveObjects(int browser_id, cef_test_driver::ObjectCounts* counts, int timeout_ms) {
  CefRefPtr<Browser> b = findBrowser(browser_id);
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
  CefRefPtr<Browser> b = findBrowser(browser_id);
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
  CefRefPtr<Browser> b = findBrowser(browser_id);
  std::shared_ptr<RenderProcessHost> host = b ? b->renderHost() : nullptr;
  return host ? host->pid() : 0;
}
int LiveBrowserCount() {
  World& w = world();
  std::lock_guard<std::mutex> lock(w.mutex);
  return static_cast<int>(w.browsers.size());
}

}  // namespace driver
}  // namespace fpcef
