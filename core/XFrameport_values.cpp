// The service's factories of CEF's generic values and drag data, and its JSON writer.
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/service_gate.h"
#include "include/cef_drag_data.h"
#include "include/cef_parser.h"
#include "include/cef_values.h"

HRESULT XFrameport::CreateBinaryValue(const void* data, size_t size, IJSApiCefBinaryValue** out) {
  XFRAMEPORT_REQUIRE_READY();
  // CEF copies the bytes; it makes no value of no data or none of it.
  return wrapCefBinaryValue(CefBinaryValue::Create(data, size), out);
}

HRESULT XFrameport::CreateListValue(IJSApiCefListValue** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefListValue(CefListValue::Create(), out);
}

HRESULT XFrameport::CreateDictionaryValue(IJSApiCefDictionaryValue** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefDictionaryValue(CefDictionaryValue::Create(), out);
}

HRESULT XFrameport::CreateValue(IJSApiCefValue** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefValue(CefValue::Create(), out);
}

QString XFrameport::WriteJSON(IJSApiCefValue* value, int32_t options) {
  XFRAMEPORT_REQUIRE_READY();
  return fromCefString(CefWriteJSON(unwrapCefValue(value), static_cast<cef_json_writer_options_t>(options)));
}

HRESULT XFrameport::CreateDragData(IJSApiCefDragData** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefDragData(CefDragData::Create(), out);
}
