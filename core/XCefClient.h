// The CEF client of every browser the library creates, around the host's client: one object that
// is CEF's client and every handler of its browser, with one reference count and one identity
// whichever handler pointer CEF holds. Each CEF event goes to one method of the host's client in
// host types, through the host-call mechanism (bridge/host_call.h); the load events and page-life
// events also feed the browser's page-performance record, which the client owns. The navigation
// policy's part (OnBeforeBrowse, the process-message gate) is in XCefClient_navigation.cpp.
//   CefRefPtr<CefClient> client = wrapHostClient(hostClient);   // null for a null host client
#pragma once

#include <cstdint>
#include <memory>

#include "bridge/adapter_family.h"
#include "core/XJSLoadHandler.h"
#include "core/crash_throttle.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_client.h"
#include "include/cef_client.h"
#include "reports/XJSCefPerfManager.h"


class XCefClient : public XJSCefRefCounted<CefClient, CefLifeSpanHandler, CefDownloadHandler, CefJSDialogHandler,
                                            CefKeyboardHandler, CefDialogHandler, CefRenderHandler,
                                            CefRequestHandler, CefDragHandler, CefDisplayHandler,
                                            CefContextMenuHandler, CefFindHandler, CefFocusHandler,
                                            XJSLoadHandler, CefPermissionHandler> {
 public:
  // Holds two references to host (never null): this one and the load-handler part's. The
  // performance manager is a new one of the process's settings.
  explicit XCefClient(IJSApiCefClient* host);
  // The same with the given manager, which may be null (every use checks).
  XCefClient(IJSApiCefClient* host, std::unique_ptr<XJSCefPerfManager> perfManager);

  // CefClient: the fourteen handlers are this object; the others, and the build's custom handler, none.
  CefRefPtr<CefAudioHandler> GetAudioHandler() override { return nullptr; }
  CefRefPtr<CefCommandHandler> GetCommandHandler() override { return nullptr; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
  CefRefPtr<CefFindHandler> GetFindHandler() override { return this; }
  CefRefPtr<CefFocusHandler> GetFocusHandler() override { return this; }
  CefRefPtr<CefFrameHandler> GetFrameHandler() override { return nullptr; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefKeyboardHandler> GetKeyboardHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefPrintHandler> GetPrintHandler() override { return nullptr; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;
  CefRefPtr<CefCustomHandler> GetCustomHandler() override { return nullptr; }
  void OnCustomMessage(const CefString& message) override;
  void OnCustomEvent(int32 a, int32 b, int32 c, int32 d) override;

  // CefLifeSpanHandler.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                     const CefString& target_frame_name, CefLifeSpanHandler::WindowOpenDisposition target_disposition,
                     bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefDownloadHandler.
  void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

  // CefJSDialogHandler: the host's acceptLang is always empty.
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, JSDialogType dialog_type,
                  const CefString& message_text, const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;

  // CefKeyboardHandler.
  bool OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                     bool* is_keyboard_shortcut) override;
  bool OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event) override;

  // CefDialogHandler.
  bool OnFileDialog(CefRefPtr<CefBrowser> browser, FileDialogMode mode, const CefString& title,
                    const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                    CefRefPtr<CefFileDialogCallback> callback) override;

  // CefRenderHandler. A view rectangle the host does not give is 1 by 1 at the origin, never empty.
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects, const void* buffer,
               int width, int height) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                     CefRenderHandler::DragOperationsMask allowed_ops,
                     int x, int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser, DragOperation operation) override;
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& selected_range,
                                    const RectList& character_bounds) override;
  void OnVirtualKeyboardRequested(CefRefPtr<CefBrowser> browser, TextInputMode input_mode) override;

  // CefRequestHandler. GetResourceRequestHandler and GetAuthCredentials come on CEF's IO thread.
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool user_gesture, bool is_redirect) override;
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                        CefRequestHandler::WindowOpenDisposition target_disposition, bool user_gesture) override;
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 CefRefPtr<CefRequest> request, bool is_navigation,
                                                                 bool is_download, const CefString& request_initiator,
                                                                 bool& disable_default_handling) override;
  // The host gets no frame and no origin URL.
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& origin_url, bool isProxy,
                          const CefString& host, int port, const CefString& realm, const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override;
  bool OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error, const CefString& request_url,
                          CefRefPtr<CefSSLInfo> ssl_info, CefRefPtr<CefRequestCallback> callback) override;
  void OnRenderViewReady(CefRefPtr<CefBrowser> browser) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) override;
  void OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser> browser) override;

  // CefDragHandler.
  bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                   CefDragHandler::DragOperationsMask mask) override;
  void OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 const std::vector<CefDraggableRegion>& regions) override;

  // CefDisplayHandler. CEF applies every cursor itself, whatever the host did.
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  void OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) override;
  void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                        const CefString& source, int line) override;
  void OnLoadingProgressChange(CefRefPtr<CefBrowser> browser, double progress) override;
  bool OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                      const CefCursorInfo& custom_cursor_info) override;

  // CefContextMenuHandler.
  void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) override;
  bool RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefMenuModel> model, CefRefPtr<CefRunContextMenuCallback> callback) override;
  bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefContextMenuParams> params, int command_id, EventFlags event_flags) override;
  void OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;

  // CefFindHandler.
  void OnFindResult(CefRefPtr<CefBrowser> browser, int identifier, int count, const CefRect& selectionRect,
                    int activeMatchOrdinal, bool finalUpdate) override;

  // CefFocusHandler.
  void OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) override;
  bool OnSetFocus(CefRefPtr<CefBrowser> browser, FocusSource source) override;
  void OnGotFocus(CefRefPtr<CefBrowser> browser) override;

  // CefPermissionHandler: CEF always hears true, so the request waits for the host's callback.
  bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      const CefString& requesting_origin, uint32 requested_permissions,
                                      CefRefPtr<CefMediaAccessCallback> callback) override;

  // The performance record (nothing without a manager).
  void UpdateCefPerfTiming(IJSApiCefBrowser* browser, int event, const QVariantMap& params) override;
  void ResetCefPerfTiming() override;
  void SetPerfReportRate(int rate);
  // The clock of the render-process crash throttle (the steady clock unless set); the count starts
  // afresh. UI thread only.
  void SetCrashClock(CrashThrottle::Now now) { crashThrottle_ = CrashThrottle(std::move(now)); }

  // Borrowed.
  IJSApiCefClient* hostClient() const { return host_.get(); }
  XJSCefPerfManager* perfManager() const { return perfManager_.get(); }

 protected:
  ~XCefClient() override;

 private:
  const XJSComPtr<IJSApiCefClient> host_;
  // Tells the frame's render process that its page is restricted; nothing when the service cannot
  // make the message.
  void SendBrowserBlock(IJSApiCefFrame* frame, int browserId, int64_t frameId);
  // What the performance events tell of the browser and its host beside the app id, which the caller
  // has asked for already: the host's trace id and container, asked now.
  QVariantMap hostIdentity(int browserId, const QString& appId) const;

  // Crash throttle of the render processes; CEF's UI thread only.
  CrashThrottle crashThrottle_;
  // CEF's UI thread only (the destructor on the thread of the last release).
  std::unique_ptr<XJSCefPerfManager> perfManager_;
};

// Null for a null host client; otherwise a new client around it, returned with the caller's reference.
CefRefPtr<CefClient> wrapHostClient(IJSApiCefClient* host);
// When client is one of the library's, *out = its host client with a reference for the caller;
// otherwise *out stays as it was. Always S_OK.
HRESULT unwrapHostClient(CefRefPtr<CefClient> client, IJSApiCefClient** out);
