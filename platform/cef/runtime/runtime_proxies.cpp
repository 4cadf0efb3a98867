// What the client is handed of a browser, its host and its frames: a fresh proxy at every
// crossing, as CEF's wrapper layer makes one each time an object crosses the module boundary. Two
// proxies of one browser are different objects: IsSame and identifiers tell that they are the same.
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

class BrowserProxy : public CefBrowser {
 public:
  explicit BrowserProxy(CefRefPtr<CefBrowser> b) : b_(b) {}
  CefRefPtr<CefBrowser> behind() const { return b_; }

  bool IsValid() override { return b_->IsValid(); }
  CefRefPtr<CefBrowserHost> GetHost() override { return HostOut(b_->GetHost()); }
  bool CanGoBack() override { return b_->CanGoBack(); }
  void GoBack() override { b_->GoBack(); }
  bool CanGoForward() override { return b_->CanGoForward(); }
  void GoForward() override { b_->GoForward(); }
  bool IsLoading() override { return b_->IsLoading(); }
  void Reload() override { b_->Reload(); }
  void ReloadIgnoreCache() override { b_->ReloadIgnoreCache(); }
  void StopLoad() override { b_->StopLoad(); }
  int GetIdentifier() override { return b_->GetIdentifier(); }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return b_->IsSame(BrowserIn(that)); }
  bool IsPopup() override { return b_->IsPopup(); }
  bool HasDocument() override { return b_->HasDocument(); }
  CefRefPtr<CefFrame> GetMainFrame() override { return FrameOut(b_->GetMainFrame()); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return FrameOut(b_->GetFocusedFrame()); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return FrameOut(b_->GetFrame(identifier)); }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override { return FrameOut(b_->GetFrame(name)); }
  size_t GetFrameCount() override { return b_->GetFrameCount(); }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override { b_->GetFrameIdentifiers(identifiers); }
  void GetFrameNames(std::vector<CefString>& names) override { b_->GetFrameNames(names); }
  bool BrowserExtension1(const CefString& text) override { return b_->BrowserExtension1(text); }
  bool BrowserExtension2(const CefString& a, const CefString& b, const CefString& c, const CefString& flag,
                         const std::vector<CefString>& list1, const std::vector<CefString>& list2) override {
    return b_->BrowserExtension2(a, b, c, flag, list1, list2);
  }
  bool BrowserExtension3(const CefString& text) override { return b_->BrowserExtension3(text); }
  void BrowserExtension4() override { b_->BrowserExtension4(); }

 private:
  const CefRefPtr<CefBrowser> b_;
  FP_COUNTED_REFCOUNTING(BrowserProxy, kBrowserProxy);
};

class HostProxy : public CefBrowserHost {
 public:
  explicit HostProxy(CefRefPtr<CefBrowserHost> h) : h_(h) {}
  CefRefPtr<CefBrowserHost> behind() const { return h_; }

