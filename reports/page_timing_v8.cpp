#include "reports/page_timing_v8.h"

#include "include/cef_process_message.h"

bool PerfCefV8Handle::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                              const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& /*retval*/,
                              CefString& exception) {
  if (name != kCefPagePerfFunction) return false;
  if (arguments.empty() || !arguments[0] || !arguments[0]->IsString()) {
    exception = "cefPagePerf expects a string argument";
    return true;
  }
  const CefString text = arguments[0]->GetStringValue();
  CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
  if (!context || !context->IsValid()) {
    exception = "Invalid V8 context";
    return true;
  }
  CefRefPtr<CefFrame> frame = context->GetFrame();
  if (!frame || !frame->IsValid()) {
    exception = "Invalid frame";
    return true;
  }
  sendPagePerf(frame, text);
  return true;
}

void installPerfV8Function(CefRefPtr<CefV8Context> context) {
  // The function belongs to the realm of the context it is installed in, whichever context is current.
  // A context that is no longer valid takes no other call, Enter included.
  if (!context || !context->IsValid() || !context->Enter()) return;
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction(kCefPagePerfFunction, new PerfCefV8Handle);
  if (global && function) {
    global->SetValue(kCefPagePerfFunction, function,
                     static_cast<CefV8Value::PropertyAttribute>(V8_PROPERTY_ATTRIBUTE_READONLY |
                                                                V8_PROPERTY_ATTRIBUTE_DONTENUM |
                                                                V8_PROPERTY_ATTRIBUTE_DONTDELETE));
  }
  context->Exit();
}

void sendPagePerf(CefRefPtr<CefFrame> frame, const CefString& text) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(kCefPagePerfMessage);
  if (!message) return;
  message->GetArgumentList()->SetString(0, text);
  frame->SendProcessMessage(PID_BROWSER, message);
}
