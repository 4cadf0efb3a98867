// Browser creation and the registry's reader: the service's slots 29, 30, 31 and 71.
#include "core/XFrameport.h"

#include <QVariantMap>

#include "bridge/wrapper_factories.h"
#include "core/XCefClient.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_render_init.h"
#include "core/interfaces/jsapi_request.h"
#include "core/log_writer.h"
#include "core/record_converters.h"
#include "core/render_init_data.h"
#include "core/service_gate.h"
#include "include/cef_browser.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "reports/perf_timing.h"

namespace {

// The CEF side of one creation's arguments. The references are temporary: CEF keeps its own.
struct XBrowserCreation {
  XBrowserCreation(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* hostClient,
                   const JSApiCefBrowserSettings* browserSettings, IJSApiCefDictionaryValue* extraInfo,
                   IJSApiCefRequestContext* requestContext)
      : client(wrapHostClient(hostClient)),
        // wrapHostClient makes nothing but the library's clients.
        libraryClient(static_cast<XCefClient*>(client.get())),
        extra(unwrapCefDictionaryValue(extraInfo)),
        context(unwrapCefRequestContext(requestContext)) {
    if (windowInfo) toCefWindowInfo(*windowInfo, &window);
    if (browserSettings) toCefBrowserSettings(*browserSettings, &settings);
  }

  // Event 1 of the new client's record, which starts with this creation.
  void recordCreation() const {
    if (libraryClient) libraryClient->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_CREATE_BROWSER, QVariantMap());
  }

  CefWindowInfo window;
  CefBrowserSettings settings;
  CefRefPtr<CefClient> client;
  XCefClient* const libraryClient;  // the same object as client, or null
  CefRefPtr<CefDictionaryValue> extra;
  CefRefPtr<CefRequestContext> context;  // null also for a context this library did not wrap
};

}  // namespace

// 30
bool XFrameport::CreateBrowser(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url,
                               const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo,
                               IJSApiCefRequestContext* requestContext) {
  XFRAMEPORT_REQUIRE_READY();
  XBrowserCreation creation(windowInfo, client, settings, extraInfo, requestContext);
  const QString loadUrl = escapeLocalUrlHash(url);
  // A foreign context reaches CEF as none, but still names its cache in the log.
  const QString cachePath = requestContext ? requestContext->GetCachePath() : QString();
  FRAMEPORT_LOG_INFO(L"XFrameport::CreateBrowser", L"url: %ls, cachePath: %ls",
                     logSafeUrl(loadUrl).toStdWString().c_str(), cachePath.toStdWString().c_str());
  if (creation.libraryClient) {
    int64_t base = 0;
    client->GetPerfBaseTime(&base);
    if (base > 0) {
      creation.libraryClient->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_BASE_TIME,
                                                  QVariantMap{{QStringLiteral("perfBaseTime"), qint64(base)}});
    }
    creation.recordCreation();
  }
  const bool ok = CefBrowserHost::CreateBrowser(creation.window, creation.client, toCefString(loadUrl),
                                                creation.settings, creation.extra, creation.context);
  // The record of a browser that will never exist is dropped.
  if (!ok && creation.libraryClient) creation.libraryClient->ResetCefPerfTiming();
  return ok;
}

// 31: the URL as given; a browser CEF does not make leaves out unwritten and keeps the record.
HRESULT XFrameport::CreateBrowserSync(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                      const QString& url, const JSApiCefBrowserSettings* settings,
                                      IJSApiCefDictionaryValue* extraInfo, IJSApiCefRequestContext* requestContext,
                                      IJSApiCefBrowser** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!out) return E_POINTER;  // no browser that its caller could not reach
  XBrowserCreation creation(windowInfo, client, settings, extraInfo, requestContext);
  creation.recordCreation();
  CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
      creation.window, creation.client, toCefString(url), creation.settings, creation.extra, creation.context);
  return wrapCefBrowser(browser, out);
}

// 29: slot 30 with the render init data as the only extra info, or none when there is no data (the
// host's own extra info cannot be combined with it). The last argument carries nothing.
bool XFrameport::CreateBrowserWithRenderInitData(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                                 const QString& url, const JSApiCefBrowserSettings* settings,
                                                 const JSApiRenderInitData* initData,
                                                 IJSApiCefRequestContext* requestContext, int32_t) {
  XFRAMEPORT_REQUIRE_READY();
  IJSApiCefService* const service = this;
  XJSComPtr<IJSApiCefDictionaryValue> extra;
  // A missing record reads as one without data.
  const std::vector<JSApiVariant> items = initData ? buildRenderInitItems(*initData) : std::vector<JSApiVariant>();
  if (!items.empty()) {
    XJSComPtr<IJSApiCefListValue> list;
    XJSComPtr<IJSApiCefDictionaryValue> dictionary;
    service->CreateListValue(list.put());
    service->CreateDictionaryValue(dictionary.put());
    if (list && dictionary) {
      list->SetInt(0, int32_t(items.size()));
      int index = 0;
      XRenderInitIdentities identities;
      serializeRenderInitItems(items, list.get(), index, identities);
      dictionary->SetList(renderInitKey(), list.get());
      extra = std::move(dictionary);
    }
  }
  return service->CreateBrowser(windowInfo, client, url, settings, extra.get(), requestContext);
}

// 71: the browser registered last under the identifier; out unwritten when there is none.
HRESULT XFrameport::GetBrowser(int browserId, IJSApiCefBrowser** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefBrowser(registry_->Get(browserId), out);
}
