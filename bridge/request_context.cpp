// The request context wrapper's methods and the request-context handler adapter.
#include "bridge/request_context.h"

#include <vector>

#include "bridge/adapter_factories.h"
#include "bridge/browser_api.h"
#include "bridge/cookie_api.h"
#include "bridge/host_call.h"
#include "bridge/resource_api.h"
#include "bridge/values_api.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

// A null or foreign context gives CEF nothing to compare.
bool XJSRequestContext::IsSame(IJSApiCefRequestContext* other) {
  CefRefPtr<CefRequestContext> that = unwrapCefRequestContext(other);
  return that && cef()->IsSame(that);
}

bool XJSRequestContext::IsSharingWith(IJSApiCefRequestContext* other) {
  CefRefPtr<CefRequestContext> that = unwrapCefRequestContext(other);
  return that && cef()->IsSharingWith(that);
}

bool XJSRequestContext::IsGlobal() { return cef()->IsGlobal(); }

HRESULT XJSRequestContext::GetHandler(IJSApiCefRequestContextHandler** out) {
  if (!out) return E_POINTER;
  CefRefPtr<CefRequestContextHandler> handler = cef()->GetHandler();
  // A handler CEF has of its own, or of another library, has no host object behind it.
  if (auto* adapter = dynamic_cast<XJSCefRequestContextHandler*>(handler.get())) {
    *out = adapter->hostHandler();
    (*out)->AddRef();
  }
  return S_OK;
}

QString XJSRequestContext::GetCachePath() { return fromCefString(cef()->GetCachePath()); }

HRESULT XJSRequestContext::GetCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) {
  return wrapCefCookieManager(cef()->GetCookieManager(wrapHostCompletionCallback(callback)), out);
}

bool XJSRequestContext::RegisterSchemeHandlerFactory(const QString& schemeName, const QString& domainName,
                                                     IJSApiCefSchemeHandlerFactory* factory) {
  // No factory removes the registration of the scheme and domain.
  return cef()->RegisterSchemeHandlerFactory(toCefString(schemeName), toCefString(domainName),
                                             wrapHostSchemeHandlerFactory(factory));
}

bool XJSRequestContext::ClearSchemeHandlerFactories() { return cef()->ClearSchemeHandlerFactories(); }

HRESULT XJSRequestContext::PurgePluginListCache(bool /*reloadPages*/) {
  // CEF has no plug-in list any more.
  return S_OK;
}

bool XJSRequestContext::HasPreference(const QString& name) { return cef()->HasPreference(toCefString(name)); }

HRESULT XJSRequestContext::GetPreference(const QString& name, IJSApiCefValue** out) {
  return wrapCefValue(cef()->GetPreference(toCefString(name)), out);
}

HRESULT XJSRequestContext::GetAllPreferences(bool includeDefaults, IJSApiCefDictionaryValue** out) {
  return wrapCefDictionaryValue(cef()->GetAllPreferences(includeDefaults), out);
}

bool XJSRequestContext::CanSetPreference(const QString& name) { return cef()->CanSetPreference(toCefString(name)); }

bool XJSRequestContext::SetPreference(const QString& name, IJSApiCefValue* value, QString& error) {
  CefString cefError;
  const bool set = cef()->SetPreference(toCefString(name), unwrapCefValue(value), cefError);
  error = fromCefString(cefError);
  return set;
}

HRESULT XJSRequestContext::ClearCertificateExceptions(IJSApiCefCompletionCallback* callback) {
  cef()->ClearCertificateExceptions(wrapHostCompletionCallback(callback));
  return S_OK;
}

HRESULT XJSRequestContext::CloseAllConnections(IJSApiCefCompletionCallback* callback) {
  cef()->CloseAllConnections(wrapHostCompletionCallback(callback));
  return S_OK;
}

HRESULT XJSRequestContext::ResolveHost(const QString& origin, IJSApiCefResolveCallback* callback) {
  cef()->ResolveHost(toCefString(origin), wrapHostResolveCallback(callback));
  return S_OK;
}

int32_t XJSRequestContext::ResolveHostCached(const QString& /*origin*/, std::vector<QString>& /*resolvedIps*/) {
  // CEF has no cached resolution any more: its generic failure.
  return ERR_FAILED;
}

HRESULT XJSRequestContext::LoadExtension(const QString& rootDirectory, IJSApiCefDictionaryValue* manifest,
                                         IUnknown* /*handler*/) {
  cef()->LoadExtension(toCefString(rootDirectory), unwrapCefDictionaryValue(manifest), nullptr);
  return S_OK;
}

bool XJSRequestContext::DidLoadExtension(const QString& extensionId) {
  return cef()->DidLoadExtension(toCefString(extensionId));
}

bool XJSRequestContext::HasExtension(const QString& extensionId) { return cef()->HasExtension(toCefString(extensionId)); }

bool XJSRequestContext::GetExtensions(std::vector<QString>& extensionIds) {
  std::vector<CefString> ids;
  const bool got = cef()->GetExtensions(ids);
  fromCefStringList(ids, &extensionIds);
  return got;
}

HRESULT XJSRequestContext::GetExtension(const QString& extensionId, IUnknown** /*out*/) {
  // Extensions have no host form: CEF's answer is dropped.
  cef()->GetExtension(toCefString(extensionId));
  return S_OK;
}

void XJSCefRequestContextHandler::OnRequestContextInitialized(CefRefPtr<CefRequestContext> request_context) {
  forwardToHost(host(), &IJSApiCefRequestContextHandler::OnRequestContextInitialized, request_context);
}

CefRefPtr<CefResourceRequestHandler> XJSCefRequestContextHandler::GetResourceRequestHandler(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool is_navigation,
    bool is_download, const CefString& request_initiator, bool& disable_default_handling) {
  CefRefPtr<CefResourceRequestHandler> handler;
  forwardToHost(host(), &IJSApiCefRequestContextHandler::GetResourceRequestHandler, browser, frame, request,
                is_navigation, is_download, request_initiator, returned(disable_default_handling), returned(handler));
  return handler;
}
