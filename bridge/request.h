// The wrappers and adapters of requests, post data, responses, SSL information, certificates and request contexts.
#pragma once

#include "bridge/request_api.h"
#include "bridge/adapter_family.h"
#include "bridge/adapter_not_built.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_request_context_handler.h"
#include "include/cef_response.h"
#include "include/cef_ssl_info.h"
#include "include/cef_ssl_status.h"
#include "include/cef_x509_certificate.h"

class XJSCefRequest : public XJSCefWrapper<CefRequest, IJSApiCefRequest> {
 public:
  bool IsReadOnly() override;
  QString GetURL() override;
  HRESULT SetURL(const QString& url) override;
  QString GetMethod() override;
  HRESULT SetMethod(const QString& method) override;
  HRESULT SetReferrer(const QString& referrerUrl, int32_t policy) override;
  QString GetReferrerURL() override;
  int32_t GetReferrerPolicy() override;
  HRESULT GetPostData(IJSApiCefPostData** out) override;
  HRESULT SetPostData(IJSApiCefPostData* postData) override;
  HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) override;
  HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) override;
  HRESULT Set(const QString& url, const QString& method, IJSApiCefPostData* postData,
              const std::multimap<QString, QString>& headers) override;
  int32_t GetFlags() override;
  HRESULT SetFlags(int32_t flags) override;
  QString GetFirstPartyForCookies() override;
  HRESULT SetFirstPartyForCookies(const QString& url) override;
  int32_t GetResourceType() override;
  int32_t GetTransitionType() override;
  uint64_t GetIdentifier() override;
  int64_t RequestExtension1() override;
  QString RequestExtension2() override;
  int32_t RequestExtension3() override;
  HRESULT SetHeaderByName(const QString& name, const QString& value, bool overwrite) override;
};

class XJSPostData : public XJSCefWrapper<CefPostData, IJSApiCefPostData> {
 public:
  bool IsReadOnly() override;
  bool HasExcludedElements() override;
  uint32_t GetElementCount() override;
  HRESULT GetElements(std::vector<IJSApiCefPostDataElement*>& elements) override;
  bool RemoveElement(IJSApiCefPostDataElement* element) override;
  bool AddElement(IJSApiCefPostDataElement* element) override;
  HRESULT RemoveElements() override;
};

class XJSPostDataElement : public XJSCefWrapper<CefPostDataElement, IJSApiCefPostDataElement> {
 public:
  bool IsReadOnly() override;
  HRESULT SetToEmpty() override;
  HRESULT SetToFile(const QString& fileName) override;
  HRESULT SetToBytes(uint32_t size, const void* bytes) override;
  int32_t GetType() override;
  QString GetFile() override;
  uint32_t GetBytesCount() override;
  uint32_t GetBytes(uint32_t size, void* bytes) override;
};

class XJSResponse : public XJSCefWrapper<CefResponse, IJSApiCefResponse> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefResponse)
};

class XJSSSLInfo : public XJSCefWrapper<CefSSLInfo, IJSApiCefSSLInfo> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefSSLInfo)
};

class XJSCefSSLStatus : public XJSCefWrapper<CefSSLStatus, IJSApiCefSSLStatus> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefSSLStatus)
};

class XJSX509Certificate : public XJSCefWrapper<CefX509Certificate, IJSApiCefX509Certificate> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefX509Certificate)
};

class XJSX509CertPrincipal : public XJSCefWrapper<CefX509CertPrincipal, IJSApiCefX509CertPrincipal> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefX509CertPrincipal)
};

class XJSRequestContext : public XJSCefWrapper<CefRequestContext, IJSApiCefRequestContext> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefRequestContext)
};

class XJSCefResolveCallback : public XJSCefAdapter<CefResolveCallback, IJSApiCefResolveCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResolveCallback)
};

class XJSCefRequestContextHandler : public XJSCefAdapter<CefRequestContextHandler, IJSApiCefRequestContextHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefRequestContextHandler)
};
