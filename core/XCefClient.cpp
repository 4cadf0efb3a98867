#include "core/XCefClient.h"

#include <memory>
#include <utility>
#include <vector>

#include "bridge/adapter_factories.h"
#include "bridge/host_call.h"
#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/log_writer.h"
#include "core/record_converters.h"
#include "include/cef_task.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_timing.h"
#include "urlblock/XJSCefUrlBlockManager.h"

namespace {

// Posted to CEF's UI thread: destroys a browser window there, holding the client meanwhile.
class XJSDestroyWindowTask : public CefTask {
 public:
  XJSDestroyWindowTask(CefRefPtr<CefClient> client, HWND window) : client_(std::move(client)), window_(window) {}
  void Execute() override { DestroyWindow(window_); }

 private:
  CefRefPtr<CefClient> client_;
  HWND window_;
  IMPLEMENT_REFCOUNTING(XJSDestroyWindowTask);
};

void destroyWindowOnUiThread(CefRefPtr<CefClient> client, HWND window) {
  if (CefCurrentlyOn(TID_UI)) {
    DestroyWindow(window);
    return;
  }
  CefPostTask(TID_UI, new XJSDestroyWindowTask(std::move(client), window));
}

}  // namespace

XCefClient::XCefClient(IJSApiCefClient* host) : XCefClient(host, std::make_unique<XJSCefPerfManager>()) {}

XCefClient::XCefClient(IJSApiCefClient* host, std::unique_ptr<XJSCefPerfManager> perfManager)
    : XJSCefRefCounted(static_cast<IJSApiCefLoadHandler*>(host)),
      host_(XJSComPtr<IJSApiCefClient>::retain(host)),
      perfManager_(std::move(perfManager)) {}

XCefClient::~XCefClient() = default;

QVariantMap XCefClient::hostIdentity(int browserId, const QString& appId) const {
  QString traceId;
  QString containerName;
  bool isOsr = false;
  bool isUseJSApi = false;
  bool isCreatedByJSApi = false;
  host_->GetTraceId(&traceId);
  host_->GetContainerInfo(&containerName, &isOsr, &isUseJSApi, &isCreatedByJSApi);
  return {{QStringLiteral("appId"), appId},
          {QStringLiteral("traceId"), traceId},
          {QStringLiteral("browserId"), browserId},
          {QStringLiteral("containerName"), containerName},
          {QStringLiteral("isOsr"), isOsr},
          {QStringLiteral("isUseJSApi"), isUseJSApi},
          {QStringLiteral("isCreatedByJSApi"), isCreatedByJSApi}};
}

void XCefClient::OnCustomMessage(const CefString& message) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnCustomMessage, message);
}

void XCefClient::OnCustomEvent(int32 a, int32 b, int32 c, int32 d) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnCustomEvent, a, b, c, d);
}

bool XCefClient::OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& target_url,
                               const CefString& target_frame_name,
                               CefLifeSpanHandler::WindowOpenDisposition target_disposition, bool user_gesture,
                               const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                               CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                               CefRefPtr<CefDictionaryValue>& extra_info, bool* no_javascript_access) {
  JSApiCefWindowInfo hostWindowInfo;
  JSApiCefBrowserSettings hostSettings;
  fromCefBrowserSettings(settings, &hostSettings);
  bool result = false;
  XJSHostCall call;
  IJSApiCefClient** hostClient = call.out<IJSApiCefClient>();
  IJSApiCefDictionaryValue** hostExtraInfo = call.out<IJSApiCefDictionaryValue>();
  call.invoke(host_.get(), &IJSApiCefClient::OnBeforePopup, browser, frame, target_url, target_frame_name,
              fromCefWindowOpenDisposition(target_disposition), user_gesture, popupFeatures, &hostWindowInfo,
              hostClient, &hostSettings, hostExtraInfo, no_javascript_access, &result);
  // A popup the host gives no client of its own keeps the opener's behind a new library client, so
  // that its navigations still pass the block policy and its pages are recorded.
  client = wrapHostClient(*hostClient ? *hostClient : host_.get());
  toCefWindowInfo(hostWindowInfo, &windowInfo);
  toCefBrowserSettings(hostSettings, &settings);
  extra_info = unwrapCefDictionaryValue(*hostExtraInfo);
  if (!result && client && frame && frame->IsMain()) {
    if (auto* popupClient = dynamic_cast<XCefClient*>(client.get()))
      popupClient->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_BEFORE_POPUP, {});
  }
  return result;
}

void XCefClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  if (const XJSServiceRef frameport = referenceService()) frameport->GetBrowserManager()->Add(browser);
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  const int browserId = browserIdOf(hostBrowser);
  FRAMEPORT_LOG_INFO(L"XCefClient::OnAfterCreated", L"BrowserId: %d", browserId);
  QString appId;
  host_->GetAppId(&appId);
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_AFTER_CREATED, hostIdentity(browserId, appId));
  call.invoke(host_.get(), &IJSApiCefClient::OnAfterCreated, hostBrowser);
}

bool XCefClient::DoClose(CefRefPtr<CefBrowser> browser) {
  bool destroyWindow = false;
  const bool result = askHost(host_.get(), &IJSApiCefClient::DoClose, browser, &destroyWindow);
  if (!destroyWindow) return result;
  CefRefPtr<CefBrowserHost> browserHost = browser ? browser->GetHost() : nullptr;
  if (browserHost) destroyWindowOnUiThread(this, browserHost->GetWindowHandle());
  return true;
}

void XCefClient::OnBeforeClose(CefRefPtr<CefBrowser> browser) {
  bool removed = true;
  if (const XJSServiceRef frameport = referenceService(); frameport && browser) {
    frameport->GetUrlBlockManager()->RemoveBrowser(browser->GetIdentifier());
    removed = frameport->GetBrowserManager()->Remove(browser);
  }
  // An identifier that still holds another browser object of the same browser is not closed yet.
  // Without a service there is no registry to leave: the host is told.
  if (removed) forwardToHost(host_.get(), &IJSApiCefClient::OnBeforeClose, browser);
}

void XCefClient::OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                  const CefString& suggested_name, CefRefPtr<CefBeforeDownloadCallback> callback) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnBeforeDownload, browser, download_item, suggested_name, callback);
}

void XCefClient::OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                                   CefRefPtr<CefDownloadItemCallback> callback) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnDownloadUpdated, browser, download_item, callback);
}

bool XCefClient::OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url, JSDialogType dialog_type,
                            const CefString& message_text, const CefString& default_prompt_text,
                            CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) {
  return askHost(host_.get(), &IJSApiCefClient::OnJSDialog, browser, origin_url, QString(), dialog_type, message_text,
                 default_prompt_text, callback, &suppress_message);
}

bool XCefClient::OnPreKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event,
                               bool* is_keyboard_shortcut) {
  return askHost(host_.get(), &IJSApiCefClient::OnPreKeyEvent, browser, event, os_event, is_keyboard_shortcut);
}

bool XCefClient::OnKeyEvent(CefRefPtr<CefBrowser> browser, const CefKeyEvent& event, CefEventHandle os_event) {
  return askHost(host_.get(), &IJSApiCefClient::OnKeyEvent, browser, event, os_event);
}

bool XCefClient::OnFileDialog(CefRefPtr<CefBrowser> browser, FileDialogMode mode, const CefString& title,
                              const CefString& default_file_path, const std::vector<CefString>& accept_filters,
                              CefRefPtr<CefFileDialogCallback> callback) {
  return askHost(host_.get(), &IJSApiCefClient::OnFileDialog, browser, mode, title, default_file_path, accept_filters,
                 callback);
}

bool XCefClient::GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  return askHost(host_.get(), &IJSApiCefClient::GetRootScreenRect, browser, returned(rect));
}

void XCefClient::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  JSApiCefRect record;
  if (askHost(host_.get(), &IJSApiCefClient::GetViewRect, browser, &record))
    toCefRect(record, &rect);
  else
    rect = CefRect(0, 0, 1, 1);
}

bool XCefClient::GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int& screenX, int& screenY) {
  return askHost(host_.get(), &IJSApiCefClient::GetScreenPoint, browser, viewX, viewY, &screenX, &screenY);
}

bool XCefClient::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  return askHost(host_.get(), &IJSApiCefClient::GetScreenInfo, browser, returned(screen_info));
}

void XCefClient::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnPopupShow, browser, show);
}

void XCefClient::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnPopupSize, browser, rect);
}