  CefRefPtr<CefBrowser> GetBrowser() override { return BrowserOut(h_->GetBrowser()); }
  void CloseBrowser(bool force_close) override { h_->CloseBrowser(force_close); }
  bool TryCloseBrowser() override { return h_->TryCloseBrowser(); }
  void SetFocus(bool focus) override { h_->SetFocus(focus); }
  CefWindowHandle GetWindowHandle() override { return h_->GetWindowHandle(); }
  CefWindowHandle GetOpenerWindowHandle() override { return h_->GetOpenerWindowHandle(); }
  bool HasView() override { return h_->HasView(); }
  CefRefPtr<CefClient> GetClient() override { return h_->GetClient(); }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return h_->GetRequestContext(); }
  double GetZoomLevel() override { return h_->GetZoomLevel(); }
  void SetZoomLevel(double zoomLevel) override { h_->SetZoomLevel(zoomLevel); }
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                     const std::vector<CefString>& accept_filters,
                     CefRefPtr<CefRunFileDialogCallback> callback) override {
    h_->RunFileDialog(mode, title, default_file_path, accept_filters, callback);
  }
  void StartDownload(const CefString& url) override { h_->StartDownload(url); }
  void DownloadImage(const CefString& image_url, bool is_favicon, uint32 max_image_size, bool bypass_cache,
                     CefRefPtr<CefDownloadImageCallback> callback) override {
    h_->DownloadImage(image_url, is_favicon, max_image_size, bypass_cache, callback);
  }
  void Print() override { h_->Print(); }
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings,
                  CefRefPtr<CefPdfPrintCallback> callback) override {
    h_->PrintToPDF(path, settings, callback);
  }
  void Find(const CefString& searchText, bool forward, bool matchCase, bool findNext) override {
    h_->Find(searchText, forward, matchCase, findNext);
  }
  void StopFinding(bool clearSelection) override { h_->StopFinding(clearSelection); }
  void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
                    const CefPoint& inspect_element_at) override {
    h_->ShowDevTools(windowInfo, client, settings, inspect_element_at);
  }
  void CloseDevTools() override { h_->CloseDevTools(); }
  bool HasDevTools() override { return h_->HasDevTools(); }
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor, bool current_only) override {
    h_->GetNavigationEntries(visitor, current_only);
  }
  void ReplaceMisspelling(const CefString& word) override { h_->ReplaceMisspelling(word); }
  void AddWordToDictionary(const CefString& word) override { h_->AddWordToDictionary(word); }
  bool IsWindowRenderingDisabled() override { return h_->IsWindowRenderingDisabled(); }
  void WasResized() override { h_->WasResized(); }
  void WasHidden(bool hidden) override { h_->WasHidden(hidden); }
  void NotifyScreenInfoChanged() override { h_->NotifyScreenInfoChanged(); }
  void Invalidate(PaintElementType type) override { h_->Invalidate(type); }
  void SendExternalBeginFrame() override { h_->SendExternalBeginFrame(); }
  void SendKeyEvent(const CefKeyEvent& event) override { h_->SendKeyEvent(event); }
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) override {
    h_->SendMouseClickEvent(event, type, mouseUp, clickCount);
  }
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override {
    h_->SendMouseMoveEvent(event, mouseLeave);
  }
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override {
    h_->SendMouseWheelEvent(event, deltaX, deltaY);
  }
  void SendTouchEvent(const CefTouchEvent& event) override { h_->SendTouchEvent(event); }
  void SendCaptureLostEvent() override { h_->SendCaptureLostEvent(); }
  void NotifyMoveOrResizeStarted() override { h_->NotifyMoveOrResizeStarted(); }
  int GetWindowlessFrameRate() override { return h_->GetWindowlessFrameRate(); }
  void SetWindowlessFrameRate(int frame_rate) override { h_->SetWindowlessFrameRate(frame_rate); }
  void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines,
                         const CefRange& replacement_range, const CefRange& selection_range) override {
    h_->ImeSetComposition(text, underlines, replacement_range, selection_range);
  }
  void ImeCommitText(const CefString& text, const CefRange& replacement_range, int relative_cursor_pos) override {
    h_->ImeCommitText(text, replacement_range, relative_cursor_pos);
  }
  void ImeFinishComposingText(bool keep_selection) override { h_->ImeFinishComposingText(keep_selection); }
  void ImeCancelComposition() override { h_->ImeCancelComposition(); }
  void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event,
                           DragOperationsMask allowed_ops) override {
    h_->DragTargetDragEnter(drag_data, event, allowed_ops);
  }
  void DragTargetDragOver(const CefMouseEvent& event, DragOperationsMask allowed_ops) override {
    h_->DragTargetDragOver(event, allowed_ops);
  }
  void DragTargetDragLeave() override { h_->DragTargetDragLeave(); }
  void DragTargetDrop(const CefMouseEvent& event) override { h_->DragTargetDrop(event); }
  void DragSourceEndedAt(int x, int y, DragOperationsMask op) override { h_->DragSourceEndedAt(x, y, op); }
  void DragSourceSystemDragEnded() override { h_->DragSourceSystemDragEnded(); }
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override { return h_->GetVisibleNavigationEntry(); }
  void SetAccessibilityState(cef_state_t accessibility_state) override {
    h_->SetAccessibilityState(accessibility_state);
  }
  void SetAutoResizeEnabled(bool enabled, const CefSize& min_size, const CefSize& max_size) override {
    h_->SetAutoResizeEnabled(enabled, min_size, max_size);
  }
  bool IsBackgroundHost() override { return h_->IsBackgroundHost(); }
  void SetAudioMuted(bool mute) override { h_->SetAudioMuted(mute); }
  bool IsAudioMuted() override { return h_->IsAudioMuted(); }
  bool HostExtension1(int value) override { return h_->HostExtension1(value); }

 private:
  const CefRefPtr<CefBrowserHost> h_;
  FP_COUNTED_REFCOUNTING(HostProxy, kHostProxy);
};

