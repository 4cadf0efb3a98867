// The service's factories of the network objects (cookie managers, stream resource handlers, requests,
// request contexts, streams), CEF's time conversions, the MIME type lookup and the suite build's
// script injection list and user agent.
#include <ctime>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "core/service_gate.h"
#include "include/cef_app.h"
#include "include/cef_cookie.h"
#include "include/cef_parser.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"

namespace {

// A CEF time from the host's record.
cef_time_t toCefTime(const JSApiCefTime& time) {
  cef_time_t cefTime{};
  copyCefTime(time, &cefTime);
  return cefTime;
}

// CEF's answer of a conversion into a time, the host's record written only when CEF made one.
int32_t intoHostTime(int converted, const cef_time_t& cefTime, JSApiCefTime* time) {
  if (converted) copyCefTime(cefTime, time);
  return converted;
}

}  // namespace

// 37
HRESULT XFrameport::GetGlobalCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefCookieManager(CefCookieManager::GetGlobalManager(wrapHostCompletionCallback(callback)), out);
}

// 42 and 43: a stream resource handler reads from its stream unchecked, so without one (null, or
// not a reader of this library) no handler is made.
HRESULT XFrameport::CreateStreamResourceHandlerEx(int32_t statusCode, const QString& statusText,
                                                  const QString& mimeType,
                                                  const std::multimap<QString, QString>& headers,
                                                  IJSApiCefStreamReader* stream, IJSApiCefResourceHandler** out) {
  XFRAMEPORT_REQUIRE_READY();
  CefRefPtr<CefStreamReader> reader = unwrapCefStreamReader(stream);
  if (!reader) return S_OK;
  CefResponse::HeaderMap cefHeaders;
  toCefHeaderMap(headers, &cefHeaders);
  return wrapCefResourceHandler(
      new CefStreamResourceHandler(statusCode, toCefString(statusText), toCefString(mimeType), cefHeaders, reader), out);
}

HRESULT XFrameport::CreateStreamResourceHandler(const QString& mimeType, IJSApiCefStreamReader* stream,
                                                IJSApiCefResourceHandler** out) {
  XFRAMEPORT_REQUIRE_READY();
  CefRefPtr<CefStreamReader> reader = unwrapCefStreamReader(stream);
  if (!reader) return S_OK;
  return wrapCefResourceHandler(new CefStreamResourceHandler(toCefString(mimeType), reader), out);
}

// 44
HRESULT XFrameport::CreatePostDataElement(IJSApiCefPostDataElement** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefPostDataElement(CefPostDataElement::Create(), out);
}

// 45
HRESULT XFrameport::CreatePostData(IJSApiCefPostData** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefPostData(CefPostData::Create(), out);
}

// 46
HRESULT XFrameport::CreateRequest(IJSApiCefRequest** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefRequest(CefRequest::Create(), out);
}

// 55
HRESULT XFrameport::GetGlobalRequestContext(IJSApiCefRequestContext** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefRequestContext(CefRequestContext::GetGlobalContext(), out);
}

// 56: CEF shares nothing with no context.
HRESULT XFrameport::CreateContextShared(IJSApiCefRequestContext* other, IJSApiCefRequestContextHandler* handler,
                                        IJSApiCefRequestContext** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefRequestContext(
      CefRequestContext::CreateContext(unwrapCefRequestContext(other), wrapHostRequestContextHandler(handler)), out);
}

// 57
HRESULT XFrameport::CreateRequestContext(const JSApiCefRequestContextSettings* settings,
                                         IJSApiCefRequestContextHandler* handler, IJSApiCefRequestContext** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!settings) return E_POINTER;
  CefRequestContextSettings cefSettings;
  toCefRequestContextSettings(*settings, &cefSettings);
  return wrapCefRequestContext(CefRequestContext::CreateContext(cefSettings, wrapHostRequestContextHandler(handler)),
                               out);
}

// 58 to 63: CEF's answers, 1 converted and 0 not; no time to convert, or none to write, is CEF's 0.
int32_t XFrameport::TimeToTimet(const JSApiCefTime* time, int64_t* timet) {
  XFRAMEPORT_REQUIRE_READY();
  if (!time || !timet) return 0;
  const cef_time_t cefTime = toCefTime(*time);
  time_t converted = 0;
  if (!cef_time_to_timet(&cefTime, &converted)) return 0;
  *timet = converted;
  return 1;
}

int32_t XFrameport::TimeFromTimet(int64_t timet, JSApiCefTime* time) {
  XFRAMEPORT_REQUIRE_READY();
  if (!time) return 0;
  cef_time_t cefTime{};
  return intoHostTime(cef_time_from_timet(static_cast<time_t>(timet), &cefTime), cefTime, time);
}