void XCefClient::OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects,
                         const void* buffer, int width, int height) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnPaint, browser, type, dirtyRects, buffer, width, height);
}

bool XCefClient::StartDragging(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> drag_data,
                               CefRenderHandler::DragOperationsMask allowed_ops, int x, int y) {
  return askHost(host_.get(), &IJSApiCefClient::StartDragging, browser, drag_data, allowed_ops, x, y);
}

void XCefClient::UpdateDragCursor(CefRefPtr<CefBrowser> browser, DragOperation operation) {
  forwardToHost(host_.get(), &IJSApiCefClient::UpdateDragCursor, browser, operation);
}

void XCefClient::OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser, const CefRange& selected_range,
                                              const RectList& character_bounds) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnImeCompositionRangeChanged, browser, selected_range,
                character_bounds);
}

void XCefClient::OnVirtualKeyboardRequested(CefRefPtr<CefBrowser> browser, TextInputMode input_mode) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnVirtualKeyboardRequested, browser, input_mode);
}

bool XCefClient::OnOpenURLFromTab(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  const CefString& target_url,
                                  CefRequestHandler::WindowOpenDisposition target_disposition, bool user_gesture) {
  return askHost(host_.get(), &IJSApiCefClient::OnOpenURLFromTab, browser, frame, target_url, target_disposition,
                 user_gesture);
}

CefRefPtr<CefResourceRequestHandler> XCefClient::GetResourceRequestHandler(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool is_navigation,
    bool is_download, const CefString& request_initiator, bool& disable_default_handling) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefRequest* hostRequest = call.wrap(request);
  FRAMEPORT_LOG_INFO(L"XCefClient::GetResourceRequestHandler", L"browser %d,  ResourceType: %d, url: %ls",
                     browserIdOf(hostBrowser), hostRequest ? hostRequest->GetResourceType() : 0,
                     hostRequest ? logSafeUrl(hostRequest->GetURL()).toStdWString().c_str() : L"");
  CefRefPtr<CefResourceRequestHandler> handler;
  call.invoke(host_.get(), &IJSApiCefClient::GetResourceRequestHandler, hostBrowser, frame, hostRequest,
              is_navigation, is_download, request_initiator, returned(disable_default_handling), returned(handler));
  return handler;
}

bool XCefClient::GetAuthCredentials(CefRefPtr<CefBrowser> browser, const CefString& /*origin_url*/, bool isProxy,
                                    const CefString& host, int port, const CefString& realm, const CefString& scheme,
                                    CefRefPtr<CefAuthCallback> callback) {
  return askHost(host_.get(), &IJSApiCefClient::GetAuthCredentials, browser, nullptr, isProxy, host, port, realm,
                 scheme, callback);
}

bool XCefClient::OnCertificateError(CefRefPtr<CefBrowser> browser, cef_errorcode_t cert_error,
                                    const CefString& request_url, CefRefPtr<CefSSLInfo> ssl_info,
                                    CefRefPtr<CefRequestCallback> callback) {
  return askHost(host_.get(), &IJSApiCefClient::OnCertificateError, browser, cert_error, request_url, ssl_info,
                 callback);
}

void XCefClient::OnRenderViewReady(CefRefPtr<CefBrowser> browser) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  FRAMEPORT_LOG_INFO(L"XCefClient::OnRenderViewReady", L"BrowserId: %d", browserIdOf(hostBrowser));
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_RENDER_VIEW_READY, {});
  call.invoke(host_.get(), &IJSApiCefClient::OnRenderViewReady, hostBrowser);
}

void XCefClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  FRAMEPORT_LOG_WARNING(L"XCefClient::OnRenderProcessTerminated", L"BrowserId: %d, Status: %d, crashTimes: %d",
                        browserIdOf(hostBrowser), static_cast<int>(status),
                        static_cast<int>(crashThrottle_.count()));
  if (!crashThrottle_.countCrash()) return;
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED, {});
  call.invoke(host_.get(), &IJSApiCefClient::OnRenderProcessTerminated, hostBrowser, status);
}

void XCefClient::OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser> browser) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_ON_DOCUMENT_AVAILABLE, {});
  call.invoke(host_.get(), &IJSApiCefClient::OnDocumentAvailableInMainFrame, hostBrowser);
}

