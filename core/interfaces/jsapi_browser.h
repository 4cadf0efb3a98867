// Browsers, their hosts, frames, navigation entries and downloads as the host sees them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QList>
#include <QString>
#include <windows.h>

#include "jsapi_abi.h"
#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_records.h"

// A CEF browser: CEF's browser methods from GetHost on (IsValid is not offered), the four methods the
// suite's CEF build adds, and the window handle. Reload, ReloadIgnoreCache and BrowserExtension2 to 4
// run on CEF's UI thread: called elsewhere they post themselves there and answer at once.
struct IJSApiCefBrowser : public IUnknown {
  // A new browser host wrapper on every call.
  virtual HRESULT GetHost(IJSApiCefBrowserHost** out) = 0;
  virtual bool CanGoBack() = 0;
  virtual HRESULT GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual HRESULT GoForward() = 0;
  virtual bool IsLoading() = 0;
  virtual HRESULT Reload() = 0;
  virtual HRESULT ReloadIgnoreCache() = 0;
  virtual HRESULT StopLoad() = 0;
  virtual int32_t GetIdentifier() = 0;
  virtual bool IsSame(IJSApiCefBrowser* other) = 0;
  virtual bool IsPopup() = 0;
  virtual bool HasDocument() = 0;
  virtual HRESULT GetMainFrame(IJSApiCefFrame** out) = 0;
  virtual HRESULT GetFocusedFrame(IJSApiCefFrame** out) = 0;
  // Slot 18 the name form, 19 the identifier form. Microsoft's compiler places the overloads of one
  // name together at the first one's position in reverse declaration order, so there they are
  // declared the other way round (see jsapi_abi.h).
#if JSAPI_OVERLOADS_REVERSED
  virtual HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) = 0;
  virtual HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) = 0;
#else
  virtual HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) = 0;
  virtual HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) = 0;
#endif
  virtual uint32_t GetFrameCount() = 0;
  virtual HRESULT GetFrameIdentifiers(std::vector<int64_t>& identifiers) = 0;
  // Appends; the list is not cleared first.
  virtual HRESULT GetFrameNames(std::vector<QString>& names) = 0;
  virtual bool BrowserExtension1(const QString& text) = 0;
  // flag reaches CEF as the text "true" or "false".
  virtual bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag,
                                 const QList<QString>& list1, const QList<QString>& list2) = 0;
  virtual bool BrowserExtension3(const QString& text) = 0;
  virtual HRESULT BrowserExtension4() = 0;
  virtual HWND GetWindowHandle() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefBrowser, "8C7BD2C1-BCE3-4957-ACCC-0D3F177D0AFE");

