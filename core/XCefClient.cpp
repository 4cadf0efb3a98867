#include "core/XCefClient.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QDesktopServices>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/log_writer.h"
#include "core/record_converters.h"
#include "include/cef_process_message.h"
#include "include/cef_task.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/data_collection_sender.h"
#include "reports/page_timing_v8.h"
#include "reports/perf_timing.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/browser_url.h"
#include "xrt.h"

namespace {

// The wrap factory of every CEF type that reaches the host as a wrapper.
template <class Object>
struct XJSWrapOf;
#define XJS_DEFINE_WRAP_OF(Stem, Class, wrap, listWrap, unwrap) \
  XJS_IF(wrap, template <> struct XJSWrapOf<Cef##Stem> { static constexpr auto factory = &wrapCef##Stem; };)
XJS_WRAPPER_TABLE(XJS_DEFINE_WRAP_OF)
#undef XJS_DEFINE_WRAP_OF

int fromCefCursorInfo(const CefCursorInfo& from, JSApiCefCursorInfo* to) {
  to->hotspot_x = from.hotspot.x;
  to->hotspot_y = from.hotspot.y;
  to->image_scale_factor = from.image_scale_factor;
  to->buffer = from.buffer;
  to->width = from.size.width;
  to->height = from.size.height;
  return 0;
}

// A CEF structure that the host fills: it gets a zero-filled record, converted back after the call.
template <class Structure>
struct XJSFilled {
  Structure& target;
};
template <class Structure>
XJSFilled<Structure> filled(Structure& target) {
  return {target};
}
template <class Structure>
struct XJSRecordOf;
template <>
struct XJSRecordOf<CefRect> {
  using Record = JSApiCefRect;
  static constexpr auto toCef = &toCefRect;
};
template <>
struct XJSRecordOf<CefScreenInfo> {
  using Record = JSApiCefScreenInfo;
  static constexpr auto toCef = &toCefScreenInfo;
};

class XJSClientCall;

// How one CEF argument reaches the host, by its type. Scalars, enums (as their numbers), handles and
// pointers (CEF's own out-values, host records and wrappers made beforehand) pass unchanged.
template <class T>
struct XJSHostArg {
  static_assert(std::is_scalar<T>::value, "a CEF argument without a host form");
  static T pass(XJSClientCall&, T value) { return value; }
};

// One forwarded call: the wrappers, records and lists it made for the host live until it ends;
// structures the host filled are converted back by invoke.
class XJSClientCall : public XJSHostCall {
 public:
  // Calls the host with each CEF argument in its host form, then converts the filled structures back.
  template <class Host, class... Params, class... Args>
  void invoke(Host* host, HRESULT (Host::*method)(Params...), Args&&... args) {
    (host->*method)(pass(std::forward<Args>(args))...);
    for (const auto& writeBack : writeBacks_) writeBack();
  }

  template <class Arg>
  decltype(auto) pass(Arg&& arg) {
    return XJSHostArg<std::decay_t<Arg>>::pass(*this, std::forward<Arg>(arg));
  }

  // A host record or list converted from CEF's, alive for the call.
  template <class Record, class Source>
  const Record* keep(int (*convert)(const Source&, Record*), const Source& source) {
    Record* record = store<Record>();
    convert(source, record);
    return record;
  }

  template <class Structure>
  typename XJSRecordOf<Structure>::Record* fill(Structure& target) {
    auto* record = store<typename XJSRecordOf<Structure>::Record>();
    writeBacks_.push_back([record, &target] { XJSRecordOf<Structure>::toCef(*record, &target); });
    return record;
  }

 private:
  struct Held {
    virtual ~Held() = default;
  };
  template <class Value>
  struct HeldValue : Held {
    Value value{};
  };
  template <class Value>
  Value* store() {
    auto held = std::make_unique<HeldValue<Value>>();
    Value* value = &held->value;
    held_.push_back(std::move(held));
    return value;
  }

  std::vector<std::unique_ptr<Held>> held_;
  std::vector<std::function<void()>> writeBacks_;
};

template <class Object>
struct XJSHostArg<CefRefPtr<Object>> {
  static auto pass(XJSClientCall& call, CefRefPtr<Object> object) {
    return call.arg(XJSWrapOf<Object>::factory, std::move(object));
  }
};
template <>
struct XJSHostArg<CefString> {
  static QString pass(XJSClientCall&, const CefString& text) { return fromCefString(text); }
};
template <>
struct XJSHostArg<QString> {
  static const QString& pass(XJSClientCall&, const QString& text) { return text; }
};
template <>
struct XJSHostArg<std::vector<CefString>> {
  static const std::vector<QString>* pass(XJSClientCall& call, const std::vector<CefString>& list) {
    return call.keep(&fromCefStringList, list);
  }
};
template <>
struct XJSHostArg<CefRect> {
  static const JSApiCefRect* pass(XJSClientCall& call, const CefRect& rect) { return call.keep(&fromCefRect, rect); }
};
template <>
struct XJSHostArg<std::vector<CefRect>> {
  static const std::vector<JSApiCefRect>* pass(XJSClientCall& call, const std::vector<CefRect>& rects) {
    return call.keep(&fromCefRects, rects);
  }
};
template <>
struct XJSHostArg<CefRange> {
  static const JSApiCefRange* pass(XJSClientCall& call, const CefRange& range) {
    return call.keep(&fromCefRange, range);
  }
};
template <>
struct XJSHostArg<CefKeyEvent> {
  static const JSApiCefKeyEvent* pass(XJSClientCall& call, const CefKeyEvent& event) {
    return call.keep(&fromCefKeyEvent, event);
  }
};
template <>
struct XJSHostArg<CefCursorInfo> {
  static const JSApiCefCursorInfo* pass(XJSClientCall& call, const CefCursorInfo& info) {
    return call.keep(&fromCefCursorInfo, info);
  }
};
template <>
struct XJSHostArg<std::vector<CefDraggableRegion>> {
  static const std::vector<JSApiCefDraggableRegion>* pass(XJSClientCall& call,
                                                          const std::vector<CefDraggableRegion>& regions) {
    return call.keep(&fromCefDraggableRegions, regions);
  }
};
template <class Structure>
struct XJSHostArg<XJSFilled<Structure>> {
  static auto pass(XJSClientCall& call, XJSFilled<Structure> filled) { return call.fill(filled.target); }
};

// The rule every event follows: the arguments in host form for the duration of the call, the
// host's HRESULT ignored, its wrappers released when it returns.
template <class... Params, class... Args>
void forwardToHost(IJSApiCefClient* host, HRESULT (IJSApiCefClient::*method)(Params...), Args&&... args) {
  XJSClientCall call;
  call.invoke(host, method, std::forward<Args>(args)...);
}

// The same for an event whose answer CEF expects: the host's last argument is a bool preset to
// false, and what the host leaves there is the answer.
template <class... Params, class... Args>
bool askHost(IJSApiCefClient* host, HRESULT (IJSApiCefClient::*method)(Params...), Args&&... args) {
  bool answer = false;
  XJSClientCall call;
  call.invoke(host, method, std::forward<Args>(args)..., &answer);
  return answer;
}

XJCXS_RefCountWarp<XFrameport>* service() { return serviceInstance(); }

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

int browserIdOf(IJSApiCefBrowser* browser) { return browser ? browser->GetIdentifier() : 0; }

// The messages of a page that make the browser process act for it.
bool isCommandMessage(const QString& name) {
  static const QLatin1String kCommandMessages[] = {QLatin1String("CefProcessMessage_NotifyExec"),
                                                   QLatin1String("CefProcessMessage_Execute")};
  for (const QLatin1String& command : kCommandMessages)
    if (name == command) return true;
  return false;
}

constexpr const char kBrowserBlockMessage[] = "CefProcessMessage_BrowserBlock";
// The app id whose restricted pages are not told so.
constexpr const char kRibbonAppId[] = "xjsribbon";
constexpr int64_t kMainFrameId = -1;  // the frame id the host is told for a main frame

// What the policy does with a navigation, by its reason and frame.
enum class NavigationOutcome {
  kHostDecides,
  kCancel,
  kCancelAndOpenOutside,  // in the desktop's browser, when the runtime allows the URL
  kTellHostAndCancel,
};

NavigationOutcome navigationOutcome(int reason, bool isMain) {
  if (reason == URL_BLOCK_REASON_NOT_WEB_EXTENSION) return NavigationOutcome::kTellHostAndCancel;
  if (!isMain) return NavigationOutcome::kHostDecides;
  switch (reason) {
    case URL_BLOCK_REASON_NONE:
    case URL_BLOCK_REASON_RESTRICTED:
      return NavigationOutcome::kHostDecides;
    case URL_BLOCK_REASON_INVALID_URL:
    case URL_BLOCK_REASON_DENIED:
      return NavigationOutcome::kCancelAndOpenOutside;
    default:
      return NavigationOutcome::kCancel;
  }
}

// Opens url with the desktop on a thread of Qt's global pool; the job holds its own copy, and nobody
// waits for it or learns how it went.
void openUrlInBackground(const QUrl& url) {
  QThreadPool::globalInstance()->start(QRunnable::create([url] { QDesktopServices::openUrl(url); }));
}

}  // namespace

XCefClient::XCefClient(IJSApiCefClient* host) : XCefClient(host, std::make_unique<XJSCefPerfManager>()) {}

XCefClient::XCefClient(IJSApiCefClient* host, std::unique_ptr<XJSCefPerfManager> perfManager)
    : XJSLoadHandler(host), host_(XJSComPtr<IJSApiCefClient>::retain(host)), perfManager_(std::move(perfManager)) {}

XCefClient::~XCefClient() = default;

void XCefClient::AddRef() const { InterlockedIncrement(&refCount_); }

bool XCefClient::Release() const {
  if (InterlockedDecrement(&refCount_) != 0) return false;
  delete this;
  return true;
}

bool XCefClient::HasOneRef() const { return InterlockedCompareExchange(&refCount_, 0, 0) == 1; }

bool XCefClient::HasAtLeastOneRef() const { return InterlockedCompareExchange(&refCount_, 0, 0) != 0; }

bool XCefClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  IJSApiCefFrame* hostFrame = call.pass(frame);
  IJSApiCefProcessMessage* hostMessage = call.pass(message);
  const QString name = message ? fromCefString(message->GetName()) : QString();
  if (isCommandMessage(name)) {
    // A page the policy restricts runs no commands; nor does a frame whose page cannot be told.
    const BrowserUrl url = readBrowserUrl(hostFrame ? hostFrame->GetURL() : QString());
    if (!url.valid) return false;
    XJSCefUrlBlockManager* manager = UrlBlockManager();
    if (manager && manager->IsFrameRestricted(browserIdOf(hostBrowser), frame->GetIdentifier(), url.host))
      return false;
  } else if (name == QLatin1String(kCefPagePerfMessage)) {
    // The page's timing is the library's own: never the host's, whatever it holds.
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    const QString pagePerf =
        arguments && arguments->GetSize() > 0 ? fromCefString(arguments->GetString(0)) : QString();
    if (pagePerf.isEmpty()) return false;
    UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_PERFORMANCE_JS, {{QStringLiteral("pagePerf"), pagePerf}});
    return true;
  }
  const int source = source_process;
  bool handled = false;
  call.invoke(host_.get(), &IJSApiCefClient::OnProcessMessageReceived, hostBrowser, hostFrame, &source, hostMessage,
              &handled);
  return handled;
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
  XJSClientCall call;
  IJSApiCefClient** hostClient = call.out<IJSApiCefClient>();
  IJSApiCefDictionaryValue** hostExtraInfo = call.out<IJSApiCefDictionaryValue>();
  call.invoke(host_.get(), &IJSApiCefClient::OnBeforePopup, browser, frame, target_url, target_frame_name,
              fromCefWindowOpenDisposition(target_disposition), user_gesture,
              call.keep(&fromCefPopupFeatures, popupFeatures), &hostWindowInfo, hostClient, &hostSettings,
              hostExtraInfo, no_javascript_access, &result);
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
  if (auto* frameport = service()) frameport->GetBrowserManager()->Add(browser);
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  const int browserId = browserIdOf(hostBrowser);
  FRAMEPORT_LOG_INFO(L"XCefClient::OnAfterCreated", L"BrowserId: %d", browserId);
  QString appId;
  QString traceId;
  QString containerName;
  bool isOsr = false;
  bool isUseJSApi = false;
  bool isCreatedByJSApi = false;
  host_->GetAppId(&appId);
  host_->GetTraceId(&traceId);
  host_->GetContainerInfo(&containerName, &isOsr, &isUseJSApi, &isCreatedByJSApi);
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_AFTER_CREATED,
                      {{QStringLiteral("appId"), appId},
                       {QStringLiteral("traceId"), traceId},
                       {QStringLiteral("browserId"), browserId},
                       {QStringLiteral("containerName"), containerName},
                       {QStringLiteral("isOsr"), isOsr},
                       {QStringLiteral("isUseJSApi"), isUseJSApi},
                       {QStringLiteral("isCreatedByJSApi"), isCreatedByJSApi}});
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
  if (auto* frameport = service(); frameport && browser) {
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
  return askHost(host_.get(), &IJSApiCefClient::GetRootScreenRect, browser, filled(rect));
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
  return askHost(host_.get(), &IJSApiCefClient::GetScreenInfo, browser, filled(screen_info));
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

bool XCefClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) {
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  IJSApiCefFrame* hostFrame = call.pass(frame);
  IJSApiCefRequest* hostRequest = call.pass(request);
  int level = 0;
  host_->GetUrlBlockLevel(&level);
  QString appId;
  host_->GetAppId(&appId);
  const QString url = hostRequest ? hostRequest->GetURL() : QString();
  const bool isMain = frame && frame->IsMain();
  const int browserId = browserIdOf(hostBrowser);
  XJSCefUrlBlockManager* manager = UrlBlockManager();
  const int reason =
      manager ? manager->CheckUrl(level, url, browserId, hostFrame, isMain, appId) : URL_BLOCK_REASON_NONE;
  sendUrlBlockEvent(isMain, level, reason, appId, url);
  FRAMEPORT_LOG_INFO(L"XCefClient::OnBeforeBrowse",
                     L"browser %d , url: %s trace: %s level:%d frame:%d reason:%d", browserId,
                     url.toStdWString().c_str(), appId.toStdWString().c_str(), level, isMain ? 1 : 0,
                     reason);
  switch (navigationOutcome(reason, isMain)) {
    case NavigationOutcome::kTellHostAndCancel:
      host_->OnNavigationBlocked(hostBrowser, isMain || !frame ? kMainFrameId : frame->GetIdentifier(), url);
      return true;
    case NavigationOutcome::kCancelAndOpenOutside:
      if (xrt::xsafe::XProcess::checkUrl(url)) openUrlInBackground(QUrl(url, QUrl::TolerantMode));
      return true;
    case NavigationOutcome::kCancel:
      return true;
    case NavigationOutcome::kHostDecides:
      break;
  }

  bool cancel = false;
  call.invoke(host_.get(), &IJSApiCefClient::OnBeforeBrowse, hostBrowser, hostFrame, hostRequest, user_gesture,
              is_redirect, &cancel);
  // The host may have navigated the frame elsewhere meanwhile: asked again.
  if (frame && frame->IsMain()) {
    QString traceId;
    QString containerName;
    bool isOsr = false;
    bool isUseJSApi = false;
    bool isCreatedByJSApi = false;
    host_->GetTraceId(&traceId);
    host_->GetContainerInfo(&containerName, &isOsr, &isUseJSApi, &isCreatedByJSApi);
    UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_ON_BEFORE_BROWSE,
                        {{QStringLiteral("traceId"), traceId},
                         {QStringLiteral("appId"), appId},
                         {QStringLiteral("browserId"), browserId},
                         {QStringLiteral("url"), url},
                         {QStringLiteral("isForbidden"), cancel},
                         {QStringLiteral("containerName"), containerName},
                         {QStringLiteral("isOsr"), isOsr},
                         {QStringLiteral("isUseJSApi"), isUseJSApi},
                         {QStringLiteral("isCreatedByJSApi"), isCreatedByJSApi}});
  }
  if (!cancel && reason == URL_BLOCK_REASON_RESTRICTED && appId != QLatin1String(kRibbonAppId) && frame)
    SendBrowserBlock(hostFrame, browserId, frame->GetIdentifier());
  return cancel;
}

