// Closing browsers. A windowed browser has a window of the Windows stand-in, made on TID_UI from
// the window info (a child or owned window of its parent_window, else a top-level window), and
// lives until that window is destroyed. Closing, on TID_UI (CloseBrowser posts there from elsewhere):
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
#include <map>

#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_resource_loader.h"

namespace fpcef {

bool Browser::TryCloseBrowser() {
  if (!CurrentlyOn(TID_UI)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (close_ >= CloseState::kAccepted) return true;
    if (close_ == CloseState::kPending) return false;
  }
  closeOnUi(false);
  return false;
}

void Browser::CloseBrowser(bool force_close) {
  if (CurrentlyOn(TID_UI)) return closeOnUi(force_close);
  CefRefPtr<Browser> self = this;
  RunTracked(TID_UI, [self, force_close] { self->closeOnUi(force_close); });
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
  RunTracked(TID_UI, [top] { DestroyWindow(top); });
}

void BrowserWindowGone(HWND window, void* context) {
  CefRefPtr<Browser> b = BrowserById(static_cast<int>(reinterpret_cast<intptr_t>(context)));
  if (!b || b->window() != window || !b->noteWindowGone()) return;
  if (CurrentlyOn(TID_UI))
    b->end();
  else
    RunTracked(TID_UI, [b] { b->end(); });
}

void Browser::end() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (close_ == CloseState::kDone) return;
    close_ = CloseState::kDone;
  }
  CefRefPtr<Browser> self = this;
  if (CefRefPtr<CefLifeSpanHandler> life = handler(&CefClient::GetLifeSpanHandler)) life->OnBeforeClose(BrowserOut(this));
  finish();
}

void Browser::endForShutdown() {
  if (window_) DestroyWindow(window_);
  end();
}

void Browser::finish() {
  AbandonBrowserLoads(id_);  // its requests are cancelled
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
    World& w = BrowserWorld();
    std::lock_guard<std::mutex> lock(w.mutex);
    auto it = w.browsers.find(id_);
    if (it != w.browsers.end()) {
      self = it->second;
      w.browsers.erase(it);
    }
  }
}

void CloseBrowsersForShutdown() {
  std::map<int, CefRefPtr<Browser>> left;
  {
    World& w = BrowserWorld();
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
    World& w = BrowserWorld();
    std::lock_guard<std::mutex> lock(w.mutex);
    left = w.browsers;
  }
  for (auto& entry : left) entry.second->finish();
  left.clear();
  {
    // A new initialisation counts browsers and frames from 1 again.
    World& w = BrowserWorld();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.next_browser_id = 1;
    w.next_frame_id = 1;
  }
  ReleaseGlobalRequestContext();
}

}  // namespace fpcef
