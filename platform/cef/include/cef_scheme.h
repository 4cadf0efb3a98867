// Custom schemes: the registrar handed to CefApp::OnRegisterCustomSchemes and scheme handler factories.
#pragma once

#include "include/cef_base.h"

class CefBrowser;
class CefFrame;
class CefRequest;
class CefResourceHandler;

// A stack object valid only during OnRegisterCustomSchemes.
class CefSchemeRegistrar : public CefBaseScoped {
 public:
  // options: a combination of cef_scheme_options_t. False for a scheme registered already.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

// Asked on TID_IO for the handler of a request whose scheme (and, for a standard scheme, domain)
// it is registered for; browser and frame are null for requests that come from no browser. A
// null handler leaves a built-in scheme to its built-in handling.
class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

// With the global request context. An empty domain of a standard scheme matches every domain; the
// domain is ignored for other schemes. Registering again replaces, a null factory removes. False
// for an empty scheme or when CEF is not running. Any thread of the browser process.
bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
bool CefClearSchemeHandlerFactories();