// A CEF browser host: CEF's first 21 browser-host methods in CEF's order, then the rest with CEF's
// developer-tools messages, SendExternalBeginFrame, GetExtension, SetAudioMuted and IsAudioMuted left
// out, and two methods of the library's own at the end.
struct IJSApiCefBrowserHost : public IUnknown {
  virtual HRESULT GetBrowser(IJSApiCefBrowser** out) = 0;
  virtual HRESULT CloseBrowser(bool forceClose) = 0;
  virtual bool TryCloseBrowser() = 0;
  virtual HRESULT SetFocus(bool focus) = 0;
  virtual HWND GetWindowHandle() = 0;
  virtual HWND GetOpenerWindowHandle() = 0;
  virtual bool HasView() = 0;
  // The host client behind the browser's client, when the client is the library's.
  virtual HRESULT GetClient(IJSApiCefClient** out) = 0;
  virtual HRESULT GetRequestContext(IJSApiCefRequestContext** out) = 0;
  virtual double GetZoomLevel() = 0;
  virtual HRESULT SetZoomLevel(double zoomLevel) = 0;
  // selectedFilter is accepted and not passed.
  virtual HRESULT RunFileDialog(int32_t mode, const QString& title, const QString& defaultFilePath,
                                const std::vector<QString>& acceptFilters, int32_t selectedFilter,
                                IJSApiCefRunFileDialogCallback* callback) = 0;
  virtual HRESULT StartDownload(const QString& url) = 0;
  virtual HRESULT DownloadImage(const QString& imageUrl, bool isFavicon, uint32_t maxImageSize, bool bypassCache,
                                IJSApiCefDownloadImageCallback* callback) = 0;
  virtual HRESULT Print() = 0;
  virtual HRESULT PrintToPDF(const QString& path, const JSApiCefPdfPrintSettings* settings,
                             IJSApiCefPdfPrintCallback* callback) = 0;
  // identifier is accepted and not passed.
  virtual HRESULT Find(int32_t identifier, const QString& searchText, bool forward, bool matchCase,
                       bool findNext) = 0;
  virtual HRESULT StopFinding(bool clearSelection) = 0;
  // The developer tools get a client of their own around the given host client.
  virtual HRESULT ShowDevTools(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                               const JSApiCefBrowserSettings* settings, const JSApiCefPoint* inspectElementAt) = 0;
  virtual HRESULT CloseDevTools() = 0;
  virtual bool HasDevTools() = 0;
  virtual HRESULT GetNavigationEntries(IJSApiCefNavigationEntryVisitor* visitor, bool currentOnly) = 0;
  virtual HRESULT SetMouseCursorChangeDisabled(bool disabled) = 0;  // does nothing
  virtual bool IsMouseCursorChangeDisabled() = 0;                   // always false
  virtual HRESULT ReplaceMisspelling(const QString& word) = 0;
  virtual HRESULT AddWordToDictionary(const QString& word) = 0;
  virtual bool IsWindowRenderingDisabled() = 0;
  virtual HRESULT WasResized() = 0;
  virtual HRESULT WasHidden(bool hidden) = 0;
  virtual HRESULT NotifyScreenInfoChanged() = 0;
  virtual HRESULT Invalidate(int32_t type) = 0;
  virtual HRESULT SendKeyEvent(const JSApiCefKeyEvent* event) = 0;
  virtual HRESULT SendMouseClickEvent(const JSApiCefMouseEvent* event, int32_t type, bool mouseUp,
                                      int32_t clickCount) = 0;
  virtual HRESULT SendMouseMoveEvent(const JSApiCefMouseEvent* event, bool mouseLeave) = 0;
  virtual HRESULT SendMouseWheelEvent(const JSApiCefMouseEvent* event, int32_t deltaX, int32_t deltaY) = 0;
  virtual HRESULT SendTouchEvent(const JSApiCefTouchEvent* event) {
    (void)event;
    return E_NOTIMPL;
  }
  virtual HRESULT SendFocusEvent(bool setFocus) = 0;  // does nothing
  virtual HRESULT SendCaptureLostEvent() = 0;
  virtual HRESULT NotifyMoveOrResizeStarted() = 0;
  virtual int32_t GetWindowlessFrameRate() = 0;
  virtual HRESULT SetWindowlessFrameRate(int32_t frameRate) = 0;
  virtual HRESULT ImeSetComposition(const QString& text, const std::vector<JSApiCefCompositionUnderline>& underlines,
                                    const JSApiCefRange* replacementRange, const JSApiCefRange* selectionRange) = 0;
  virtual HRESULT ImeCommitText(const QString& text, const JSApiCefRange* replacementRange,
                                int32_t relativeCursorPos) = 0;
  virtual HRESULT ImeFinishComposingText(bool keepSelection) = 0;
  virtual HRESULT ImeCancelComposition() = 0;
  virtual HRESULT DragTargetDragEnter(IJSApiCefDragData* dragData, const JSApiCefMouseEvent* event,
                                      int32_t allowedOps) = 0;
  virtual HRESULT DragTargetDragOver(const JSApiCefMouseEvent* event, int32_t allowedOps) = 0;
  virtual HRESULT DragTargetDragLeave() = 0;
  virtual HRESULT DragTargetDrop(const JSApiCefMouseEvent* event) = 0;
  virtual HRESULT DragSourceEndedAt(int32_t x, int32_t y, int32_t op) = 0;
  virtual HRESULT DragSourceSystemDragEnded() = 0;
  virtual HRESULT GetVisibleNavigationEntry(IJSApiCefNavigationEntry** out) = 0;
  virtual HRESULT SetAccessibilityState(int32_t state) = 0;
  virtual HRESULT SetAutoResizeEnabled(bool enabled, const JSApiCefSize* minSize, const JSApiCefSize* maxSize) = 0;
  // Writes nothing: CEF's extensions are not offered. Like every opaque out-pointer of the contract
  // (the request context's GetExtension, the DOM node's GetDocument) it is typed IUnknown**: whatever
  // were written there would be an interface carrying a reference for the receiver.
  virtual HRESULT GetExtension(IUnknown** out) = 0;
  virtual bool IsBackgroundHost() = 0;
  virtual bool HostExtension1(int32_t value) = 0;
  // Sets the sampling rate of this browser's performance reports; 0 switches them off.
  virtual HRESULT SetPerfReportRate(int32_t rate) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefBrowserHost, "AF216A8D-4019-4FEC-AE50-8B9A72A007BF");

