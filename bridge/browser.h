// The wrappers and adapters of browsers, their hosts, frames, navigation entries and downloads.
#pragma once

#include "bridge/browser_api.h"
#include "bridge/adapter_family.h"
#include "bridge/wrapper_family.h"
#include "include/cef_browser.h"
#include "include/cef_download_item.h"
#include "include/cef_frame.h"
#include "include/cef_image.h"
#include "include/cef_navigation_entry.h"
#include "include/cef_string_visitor.h"

// A download's state, read during CEF's download events; a wrapper kept after its event answers what
// CEF's detached item answers.
class XJSCefDownloadItem : public XJSCefWrapper<CefDownloadItem, IJSApiCefDownloadItem> {
 public:
  bool IsValid() override;
  bool IsInProgress() override;
  bool IsComplete() override;
  bool IsCanceled() override;
  int64_t GetCurrentSpeed() override;
  int32_t GetPercentComplete() override;
  int64_t GetTotalBytes() override;
  int64_t GetReceivedBytes() override;
  JSApiCefTime GetStartTime() override;
  JSApiCefTime GetEndTime() override;
  QString GetFullPath() override;
  uint32_t GetId() override;
  QString GetURL() override;
  QString GetOriginalUrl() override;
  QString GetSuggestedFileName() override;
  QString GetContentDisposition() override;
  QString GetMimeType() override;
};

// Reload, ReloadIgnoreCache and BrowserExtension2 to 4 run on CEF's UI thread: called elsewhere they
// post themselves there and answer at once (see bridge/browser.cpp).
class XJSCefBrowser : public XJSCefWrapper<CefBrowser, IJSApiCefBrowser> {
 public:
  HRESULT GetHost(IJSApiCefBrowserHost** out) override;
  bool CanGoBack() override;
  HRESULT GoBack() override;
  bool CanGoForward() override;
  HRESULT GoForward() override;
  bool IsLoading() override;
  HRESULT Reload() override;
  HRESULT ReloadIgnoreCache() override;
  HRESULT StopLoad() override;
  int32_t GetIdentifier() override;
  bool IsSame(IJSApiCefBrowser* other) override;
  bool IsPopup() override;
  bool HasDocument() override;
  HRESULT GetMainFrame(IJSApiCefFrame** out) override;
  HRESULT GetFocusedFrame(IJSApiCefFrame** out) override;
  HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) override;
  HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) override;
  uint32_t GetFrameCount() override;
  HRESULT GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  HRESULT GetFrameNames(std::vector<QString>& names) override;
  bool BrowserExtension1(const QString& text) override;
  bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag,
                         const QList<QString>& list1, const QList<QString>& list2) override;
  bool BrowserExtension3(const QString& text) override;
  HRESULT BrowserExtension4() override;
  HWND GetWindowHandle() override;
};

// Built in place by the browser wrapper's GetHost (see bridge/browser_host.cpp). Every method calls
// CEF on the caller's thread. A record pointer that an input event, a range, a size or the PDF
// settings need must not be null: such a call answers E_POINTER and CEF hears nothing. ShowDevTools
// takes a null record as CEF's default one.
class XJSCefBrowserHost : public XJSCefWrapperWithEx<CefBrowserHost, IJSApiCefBrowserHost, IJSApiCefBrowserHostEx> {
 public:
  // IJSApiCefBrowserHost.
  HRESULT GetBrowser(IJSApiCefBrowser** out) override;
  HRESULT CloseBrowser(bool forceClose) override;
  bool TryCloseBrowser() override;
  HRESULT SetFocus(bool focus) override;
  HWND GetWindowHandle() override;
  HWND GetOpenerWindowHandle() override;
  bool HasView() override;
  HRESULT GetClient(IJSApiCefClient** out) override;
  HRESULT GetRequestContext(IJSApiCefRequestContext** out) override;
  double GetZoomLevel() override;
  HRESULT SetZoomLevel(double zoomLevel) override;
  HRESULT RunFileDialog(int32_t mode, const QString& title, const QString& defaultFilePath,
                        const std::vector<QString>& acceptFilters, int32_t selectedFilter,
                        IJSApiCefRunFileDialogCallback* callback) override;
  HRESULT StartDownload(const QString& url) override;
  HRESULT DownloadImage(const QString& imageUrl, bool isFavicon, uint32_t maxImageSize, bool bypassCache,
                        IJSApiCefDownloadImageCallback* callback) override;
  HRESULT Print() override;
  HRESULT PrintToPDF(const QString& path, const JSApiCefPdfPrintSettings* settings,
                     IJSApiCefPdfPrintCallback* callback) override;
  HRESULT Find(int32_t identifier, const QString& searchText, bool forward, bool matchCase, bool findNext) override;
  HRESULT StopFinding(bool clearSelection) override;
  HRESULT ShowDevTools(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                       const JSApiCefBrowserSettings* settings, const JSApiCefPoint* inspectElementAt) override;
  HRESULT CloseDevTools() override;
  bool HasDevTools() override;
  HRESULT GetNavigationEntries(IJSApiCefNavigationEntryVisitor* visitor, bool currentOnly) override;
  HRESULT SetMouseCursorChangeDisabled(bool disabled) override;
  bool IsMouseCursorChangeDisabled() override;
  HRESULT ReplaceMisspelling(const QString& word) override;
  HRESULT AddWordToDictionary(const QString& word) override;
  bool IsWindowRenderingDisabled() override;
  HRESULT WasResized() override;
  HRESULT WasHidden(bool hidden) override;
  HRESULT NotifyScreenInfoChanged() override;
  HRESULT Invalidate(int32_t type) override;
  HRESULT SendKeyEvent(const JSApiCefKeyEvent* event) override;
  HRESULT SendMouseClickEvent(const JSApiCefMouseEvent* event, int32_t type, bool mouseUp,
                              int32_t clickCount) override;
  HRESULT SendMouseMoveEvent(const JSApiCefMouseEvent* event, bool mouseLeave) override;
  HRESULT SendMouseWheelEvent(const JSApiCefMouseEvent* event, int32_t deltaX, int32_t deltaY) override;
  HRESULT SendTouchEvent(const JSApiCefTouchEvent* event) override;
  HRESULT SendFocusEvent(bool setFocus) override;
  HRESULT SendCaptureLostEvent() override;
  HRESULT NotifyMoveOrResizeStarted() override;
  int32_t GetWindowlessFrameRate() override;
  HRESULT SetWindowlessFrameRate(int32_t frameRate) override;
  HRESULT ImeSetComposition(const QString& text, const std::vector<JSApiCefCompositionUnderline>& underlines,
                            const JSApiCefRange* replacementRange, const JSApiCefRange* selectionRange) override;
  HRESULT ImeCommitText(const QString& text, const JSApiCefRange* replacementRange, int32_t relativeCursorPos) override;
  HRESULT ImeFinishComposingText(bool keepSelection) override;
  HRESULT ImeCancelComposition() override;
  HRESULT DragTargetDragEnter(IJSApiCefDragData* dragData, const JSApiCefMouseEvent* event,
                              int32_t allowedOps) override;
  HRESULT DragTargetDragOver(const JSApiCefMouseEvent* event, int32_t allowedOps) override;
  HRESULT DragTargetDragLeave() override;
  HRESULT DragTargetDrop(const JSApiCefMouseEvent* event) override;
  HRESULT DragSourceEndedAt(int32_t x, int32_t y, int32_t op) override;
  HRESULT DragSourceSystemDragEnded() override;
  HRESULT GetVisibleNavigationEntry(IJSApiCefNavigationEntry** out) override;
  HRESULT SetAccessibilityState(int32_t state) override;
  HRESULT SetAutoResizeEnabled(bool enabled, const JSApiCefSize* minSize, const JSApiCefSize* maxSize) override;
  HRESULT GetExtension(IUnknown** out) override;
  bool IsBackgroundHost() override;
  bool HostExtension1(int32_t value) override;
  HRESULT SetPerfReportRate(int32_t rate) override;

