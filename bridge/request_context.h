// The request context wrapper and the adapter of the host's request-context handler.
#pragma once

#include "bridge/adapter_family.h"
#include "bridge/request_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"

// A request context in CEF's order, without ClearHttpAuthCredentials and GetMediaRouter, with two slots
// of fixed answers (PurgePluginListCache, ResolveHostCached). Extensions are opaque to the host: no
// extension handler reaches CEF and no extension reaches the host.
class XJSRequestContext : public XJSCefWrapper<CefRequestContext, IJSApiCefRequestContext> {
 public:
  bool IsSame(IJSApiCefRequestContext* other) override;
  bool IsSharingWith(IJSApiCefRequestContext* other) override;
  bool IsGlobal() override;
  // Only a handler that came from the host is handed out, with a reference for the caller.
  HRESULT GetHandler(IJSApiCefRequestContextHandler** out) override;
  QString GetCachePath() override;
  HRESULT GetCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) override;
  bool RegisterSchemeHandlerFactory(const QString& schemeName, const QString& domainName,
                                    IJSApiCefSchemeHandlerFactory* factory) override;
  bool ClearSchemeHandlerFactories() override;
  HRESULT PurgePluginListCache(bool reloadPages) override;
  bool HasPreference(const QString& name) override;
  HRESULT GetPreference(const QString& name, IJSApiCefValue** out) override;
  HRESULT GetAllPreferences(bool includeDefaults, IJSApiCefDictionaryValue** out) override;
  bool CanSetPreference(const QString& name) override;
  // No value (null or not a value wrapper) resets the preference to its default; error always takes
  // CEF's text, so success leaves it empty.
  bool SetPreference(const QString& name, IJSApiCefValue* value, QString& error) override;
  HRESULT ClearCertificateExceptions(IJSApiCefCompletionCallback* callback) override;
  HRESULT CloseAllConnections(IJSApiCefCompletionCallback* callback) override;
  HRESULT ResolveHost(const QString& origin, IJSApiCefResolveCallback* callback) override;
  int32_t ResolveHostCached(const QString& origin, std::vector<QString>& resolvedIps) override;
  HRESULT LoadExtension(const QString& rootDirectory, IJSApiCefDictionaryValue* manifest, IUnknown* handler) override;
  bool DidLoadExtension(const QString& extensionId) override;
  bool HasExtension(const QString& extensionId) override;
  bool GetExtensions(std::vector<QString>& extensionIds) override;
  HRESULT GetExtension(const QString& extensionId, IUnknown** out) override;
};

// CEF calls OnRequestContextInitialized on its UI thread and GetResourceRequestHandler on its IO
// thread; the host is called there.
class XJSCefRequestContextHandler : public XJSCefAdapter<CefRequestContextHandler, IJSApiCefRequestContextHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnRequestContextInitialized(CefRefPtr<CefRequestContext> request_context) override;
  // The host writes CEF's own disable-default-handling flag; its handler gets an adapter.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 CefRefPtr<CefRequest> request, bool is_navigation,
                                                                 bool is_download, const CefString& request_initiator,
                                                                 bool& disable_default_handling) override;

  // The host's handler, borrowed: what a context's GetHandler hands back.
  IJSApiCefRequestContextHandler* hostHandler() const { return host(); }
};
