// The browser client as the host implements it: its load handler, then the events of one browser in
// host types and the questions the library asks about it. Every method returns an HRESULT that the
// library ignores; a bool* result points to a bool preset to false whose final value goes to CEF.
// Wrappers passed in are released when the call returns: a host that keeps one adds a reference.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_records.h"

// The Windows message of a keyboard event, as the platform declares it.
typedef struct tagMSG MSG;

// Host-implemented load handler; also the first part of the client.
struct IJSApiCefLoadHandler : public IUnknown {
  virtual HRESULT OnLoadingStateChange(IJSApiCefBrowser* browser, bool isLoading, bool canGoBack,
                                       bool canGoForward) = 0;
  virtual HRESULT OnLoadStart(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int transitionType) = 0;
  virtual HRESULT OnLoadEnd(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int httpStatusCode) = 0;
  // errorCode is -10 for a host that the URL block policy has judged.
  virtual HRESULT OnLoadError(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int errorCode,
                              const QString& errorText, const QString& failedUrl) = 0;
};

// Host-implemented browser client. It has no identifier: the library never asks for it. The slots
// marked "never called" keep the positions of the host's declarations.
struct IJSApiCefClient : public IJSApiCefLoadHandler {
  virtual HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const int* sourceProcess,
                                           IJSApiCefProcessMessage* message, bool* handled) = 0;
  // The two client methods that the suite's CEF build adds.
  virtual HRESULT OnCustomMessage(const QString& message) = 0;
  virtual HRESULT OnCustomEvent(int32_t a, int32_t b, int32_t c, int32_t d) = 0;

  // Life span; OnBeforePopup's out-values are written back to CEF.
  virtual HRESULT OnBeforePopup(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& targetUrl,
                                const QString& targetFrameName, int targetDisposition, bool userGesture,
                                const JSApiCefPopupFeatures* features, JSApiCefWindowInfo* windowInfo,
                                IJSApiCefClient** client, JSApiCefBrowserSettings* settings,
                                IJSApiCefDictionaryValue** extraInfo, bool* noJavascriptAccess, bool* result) = 0;
  virtual HRESULT OnAfterCreated(IJSApiCefBrowser* browser) = 0;
  virtual HRESULT DoClose(IJSApiCefBrowser* browser, bool* destroyWindow, bool* result) = 0;
  virtual HRESULT OnBeforeClose(IJSApiCefBrowser* browser) = 0;

  // Downloads, dialogs, keyboard.
  virtual HRESULT OnBeforeDownload(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item,
                                   const QString& suggestedName, IJSApiCefBeforeDownloadCallback* callback) = 0;
  virtual HRESULT OnDownloadUpdated(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item,
                                    IJSApiCefDownloadItemCallback* callback) = 0;
  virtual HRESULT OnJSDialog(IJSApiCefBrowser* browser, const QString& originUrl, const QString& acceptLang,
                             int dialogType, const QString& messageText, const QString& defaultPromptText,
                             IJSApiCefJSDialogCallback* callback, bool* suppressMessage, bool* result) = 0;
  virtual HRESULT OnPreKeyEvent(IJSApiCefBrowser* browser, const JSApiCefKeyEvent* event, MSG* osEvent,
                                bool* isKeyboardShortcut, bool* result) = 0;
  virtual HRESULT OnKeyEvent(IJSApiCefBrowser* browser, const JSApiCefKeyEvent* event, MSG* osEvent,
                             bool* result) = 0;
  virtual HRESULT OnFileDialog(IJSApiCefBrowser* browser, int mode, const QString& title,
                               const QString& defaultFilePath, const std::vector<QString>* acceptFilters,
                               IJSApiCefFileDialogCallback* callback, bool* result) = 0;

  // Off-screen rendering.
  virtual HRESULT GetViewRect(IJSApiCefBrowser* browser, JSApiCefRect* rect, bool* result) = 0;
  virtual HRESULT OnPaint(IJSApiCefBrowser* browser, int elementType, const std::vector<JSApiCefRect>* dirtyRects,
                          const void* buffer, int width, int height) = 0;
  virtual HRESULT GetRootScreenRect(IJSApiCefBrowser* browser, JSApiCefRect* rect, bool* result) = 0;
  virtual HRESULT GetScreenPoint(IJSApiCefBrowser* browser, int viewX, int viewY, int* screenX, int* screenY,
                                 bool* result) = 0;
  virtual HRESULT GetScreenInfo(IJSApiCefBrowser* browser, JSApiCefScreenInfo* info, bool* result) = 0;
  virtual HRESULT OnPopupShow(IJSApiCefBrowser* browser, bool show) = 0;
  virtual HRESULT OnPopupSize(IJSApiCefBrowser* browser, const JSApiCefRect* rect) = 0;
  virtual HRESULT OnImeCompositionRangeChanged(IJSApiCefBrowser* browser, const JSApiCefRange* selectedRange,
                                               const std::vector<JSApiCefRect>* characterBounds) = 0;
  virtual HRESULT OnCursorChange(IJSApiCefBrowser* browser, HCURSOR cursor, int cursorType,
                                 const JSApiCefCursorInfo* customCursorInfo) = 0;
  virtual HRESULT StartDragging(IJSApiCefBrowser* browser, IJSApiCefDragData* dragData, int allowedOps, int x, int y,
                                bool* result) = 0;
  virtual HRESULT UpdateDragCursor(IJSApiCefBrowser* browser, int operation) = 0;
  virtual HRESULT OnVirtualKeyboardRequested(IJSApiCefBrowser* browser, int inputMode) = 0;

  // Requests.
  virtual HRESULT OnRenderViewReady(IJSApiCefBrowser* browser) = 0;
  virtual HRESULT OnRenderProcessTerminated(IJSApiCefBrowser* browser, int status) = 0;
  // Called on CEF's IO thread; handler starts null.
  virtual HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                            IJSApiCefRequest* request, bool isNavigation, bool isDownload,
                                            const QString& requestInitiator, bool* disableDefaultHandling,
                                            IJSApiCefResourceRequestHandler** handler) = 0;
  virtual HRESULT OnDocumentAvailableInMainFrame(IJSApiCefBrowser* browser) = 0;
  virtual HRESULT Unused36() = 0;  // never called
  virtual HRESULT OnOpenURLFromTab(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& targetUrl,
                                   int targetDisposition, bool userGesture, bool* result) = 0;
  virtual HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                 bool userGesture, bool isRedirect, bool* cancel) = 0;
  virtual HRESULT Unused39() = 0;  // never called
  virtual HRESULT Unused40() = 0;  // never called
  // Called on CEF's IO thread; frame is always null.
  virtual HRESULT GetAuthCredentials(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, bool isProxy,
                                     const QString& host, int port, const QString& realm, const QString& scheme,
                                     IJSApiCefAuthCallback* callback, bool* result) = 0;
  virtual HRESULT OnCertificateError(IJSApiCefBrowser* browser, int certError, const QString& requestUrl,
                                     IJSApiCefSSLInfo* sslInfo, IJSApiCefRequestCallback* callback,
                                     bool* result) = 0;

  // Drag, display.
  virtual HRESULT OnDragEnter(IJSApiCefBrowser* browser, IJSApiCefDragData* dragData, int mask, bool* result) = 0;
  virtual HRESULT OnDraggableRegionsChanged(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                            const std::vector<JSApiCefDraggableRegion>* regions) = 0;
  virtual HRESULT OnTitleChange(IJSApiCefBrowser* browser, const QString& title) = 0;
  virtual HRESULT OnFaviconURLChange(IJSApiCefBrowser* browser, const std::vector<QString>* iconUrls) = 0;
  virtual HRESULT OnAddressChange(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& url) = 0;
  virtual HRESULT OnFullscreenModeChange(IJSApiCefBrowser* browser, bool fullscreen) = 0;
  virtual HRESULT OnConsoleMessage(IJSApiCefBrowser* browser, int level, const QString& message,
                                   const QString& source, int line, bool* result) = 0;
  virtual HRESULT OnLoadingProgressChange(IJSApiCefBrowser* browser, double progress) = 0;

  // Context menus, find, focus.
  virtual HRESULT OnBeforeContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                      IJSApiCefContextMenuParams* params, IJSApiCefMenuModel* model) = 0;
  virtual HRESULT RunContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                                 IJSApiCefMenuModel* model, IJSApiCefRunContextMenuCallback* callback,
                                 bool* result) = 0;
  virtual HRESULT OnContextMenuCommand(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                       IJSApiCefContextMenuParams* params, int commandId, int eventFlags,
                                       bool* result) = 0;
  virtual HRESULT OnContextMenuDismissed(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) = 0;
  virtual HRESULT OnFindResult(IJSApiCefBrowser* browser, int identifier, int count,
                               const JSApiCefRect* selectionRect, int activeMatchOrdinal, bool finalUpdate) = 0;
  virtual HRESULT OnSetFocus(IJSApiCefBrowser* browser, int source, bool* result) = 0;
  virtual HRESULT OnTakeFocus(IJSApiCefBrowser* browser, bool next) = 0;
  virtual HRESULT OnGotFocus(IJSApiCefBrowser* browser) = 0;

  // Questions of the library about this browser.
  virtual HRESULT GetUrlBlockLevel(int* level) = 0;  // level starts at 0
  virtual HRESULT GetTraceId(QString* traceId) = 0;
  virtual HRESULT GetAppId(QString* appId) = 0;
  virtual HRESULT Unused62() = 0;  // never called
  virtual HRESULT Unused63() = 0;  // never called
  virtual HRESULT Unused64() = 0;  // never called
  // The library answers CEF true at once: the request waits for the callback.
  virtual HRESULT OnRequestMediaAccessPermission(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                                 const QString& requestingOrigin, uint32_t requestedPermissions,
                                                 IJSApiCefMediaAccessCallback* callback) = 0;
  // A navigation the URL block policy cancelled; frameId is -1 for the main frame.
  virtual HRESULT OnNavigationBlocked(IJSApiCefBrowser* browser, int64_t frameId, const QString& url) = 0;
  virtual HRESULT GetPerfBaseTime(int64_t* milliseconds) = 0;
  // The bools start false.
  virtual HRESULT GetContainerInfo(QString* containerName, bool* isOsr, bool* isUseJSApi,
                                   bool* isCreatedByJSApi) = 0;
};
