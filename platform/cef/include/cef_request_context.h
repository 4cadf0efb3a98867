// Request contexts: the global one and independent ones with their own settings.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_extension.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_scheme.h"

class CefResolveCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnResolveCompleted(cef_errorcode_t result, const std::vector<CefString>& resolved_ips) = 0;
};

class CefRequestContext : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefRequestContext> GetGlobalContext();
  static CefRefPtr<CefRequestContext> CreateContext(const CefRequestContextSettings& settings,
                                                    CefRefPtr<CefRequestContextHandler> handler);
  // A context that shares storage with other.
  static CefRefPtr<CefRequestContext> CreateContext(CefRefPtr<CefRequestContext> other,
                                                    CefRefPtr<CefRequestContextHandler> handler);

  virtual bool IsSame(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsSharingWith(CefRefPtr<CefRequestContext> other) = 0;
  virtual bool IsGlobal() = 0;
  virtual CefRefPtr<CefRequestContextHandler> GetHandler() = 0;
  virtual CefString GetCachePath() = 0;
  virtual CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual bool RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name,
                                            CefRefPtr<CefSchemeHandlerFactory> factory) = 0;
  virtual bool ClearSchemeHandlerFactories() = 0;
  // Preferences by dotted name. Setting one needs TID_UI; a null value restores its default.
  virtual bool HasPreference(const CefString& name) = 0;
  virtual CefRefPtr<CefValue> GetPreference(const CefString& name) = 0;
  virtual CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) = 0;
  virtual bool CanSetPreference(const CefString& name) = 0;
  virtual bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) = 0;
  virtual void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual void ClearHttpAuthCredentials(CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) = 0;
  virtual void ResolveHost(const CefString& origin, CefRefPtr<CefResolveCallback> callback) = 0;
  virtual void LoadExtension(const CefString& root_directory, CefRefPtr<CefDictionaryValue> manifest,
                             CefRefPtr<CefExtensionHandler> handler) = 0;
  virtual bool DidLoadExtension(const CefString& extension_id) = 0;
  virtual bool HasExtension(const CefString& extension_id) = 0;
  virtual bool GetExtensions(std::vector<CefString>& extension_ids) = 0;
  virtual CefRefPtr<CefExtension> GetExtension(const CefString& extension_id) = 0;
};
