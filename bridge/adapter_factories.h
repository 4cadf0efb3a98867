// The factories of the adapter family, one per row of the table:
//   CefRefPtr<CefX> wrapHostX(IJSApiCefX* host);
// and wrapHostBase for a host object kept as V8 user data. The rule is wrapHostWith's
// (bridge/adapter_family.h).
#pragma once

#include "bridge/adapter_table.h"
#include "bridge/wrapper_api.h"
#include "core/interfaces/jsapi_forward.h"
#include "include/internal/cef_ptr.h"

class CefV8Handler;
class CefV8InterceptorEx;
class CefV8ArrayBufferReleaseCallback;
class CefCompletionCallback;
class CefDeleteCookiesCallback;
class CefSetCookieCallback;
class CefDownloadImageCallback;
class CefPdfPrintCallback;
class CefResolveCallback;
class CefRunFileDialogCallback;
class CefResourceRequestHandler;
class CefReadHandler;
class CefWriteHandler;
class CefRequestContextHandler;
class CefSchemeHandlerFactory;
class CefResponseFilter;
class CefCookieVisitor;
class CefCookieAccessFilter;
class CefStringVisitor;
class CefNavigationEntryVisitor;
class CefTask;
struct IUnknown;

#define XJS_DECLARE_ADAPTER_FACTORY(Stem, Class) \
  class Class;                                   \
  CefRefPtr<Cef##Stem> wrapHost##Stem(IJSApiCef##Stem* host);

XJS_ADAPTER_TABLE(XJS_DECLARE_ADAPTER_FACTORY)

class XJSCefBase;
CefRefPtr<CefBaseRefCounted> wrapHostBase(IUnknown* host);