void XCefClient::SendBrowserBlock(IJSApiCefFrame* frame, int browserId, int64_t frameId) {
  auto* frameport = service();
  XJSComPtr<IJSApiCefProcessMessage> message;
  if (!frameport || !frame) return;
  frameport->CreateProcessMessage(QLatin1String(kBrowserBlockMessage), message.put());
  CefRefPtr<CefProcessMessage> cefMessage = unwrapCefProcessMessage(message.get());
  CefRefPtr<CefListValue> arguments = cefMessage ? cefMessage->GetArgumentList() : nullptr;
  if (!arguments) return;
  arguments->SetInt(0, browserId);
  arguments->SetString(1, toCefString(QString::number(frameId)));
  frame->SendProcessMessage(PID_RENDERER, message.get());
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
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  IJSApiCefRequest* hostRequest = call.pass(request);
  FRAMEPORT_LOG_INFO(L"XCefClient::GetResourceRequestHandler", L"browser %d,  ResourceType: %d, url: %ls",
                     browserIdOf(hostBrowser),
                     hostRequest ? hostRequest->GetResourceType() : 0,
                     hostRequest ? hostRequest->GetURL().toStdWString().c_str() : L"");
  IJSApiCefResourceRequestHandler** handler = call.out<IJSApiCefResourceRequestHandler>();
  call.invoke(host_.get(), &IJSApiCefClient::GetResourceRequestHandler, hostBrowser, frame, hostRequest,
              is_navigation, is_download, request_initiator, &disable_default_handling, handler);
  return wrapHostResourceRequestHandler(*handler);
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
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  FRAMEPORT_LOG_INFO(L"XCefClient::OnRenderViewReady", L"BrowserId: %d",
                     browserIdOf(hostBrowser));
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_RENDER_VIEW_READY, {});
  call.invoke(host_.get(), &IJSApiCefClient::OnRenderViewReady, hostBrowser);
}

void XCefClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser, TerminationStatus status) {
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
  FRAMEPORT_LOG_WARNING(L"XCefClient::OnRenderProcessTerminated", L"BrowserId: %d, Status: %d, crashTimes: %d",
                        browserIdOf(hostBrowser), static_cast<int>(status),
                        static_cast<int>(crashThrottle_.count()));
  if (!crashThrottle_.countCrash()) return;
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED, {});
  call.invoke(host_.get(), &IJSApiCefClient::OnRenderProcessTerminated, hostBrowser, status);
}

void XCefClient::OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser> browser) {
  XJSClientCall call;
  IJSApiCefBrowser* hostBrowser = call.pass(browser);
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
