// V8 in the render process. The runtime's render side (render processes and their V8 object
// model) is not built yet: what the browser process can ask is here, and it answers as CEF does
// outside a V8 context (no context, no value).
#pragma once

#include "include/cef_base.h"

class CefV8Context : public virtual CefBaseRefCounted {
 public:
  // The context on top of the context stack, and the one most recently entered; null outside one.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  static CefRefPtr<CefV8Context> GetEnteredContext();
  // True while V8 runs inside a context.
  static bool InContext();
};

class CefV8Value : public virtual CefBaseRefCounted {
 public:
  // A new promise of the current context; null outside a context.
  static CefRefPtr<CefV8Value> CreatePromise();
};

class CefV8Exception : public virtual CefBaseRefCounted {};
class CefV8StackTrace : public virtual CefBaseRefCounted {};
class CefV8StackFrame : public virtual CefBaseRefCounted {};
class CefV8Handler : public virtual CefBaseRefCounted {};
class CefV8ArrayBufferReleaseCallback : public virtual CefBaseRefCounted {};
// The suite's CEF build: the interceptor of its object-with-interceptor factory.
class CefV8InterceptorEx : public virtual CefBaseRefCounted {};