  // IJSApiCefBrowserHostEx.
  HRESULT SetProxy(const std::map<QString, QString>& settings) override;
  HRESULT WasResized(int32_t unused) override;
  HRESULT Reserved(int32_t unused) override;
};

class XJSCefFrame : public XJSCefWrapper<CefFrame, IJSApiCefFrame> {
 public:
  bool IsValid() override;
  HRESULT Undo() override;
  HRESULT Redo() override;
  HRESULT Cut() override;
  HRESULT Copy() override;
  HRESULT Paste() override;
  HRESULT Delete() override;
  HRESULT SelectAll() override;
  HRESULT ViewSource() override;
  HRESULT GetSource(IJSApiCefStringVisitor* visitor) override;
  HRESULT GetText(IJSApiCefStringVisitor* visitor) override;
  HRESULT LoadRequest(IJSApiCefRequest* request) override;
  HRESULT LoadURL(const QString& url) override;
  HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) override;
  bool IsMain() override;
  bool IsFocused() override;
  QString GetName() override;
  int64_t GetIdentifier() override;
  HRESULT GetParent(IJSApiCefFrame** out) override;
  QString GetURL() override;
  HRESULT GetBrowser(IJSApiCefBrowser** out) override;
  HRESULT SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) override;
};

// One entry of a browser's history, handed out during a visit or by GetVisibleNavigationEntry; a
// wrapper kept after its visit answers what CEF's detached entry answers.
class XJSNavigationEntry : public XJSCefWrapper<CefNavigationEntry, IJSApiCefNavigationEntry> {
 public:
  bool IsValid() override;
  QString GetURL() override;
  QString GetDisplayURL() override;
  QString GetOriginalURL() override;
  QString GetTitle() override;
  int32_t GetTransitionType() override;
  bool HasPostData() override;
  JSApiCefTime GetCompletionTime() override;
  int32_t GetHttpStatusCode() override;
  HRESULT GetSSLStatus(IJSApiCefSSLStatus** out) override;
};

// A frame's source or text for the host, delivered by CEF when it has it, on CEF's thread.
class XJSCefStringVisitor : public XJSCefAdapter<CefStringVisitor, IJSApiCefStringVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void Visit(const CefString& string) override;
};

// The host's walk of a browser's history: each entry as a new wrapper for the call; the host's false
// ends the walk.
class XJSCefNavigationEntryVisitor : public XJSCefAdapter<CefNavigationEntryVisitor, IJSApiCefNavigationEntryVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool Visit(CefRefPtr<CefNavigationEntry> entry, bool current, int index, int total) override;
};

// A browser's identifier as the library's log lines and events tell it: 0 for no browser (requests of
// service workers and context URL requests have none).
inline int browserIdOf(IJSApiCefBrowser* browser) { return browser ? browser->GetIdentifier() : 0; }