// The browser host's second interface, of the library's own.
struct IJSApiCefBrowserHostEx : public IUnknown {
  // The pairs become the request context's "proxy" preference; S_FALSE when the map is empty and the
  // preference was reset.
  virtual HRESULT SetProxy(const std::map<QString, QString>& settings) = 0;
  // Ignores its argument; IJSApiCefBrowserHost::WasResized.
  virtual HRESULT WasResized(int32_t unused) = 0;
  virtual HRESULT Reserved(int32_t unused) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefBrowserHostEx, "7E11409C-2DD6-472A-B27B-5E7E3C785B78");

// A CEF frame: CEF's first 21 frame methods in CEF's order, then SendProcessMessage. CEF methods
// without a result answer S_OK; frames and browsers are written to out-pointers as new wrappers.
struct IJSApiCefFrame : public IUnknown {
  virtual bool IsValid() = 0;
  virtual HRESULT Undo() = 0;
  virtual HRESULT Redo() = 0;
  virtual HRESULT Cut() = 0;
  virtual HRESULT Copy() = 0;
  virtual HRESULT Paste() = 0;
  virtual HRESULT Delete() = 0;
  virtual HRESULT SelectAll() = 0;
  virtual HRESULT ViewSource() = 0;
  virtual HRESULT GetSource(IJSApiCefStringVisitor* visitor) = 0;
  virtual HRESULT GetText(IJSApiCefStringVisitor* visitor) = 0;
  virtual HRESULT LoadRequest(IJSApiCefRequest* request) = 0;
  // Local URLs get their "#" before the last ".html" escaped, as at browser creation.
  virtual HRESULT LoadURL(const QString& url) = 0;
  virtual HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) = 0;
  virtual bool IsMain() = 0;
  virtual bool IsFocused() = 0;
  virtual QString GetName() = 0;
  virtual int64_t GetIdentifier() = 0;
  virtual HRESULT GetParent(IJSApiCefFrame** out) = 0;
  virtual QString GetURL() = 0;
  virtual HRESULT GetBrowser(IJSApiCefBrowser** out) = 0;
  // targetProcess: 0 the browser process, 1 the render process.
  virtual HRESULT SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefFrame, "49578001-7FEC-4753-8E6B-014199AE7CBE");

// One entry of a browser's navigation history: CEF's ten methods in CEF's order.
struct IJSApiCefNavigationEntry : public IUnknown {
  virtual bool IsValid() = 0;
  virtual QString GetURL() = 0;
  virtual QString GetDisplayURL() = 0;
  virtual QString GetOriginalURL() = 0;
  virtual QString GetTitle() = 0;
  virtual int32_t GetTransitionType() = 0;
  virtual bool HasPostData() = 0;
  virtual JSApiCefTime GetCompletionTime() = 0;
  virtual int32_t GetHttpStatusCode() = 0;
  virtual HRESULT GetSSLStatus(IJSApiCefSSLStatus** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefNavigationEntry, "CE651AC8-F5C3-49B3-84BB-460732D07EAA");

// Host-implemented: called once per history entry; true asks for the next one.
struct IJSApiCefNavigationEntryVisitor : public IUnknown {
  virtual bool Visit(IJSApiCefNavigationEntry* entry, bool current, int32_t index, int32_t total) = 0;
};

// Host-implemented: receives a frame's source or text; its result is not used.
struct IJSApiCefStringVisitor : public IUnknown {
  virtual HRESULT Visit(const QString& text) = 0;
};

// A download's state during the client's download events: CEF's methods in CEF's order. Times are
// all zero when CEF has none.
struct IJSApiCefDownloadItem : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  virtual int64_t GetCurrentSpeed() = 0;
  // -1 when the total size is unknown.
  virtual int32_t GetPercentComplete() = 0;
  virtual int64_t GetTotalBytes() = 0;
  virtual int64_t GetReceivedBytes() = 0;
  virtual JSApiCefTime GetStartTime() = 0;
  virtual JSApiCefTime GetEndTime() = 0;
  virtual QString GetFullPath() = 0;
  virtual uint32_t GetId() = 0;
  virtual QString GetURL() = 0;
  virtual QString GetOriginalUrl() = 0;
  virtual QString GetSuggestedFileName() = 0;
  virtual QString GetContentDisposition() = 0;
  virtual QString GetMimeType() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefDownloadItem, "3DE0FDFC-F440-4E99-A621-352BA3B6E126");