bool XCefClient::OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                             CefDragHandler::DragOperationsMask mask) {
  return askHost(host_.get(), &IJSApiCefClient::OnDragEnter, browser, dragData, mask);
}

void XCefClient::OnDraggableRegionsChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           const std::vector<CefDraggableRegion>& regions) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnDraggableRegionsChanged, browser, frame, regions);
}

void XCefClient::OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, const CefString& url) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnAddressChange, browser, frame, url);
}

void XCefClient::OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnTitleChange, browser, title);
}

void XCefClient::OnFaviconURLChange(CefRefPtr<CefBrowser> browser, const std::vector<CefString>& icon_urls) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnFaviconURLChange, browser, icon_urls);
}

void XCefClient::OnFullscreenModeChange(CefRefPtr<CefBrowser> browser, bool fullscreen) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnFullscreenModeChange, browser, fullscreen);
}

bool XCefClient::OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level, const CefString& message,
                                  const CefString& source, int line) {
  return askHost(host_.get(), &IJSApiCefClient::OnConsoleMessage, browser, level, message, source, line);
}

void XCefClient::OnLoadingProgressChange(CefRefPtr<CefBrowser> browser, double progress) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnLoadingProgressChange, browser, progress);
}

bool XCefClient::OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor, cef_cursor_type_t type,
                                const CefCursorInfo& custom_cursor_info) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnCursorChange, browser, cursor, type, custom_cursor_info);
  return false;
}

void XCefClient::OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                     CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnBeforeContextMenu, browser, frame, params, model);
}

bool XCefClient::RunContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefContextMenuParams> params, CefRefPtr<CefMenuModel> model,
                                CefRefPtr<CefRunContextMenuCallback> callback) {
  return askHost(host_.get(), &IJSApiCefClient::RunContextMenu, browser, frame, params, model, callback);
}

bool XCefClient::OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                      CefRefPtr<CefContextMenuParams> params, int command_id, EventFlags event_flags) {
  return askHost(host_.get(), &IJSApiCefClient::OnContextMenuCommand, browser, frame, params, command_id,
                 event_flags);
}

void XCefClient::OnContextMenuDismissed(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnContextMenuDismissed, browser, frame);
}

void XCefClient::OnFindResult(CefRefPtr<CefBrowser> browser, int identifier, int count, const CefRect& selectionRect,
                              int activeMatchOrdinal, bool finalUpdate) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnFindResult, browser, identifier, count, selectionRect,
                activeMatchOrdinal, finalUpdate);
}

void XCefClient::OnTakeFocus(CefRefPtr<CefBrowser> browser, bool next) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnTakeFocus, browser, next);
}

bool XCefClient::OnSetFocus(CefRefPtr<CefBrowser> browser, FocusSource source) {
  return askHost(host_.get(), &IJSApiCefClient::OnSetFocus, browser, source);
}

void XCefClient::OnGotFocus(CefRefPtr<CefBrowser> browser) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnGotFocus, browser);
}

bool XCefClient::OnRequestMediaAccessPermission(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                const CefString& requesting_origin, uint32 requested_permissions,
                                                CefRefPtr<CefMediaAccessCallback> callback) {
  forwardToHost(host_.get(), &IJSApiCefClient::OnRequestMediaAccessPermission, browser, frame, requesting_origin,
                requested_permissions, callback);
  return true;
}

void XCefClient::UpdateCefPerfTiming(IJSApiCefBrowser* browser, int event, const QVariantMap& params) {
  if (perfManager_) perfManager_->UpdateCefPerfTiming(browser, event, params);
}

void XCefClient::ResetCefPerfTiming() {
  if (perfManager_) perfManager_->ResetCefPerfTiming();
}

void XCefClient::SetPerfReportRate(int rate) {
  if (perfManager_) perfManager_->SetReportRate(rate);
}

CefRefPtr<CefClient> wrapHostClient(IJSApiCefClient* host) {
  if (!host) return nullptr;
  return CefRefPtr<CefClient>(new XCefClient(host));
}

HRESULT unwrapHostClient(CefRefPtr<CefClient> client, IJSApiCefClient** out) {
  auto* own = dynamic_cast<XCefClient*>(client.get());
  if (own && out) *out = XJSComPtr<IJSApiCefClient>::retain(own->hostClient()).detach();
  return S_OK;
}
