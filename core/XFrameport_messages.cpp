// The service's process-message factory.
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/service_gate.h"
#include "include/cef_process_message.h"

HRESULT XFrameport::CreateProcessMessage(const QString& name, IJSApiCefProcessMessage** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefProcessMessage(CefProcessMessage::Create(toCefString(name)), out);
}
