// The browser and its frames as the runtime holds them, and the world they live in (the scripted
// pages, the live browsers, what the runtime recorded), shared by the files that make them work:
// runtime_browser.cpp (the browser and its host, its render process), runtime_frame.cpp,
// runtime_navigation.cpp, runtime_closing.cpp and runtime_driver.cpp (the driver's entries).
#pragma once

#include "include/cef_ssl_status.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "fpwin_testing.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_render.h"
#include "testing/cef_test_driver.h"

namespace fpcef {

class Browser;
class Frame;

// One entry of a browser's history as its navigation left it (runtime_history.cpp).
struct HistoryRecord {
  int64 id = 0;
  std::string url;
  std::string original_url;  // before redirects
  std::string title;         // the page's own; empty when it has none
  cef_transition_type_t transition = TT_EXPLICIT;
  bool has_post_data = false;
  int http_status = 0;
  CefTime completion;  // empty until its load completed
  CefRefPtr<CefSSLStatus> ssl_status;  // the document's, as the page was served
};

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
World& BrowserWorld();
int64 NextFrameId();
// A live browser by id; null when there is none.
CefRefPtr<Browser> BrowserById(int id);

// Starts a navigation of frame f from any thread (runtime_navigation.cpp).
void Navigate(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
              bool gesture, bool history_entry = true, int history_index = -1);
// A navigation the frame's document starts: its origin is the request's initiator, its URL the referrer.
void NavigateFromDocument(CefRefPtr<Browser> b, CefRefPtr<Frame> f, const std::string& url, cef_transition_type_t tt,
                          bool gesture);
// Frame::LoadRequest: the request's method, headers and body go with the navigation.
void NavigateWithRequest(CefRefPtr<Browser> b, CefRefPtr<Frame> f, CefRefPtr<CefRequest> request);
// TID_UI: a browser with its window, or null when the window cannot be made; then its creation
// notice, its render process and its first navigation (runtime_browser.cpp).
CefRefPtr<Browser> MakeBrowser(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                               const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra,
                               CefRefPtr<CefRequestContext> context, bool popup, CefWindowHandle opener);
void AfterCreated(CefRefPtr<Browser> b, const std::string& url);
// A browser window's destroy callback, on the destroying thread; the context is the browser's id
// (runtime_closing.cpp).
void BrowserWindowGone(HWND window, void* context);
// At shutdown: the global request context goes (runtime_request_context.cpp).
void ReleaseGlobalRequestContext();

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
  void LoadRequest(CefRefPtr<CefRequest> request) override;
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
  void setDocument(const cef_test_driver::Page& page);
  // The document's markup, as GetSource gives it.
  std::string source() {
    std::lock_guard<std::mutex> lock(mutex_);
    return source_;
  }
  void detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    browser_ = nullptr;
  }
  // A reference taken under the lock: the browser lets go of its frames (detach) before it can go.
  CefRefPtr<Browser> browser();

 private:
  void visit(CefRefPtr<CefStringVisitor> visitor, bool source);

  std::mutex mutex_;
  Browser* browser_;  // null once detached; alive while attached
  const int64 id_;
  const CefString name_;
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
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override;
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
  size_t GetFrameCount() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }
  void GetFrameIdentifiers(std::vector<int64>& ids) override;
  void GetFrameNames(std::vector<CefString>& names) override;
  bool BrowserExtension1(const CefString& text) override { return !text.empty() && IsValid(); }
  bool BrowserExtension2(const CefString& a, const CefString& b, const CefString&, const CefString&,
                         const std::vector<CefString>&, const std::vector<CefString>&) override;
  bool BrowserExtension3(const CefString& text) override { return !text.empty() && IsValid(); }
  void BrowserExtension4() override {}

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  // On TID_UI only: false while the close is pending (it starts one when none is), true once
  // DoClose has let it go ahead, so the window may close, or the browser has ended.
  bool TryCloseBrowser() override;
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
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                     const std::vector<CefString>& accept_filters, CefRefPtr<CefRunFileDialogCallback> callback) override;
  void StartDownload(const CefString&) override {}
  void DownloadImage(const CefString& image_url, bool is_favicon, uint32 max_image_size, bool bypass_cache,
                     CefRefPtr<CefDownloadImageCallback> callback) override;
  void Print() override {}
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                  CefRefPtr<CefPdfPrintCallback> callback) override;
  void Find(const CefString&, bool, bool, bool) override {}
  void StopFinding(bool) override {}
  void ShowDevTools(const CefWindowInfo&, CefRefPtr<CefClient>, const CefBrowserSettings&, const CefPoint&) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return false; }
  // From any thread; the visits run on TID_UI (runtime_history.cpp).
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor, bool current_only) override;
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
  // TID_UI only: the current entry (null elsewhere, and before the first commit).
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override;
  void SetAccessibilityState(cef_state_t) override {}
  void SetAutoResizeEnabled(bool, const CefSize&, const CefSize&) override {}
  bool IsBackgroundHost() override { return false; }
  void SetAudioMuted(bool mute) override { muted_ = mute; }
  bool IsAudioMuted() override { return muted_; }
  bool HostExtension1(int) override { return IsValid(); }

  // Runtime side.
  // TID_UI, before the browser is shared: its window, unless it renders windowless; false when the
  // window cannot be made.
  bool openWindow(fpwin::DestroyCallback onDestroy);
  void init();
  CefRefPtr<Frame> mainFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    return main_;
  }
  // id <= 0: the main frame; null for a frame the browser does not have.
  CefRefPtr<Frame> frame(int64 id);
  CefRefPtr<Frame> addFrame(const std::string& name, CefRefPtr<Frame> parent);
  // A new document in the main frame drops the old sub-frames.
  void dropSubFrames();
  template <class H>
  CefRefPtr<H> handler(CefRefPtr<H> (CefClient::*getter)()) {
    CefRefPtr<CefClient> c = GetClient();
    return c ? ((*c).*getter)() : nullptr;
  }
  // Loading state across all frames: true when the first load starts, false when the last ends.
  void loadStarted();
  void loadFinished();
  void committed(const std::string& url, bool main, bool history_entry);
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
  void commitMainFrame(const std::string& url);
  // TID_UI, at a main-frame commit, after committed(): the entry the navigation made (a new one
  // when it made a history entry, else the current one, brought up to date); its id.
  int64 recordEntry(HistoryRecord record, bool history_entry);
  // TID_UI: the entry's navigation finished loading now.
  void entryCompleted(int64 id);
  void setHistoryIndex(int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    history_index_ = index;
  }
  // Ends the browser: invalid, frames detached, out of the world, client released. A window left
  // stays (it is the thread's that made it) but tells nobody any more.
  void finish();
  void closeOnUi(bool force_close);
  // From the window's destroy callback, on any thread: false when it was known to be gone already.
  bool noteWindowGone() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (window_destroyed_) return false;
    window_destroyed_ = true;
    return true;
  }
  // TID_UI: the last of the browser, once: OnBeforeClose, then finish.
  void end();
  // TID_UI, at CefShutdown: the window goes, which ends the browser; without one, it ends here.
  void endForShutdown();
  CefWindowHandle window() const { return window_; }
  const CefBrowserSettings& settings() const { return settings_; }

  // TID_UI: the browser's render process, launched when it has none (at creation, and at the
  // next navigation after one ended); it hears of the browser first.
  void ensureRenderProcess();
  // A frame for the render process: the operation, the browser's id, then what fill writes.
  // Nothing when it has none.
  void sendToRenderer(RenderOp op, const std::function<void(WireWriter&)>& fill);
  std::shared_ptr<RenderProcessHost> renderHost() {
    std::lock_guard<std::mutex> lock(mutex_);
    return render_;
  }

 private:
  // Loading state and progress: 0 when loading starts, 1 when it is done.
  void notifyLoading(bool loading);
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
  std::vector<HistoryRecord> records_;  // beside history_, index for index (runtime_history.cpp)
  int64 next_record_id_ = 1;
  int history_index_ = -1;
  std::atomic<double> zoom_{0};
  std::atomic<int> frame_rate_{30};
  std::atomic<bool> muted_{false};
  FP_COUNTED_REFCOUNTING(Browser, kBrowser);
};

}  // namespace fpcef
