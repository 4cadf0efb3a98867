// The service methods whose subsystems are not built yet: each answers its not-ready value.
#include "core/XFrameport.h"
#include "core/service_gate.h"
#include "include/internal/cef_string_types.h"

HRESULT XFrameport::GetGlobalCookieManager(IJSApiCefCompletionCallback*, IJSApiCefCookieManager**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateAccountRenderHandler(IJSApiCefAccountHandler**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateStreamResourceHandlerEx(int32_t, const QString&, const QString&,
                                                  const std::multimap<QString, QString>&, IJSApiCefStreamReader*,
                                                  IJSApiCefResourceHandler**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateStreamResourceHandler(const QString&, IJSApiCefStreamReader*, IJSApiCefResourceHandler**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreatePostDataElement(IJSApiCefPostDataElement**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreatePostData(IJSApiCefPostData**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateRequest(IJSApiCefRequest**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig*,
                                                   IJSApiCefMessageRouterBrowserSide**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig*,
                                                    IJSApiCefMessageRouterRendererSide**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::GetGlobalRequestContext(IJSApiCefRequestContext**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateContextShared(IJSApiCefRequestContext*, IJSApiCefRequestContextHandler*,
                                        IJSApiCefRequestContext**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateRequestContext(const JSApiCefRequestContextSettings*, IJSApiCefRequestContextHandler*,
                                         IJSApiCefRequestContext**) {
  XFRAMEPORT_PENDING();
}
int32_t XFrameport::TimeToTimet(const JSApiCefTime*, int64_t*) { XFRAMEPORT_PENDING(); }
int32_t XFrameport::TimeFromTimet(int64_t, JSApiCefTime*) { XFRAMEPORT_PENDING(); }
int32_t XFrameport::TimeToDoublet(const JSApiCefTime*, double*) { XFRAMEPORT_PENDING(); }
int32_t XFrameport::TimeFromDoublet(double, JSApiCefTime*) { XFRAMEPORT_PENDING(); }
int32_t XFrameport::TimeNow(JSApiCefTime*) { XFRAMEPORT_PENDING(); }
int32_t XFrameport::TimeDelta(const JSApiCefTime*, const JSApiCefTime*, int64_t*) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateStreamWriterForFile(const QString&, IJSApiCefStreamWriter**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateStreamReaderForFile(const QString&, IJSApiCefStreamReader**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateStreamReaderForData(void*, size_t, IJSApiCefStreamReader**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateStreamWriterForHandler(IJSApiCefWriteHandler*, IJSApiCefStreamWriter**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateStreamReaderForHandler(IJSApiCefReadHandler*, IJSApiCefStreamReader**) {
  XFRAMEPORT_PENDING();
}
QString XFrameport::GetMimeType(const QString&) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::AddJsInjectInfo(const QString&, const QString&, const QString&, const QString&, const QString&) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::RemoveJsInjectInfo(const QString&) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::SyncJsInjectInfo() { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::ClearAllJsInjectInfo() { XFRAMEPORT_PENDING(); }
QString XFrameport::GetUserAgent() { XFRAMEPORT_PENDING(); }
