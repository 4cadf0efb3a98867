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
  XJS_NOT_BUILT_METHODS(IJSApiCefRequest)
};

class XJSPostData : public XJSCefWrapper<CefPostData, IJSApiCefPostData> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefPostData)
};

class XJSPostDataElement : public XJSCefWrapper<CefPostDataElement, IJSApiCefPostDataElement> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefPostDataElement)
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
