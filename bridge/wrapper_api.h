// The internal interface that every wrapper of a CEF object answers besides its host-facing one:
// the library takes the CEF object back out through it when the host passes the wrapper in again.
#pragma once

#include <windows.h>

#include "core/interfaces/jsapi_forward.h"
#include "core/interfaces/jsapi_iid.h"
#include "include/internal/cef_ptr.h"

// CEF classes, as CEF names them.
class CefBaseRefCounted;
class CefBinaryValue;
class CefDictionaryValue;
class CefListValue;
class CefValue;
class CefV8Value;
class CefV8Context;
class CefV8Exception;
class CefV8StackTrace;
class CefV8StackFrame;
class CefDownloadItem;
class CefBrowser;
class CefBrowserHost;
class CefFrame;
class CefNavigationEntry;
class CefDOMNode;
class CefMenuModel;
class CefCommandLine;
class CefTaskRunner;
class CefRequest;
class CefPostData;
class CefPostDataElement;
class CefResponse;
class CefSSLInfo;
class CefSSLStatus;
class CefX509Certificate;
class CefX509CertPrincipal;
class CefRequestContext;
class CefCookieManager;
class CefAuthCallback;
class CefBeforeDownloadCallback;
class CefCallback;
class CefDownloadItemCallback;
class CefFileDialogCallback;
class CefJSDialogCallback;
class CefMediaAccessCallback;
class CefRequestCallback;
class CefResourceReadCallback;
class CefResourceSkipCallback;
class CefRunContextMenuCallback;
class CefResourceHandler;
class CefStreamReader;
class CefStreamWriter;
class CefContextMenuParams;
class CefDragData;
class CefImage;
class CefMessageRouterBrowserSide;
class CefMessageRouterRendererSide;
class CefProcessMessage;

// One shape for every wrapped CEF type; each instance has an identifier of its own, so an unwrap
// accepts only wrappers of its own class.
template <class CefType>
struct IXJSCef : public IUnknown {
  // Takes a reference to the new object, then releases the one held before.
  virtual HRESULT SetCefObject(CefRefPtr<CefType> object) = 0;
  // The held object, with one more reference.
  virtual CefRefPtr<CefType> GetCefObject() = 0;
  // Deleting destructor: releases the held CEF reference.
  virtual ~IXJSCef() {}
};

// Names the internal interface of one CEF type and ties it to its identifier:
//   JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefFrame, CefFrame, "95E6E3A7-B5B5-42FD-9525-70AAB54FDE0E");
#define JSAPI_DECLARE_INTERNAL_INTERFACE(Interface, CefType, text) \
  using Interface = IXJSCef<CefType>;                              \
  JSAPI_DECLARE_IID(Interface, text)