class FrameProxy : public CefFrame {
 public:
  explicit FrameProxy(CefRefPtr<CefFrame> f) : f_(f) {}
  CefRefPtr<CefFrame> behind() const { return f_; }

  bool IsValid() override { return f_->IsValid(); }
  void Undo() override { f_->Undo(); }
  void Redo() override { f_->Redo(); }
  void Cut() override { f_->Cut(); }
  void Copy() override { f_->Copy(); }
  void Paste() override { f_->Paste(); }
  void Delete() override { f_->Delete(); }
  void SelectAll() override { f_->SelectAll(); }
  void ViewSource() override { f_->ViewSource(); }
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override { f_->GetSource(visitor); }
  void GetText(CefRefPtr<CefStringVisitor> visitor) override { f_->GetText(visitor); }
  void LoadRequest(CefRefPtr<CefRequest> request) override { f_->LoadRequest(request); }
  void LoadURL(const CefString& url) override { f_->LoadURL(url); }
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override {
    f_->ExecuteJavaScript(code, script_url, start_line);
  }
  bool IsMain() override { return f_->IsMain(); }
  bool IsFocused() override { return f_->IsFocused(); }
  CefString GetName() override { return f_->GetName(); }
  int64 GetIdentifier() override { return f_->GetIdentifier(); }
  CefRefPtr<CefFrame> GetParent() override { return FrameOut(f_->GetParent()); }
  CefString GetURL() override { return f_->GetURL(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return BrowserOut(f_->GetBrowser()); }
  CefRefPtr<CefV8Context> GetV8Context() override { return f_->GetV8Context(); }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override { f_->VisitDOM(visitor); }
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest> request,
                                            CefRefPtr<CefURLRequestClient> client) override {
    return f_->CreateURLRequest(request, client);
  }
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override {
    f_->SendProcessMessage(target_process, message);
  }

 private:
  const CefRefPtr<CefFrame> f_;
  FP_COUNTED_REFCOUNTING(FrameProxy, kFrameProxy);
};

}  // namespace

CefRefPtr<CefBrowser> BrowserIn(CefRefPtr<CefBrowser> b) {
  auto* proxy = dynamic_cast<BrowserProxy*>(b.get());
  return proxy ? proxy->behind() : b;
}

CefRefPtr<CefFrame> FrameIn(CefRefPtr<CefFrame> f) {
  auto* proxy = dynamic_cast<FrameProxy*>(f.get());
  return proxy ? proxy->behind() : f;
}

CefRefPtr<CefBrowser> BrowserOut(CefRefPtr<CefBrowser> b) {
  CefRefPtr<CefBrowser> behind = BrowserIn(b);
  return behind ? new BrowserProxy(behind) : nullptr;
}

CefRefPtr<CefBrowserHost> HostOut(CefRefPtr<CefBrowserHost> h) {
  auto* proxy = dynamic_cast<HostProxy*>(h.get());
  CefRefPtr<CefBrowserHost> behind = proxy ? proxy->behind() : h;
  return behind ? new HostProxy(behind) : nullptr;
}

CefRefPtr<CefFrame> FrameOut(CefRefPtr<CefFrame> f) {
  CefRefPtr<CefFrame> behind = FrameIn(f);
  return behind ? new FrameProxy(behind) : nullptr;
}

}  // namespace fpcef
