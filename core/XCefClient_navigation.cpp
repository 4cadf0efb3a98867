// The browser client's part of the URL block policy: the decision on every navigation of every
// frame (OnBeforeBrowse), the render process's notice of a restricted page, and the gate of the
// process messages that make the browser process act for a page.
#include <QDesktopServices>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

#include "bridge/host_call.h"
#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"
#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/log_writer.h"
#include "include/cef_process_message.h"
#include "reports/data_collection_sender.h"
#include "reports/page_timing_v8.h"
#include "reports/perf_timing.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/browser_url.h"
#include "xrt.h"

namespace {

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

bool XCefClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                          CefProcessId source_process, CefRefPtr<CefProcessMessage> message) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  IJSApiCefProcessMessage* hostMessage = call.wrap(message);
  const QString name = message ? fromCefString(message->GetName()) : QString();
  if (isCommandMessage(name)) {
    // A page the policy restricts runs no commands; nor does a frame whose page cannot be told, nor a
    // host-less frame that a restricted page can script.
    XJSCefUrlBlockManager* manager = UrlBlockManager();
    if (!hostFrame) return false;
    if (manager ? manager->IsFrameTreeRestricted(browserIdOf(hostBrowser), hostFrame)
                : !readBrowserUrl(hostFrame->GetURL()).valid)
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

bool XCefClient::OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefRequest> request, bool user_gesture, bool is_redirect) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  IJSApiCefRequest* hostRequest = call.wrap(request);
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
                     logSafeUrl(url).toStdWString().c_str(), appId.toStdWString().c_str(), level, isMain ? 1 : 0,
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
    QVariantMap params = hostIdentity(browserId, appId);
    params.insert(QStringLiteral("url"), url);
    params.insert(QStringLiteral("isForbidden"), cancel);
    UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_ON_BEFORE_BROWSE, params);
  }
  if (!cancel && reason == URL_BLOCK_REASON_RESTRICTED && appId != QLatin1String(kRibbonAppId) && frame)
    SendBrowserBlock(hostFrame, browserId, frame->GetIdentifier());
  return cancel;
}

void XCefClient::SendBrowserBlock(IJSApiCefFrame* frame, int browserId, int64_t frameId) {
  const XJSServiceRef frameport = referenceService();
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
