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
  // options: a combination of cef_scheme_options_t.
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name, CefRefPtr<CefRequest> request) = 0;
};

bool CefRegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                     CefRefPtr<CefSchemeHandlerFactory> factory);
bool CefClearSchemeHandlerFactories();
