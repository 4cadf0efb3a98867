// The process message wrapper's methods.
#include "bridge/message_router.h"

#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"

bool XJSProcessMessage::IsValid() { return cef()->IsValid(); }

bool XJSProcessMessage::IsReadOnly() { return cef()->IsReadOnly(); }

HRESULT XJSProcessMessage::Copy(IJSApiCefProcessMessage** out) { return wrapCefProcessMessage(cef()->Copy(), out); }

QString XJSProcessMessage::GetName() { return fromCefString(cef()->GetName()); }

HRESULT XJSProcessMessage::GetArgumentList(IJSApiCefListValue** out) {
  return wrapCefListValue(cef()->GetArgumentList(), out);
}
