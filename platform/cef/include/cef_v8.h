// V8 in the render process. The runtime's render side (render processes and their V8 object
// model) is not built yet; the classes are declared so browser-side code can name them.
#pragma once

#include "include/cef_base.h"

class CefV8Context : public virtual CefBaseRefCounted {};
class CefV8Exception : public virtual CefBaseRefCounted {};
class CefV8StackTrace : public virtual CefBaseRefCounted {};
class CefV8Value : public virtual CefBaseRefCounted {};
class CefV8StackFrame : public virtual CefBaseRefCounted {};
class CefV8Handler : public virtual CefBaseRefCounted {};
class CefV8ArrayBufferReleaseCallback : public virtual CefBaseRefCounted {};
// The suite's CEF build: the interceptor of its object-with-interceptor factory.
class CefV8InterceptorEx : public virtual CefBaseRefCounted {};
