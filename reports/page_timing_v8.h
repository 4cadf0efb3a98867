// The render side of page timing: the JavaScript function "cefPagePerf", installed in every V8
// context, hands the text the page-timing script gives it to the browser process as the process
// message "CefProcessMessage_CefPagePerf" from the frame whose context called it.
//   installPerfV8Function(context);   // in OnContextCreated, after the host's handler
#pragma once

#include "include/cef_frame.h"
#include "include/cef_v8.h"

inline constexpr char kCefPagePerfFunction[] = "cefPagePerf";
inline constexpr char kCefPagePerfMessage[] = "CefProcessMessage_CefPagePerf";

// The function's body. Answers false for any other name; otherwise handles the call, throwing into the
// page when the argument is not a string or the calling context has no valid frame.
class PerfCefV8Handle : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  IMPLEMENT_REFCOUNTING(PerfCefV8Handle);
};

// Sets the global "cefPagePerf" of context to a new function with its own handler, read-only, not
// enumerable and not deletable. Nothing for a context that is null or no longer valid.
void installPerfV8Function(CefRefPtr<CefV8Context> context);

// The message with text as its one string argument, sent from frame to the browser process.
void sendPagePerf(CefRefPtr<CefFrame> frame, const CefString& text);