int32_t XFrameport::TimeToDoublet(const JSApiCefTime* time, double* timet) {
  XFRAMEPORT_REQUIRE_READY();
  if (!time || !timet) return 0;
  const cef_time_t cefTime = toCefTime(*time);
  return cef_time_to_doublet(&cefTime, timet);
}

int32_t XFrameport::TimeFromDoublet(double timet, JSApiCefTime* time) {
  XFRAMEPORT_REQUIRE_READY();
  if (!time) return 0;
  cef_time_t cefTime{};
  return intoHostTime(cef_time_from_doublet(timet, &cefTime), cefTime, time);
}

int32_t XFrameport::TimeNow(JSApiCefTime* time) {
  XFRAMEPORT_REQUIRE_READY();
  if (!time) return 0;
  cef_time_t cefTime{};
  return intoHostTime(cef_time_now(&cefTime), cefTime, time);
}

int32_t XFrameport::TimeDelta(const JSApiCefTime* from, const JSApiCefTime* to, int64_t* deltaMs) {
  XFRAMEPORT_REQUIRE_READY();
  if (!from || !to || !deltaMs) return 0;
  const cef_time_t cefFrom = toCefTime(*from);
  const cef_time_t cefTo = toCefTime(*to);
  long long delta = 0;
  if (!cef_time_delta(&cefFrom, &cefTo, &delta)) return 0;
  *deltaMs = delta;
  return 1;
}

// 64
HRESULT XFrameport::CreateStreamWriterForFile(const QString& fileName, IJSApiCefStreamWriter** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefStreamWriter(CefStreamWriter::CreateForFile(toCefString(fileName)), out);
}

// 65
HRESULT XFrameport::CreateStreamReaderForFile(const QString& fileName, IJSApiCefStreamReader** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefStreamReader(CefStreamReader::CreateForFile(toCefString(fileName)), out);
}

// 66: CEF copies the bytes.
HRESULT XFrameport::CreateStreamReaderForData(void* data, size_t size, IJSApiCefStreamReader** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefStreamReader(CefStreamReader::CreateForData(data, size), out);
}

// 67
HRESULT XFrameport::CreateStreamWriterForHandler(IJSApiCefWriteHandler* handler, IJSApiCefStreamWriter** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefStreamWriter(CefStreamWriter::CreateForHandler(wrapHostWriteHandler(handler)), out);
}

// 68
HRESULT XFrameport::CreateStreamReaderForHandler(IJSApiCefReadHandler* handler, IJSApiCefStreamReader** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefStreamReader(CefStreamReader::CreateForHandler(wrapHostReadHandler(handler)), out);
}

// 69
QString XFrameport::GetMimeType(const QString& extension) {
  XFRAMEPORT_REQUIRE_READY();
  return fromCefString(CefGetMimeType(toCefString(extension)));
}

// 77 to 80: the suite's build skips an entry with an empty text; the answer is S_OK all the same.
HRESULT XFrameport::AddJsInjectInfo(const QString& first, const QString& second, const QString& third,
                                    const QString& fourth, const QString& fifth) {
  XFRAMEPORT_REQUIRE_READY();
  const CefString texts[] = {toCefString(first), toCefString(second), toCefString(third), toCefString(fourth),
                             toCefString(fifth)};
  cef_add_js_inject_info(texts[0].GetStruct(), texts[1].GetStruct(), texts[2].GetStruct(), texts[3].GetStruct(),
                         texts[4].GetStruct());
  return S_OK;
}

HRESULT XFrameport::RemoveJsInjectInfo(const QString& key) {
  XFRAMEPORT_REQUIRE_READY();
  const CefString cefKey = toCefString(key);
  cef_remove_js_inject_info(cefKey.GetStruct());
  return S_OK;
}

HRESULT XFrameport::SyncJsInjectInfo() {
  XFRAMEPORT_REQUIRE_READY();
  cef_sync_js_inject_info();
  return S_OK;
}

HRESULT XFrameport::ClearAllJsInjectInfo() {
  XFRAMEPORT_REQUIRE_READY();
  cef_clear_all_js_inject_info();
  return S_OK;
}

// 81: the build hands out a copy for the caller to free, or none for no text.
QString XFrameport::GetUserAgent() {
  XFRAMEPORT_REQUIRE_READY();
  CefString agent;
  agent.AttachToUserFree(cef_get_user_agent());
  return fromCefString(agent);
}
