// The wrappers and adapters of resource handlers and streams.
#pragma once

#include "bridge/resource_api.h"
#include "bridge/adapter_family.h"
#include "bridge/adapter_not_built.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_resource_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_response_filter.h"
#include "include/cef_scheme.h"
#include "include/cef_stream.h"

class XJSResourceHandler : public XJSCefWrapper<CefResourceHandler, IJSApiCefResourceHandler> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefResourceHandler)
};

class XJSStreamReader : public XJSCefWrapper<CefStreamReader, IJSApiCefStreamReader> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefStreamReader)
};

class XJSStreamWriter : public XJSCefWrapper<CefStreamWriter, IJSApiCefStreamWriter> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefStreamWriter)
};

class XJSCefResourceReadCallback : public XJSCefAdapter<CefResourceReadCallback, IJSApiCefResourceReadCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResourceReadCallback)
};

class XJSCefResourceSkipCallback : public XJSCefAdapter<CefResourceSkipCallback, IJSApiCefResourceSkipCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResourceSkipCallback)
};

class XJSCefResourceRequestHandler : public XJSCefAdapter<CefResourceRequestHandler, IJSApiCefResourceRequestHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResourceRequestHandler)
};

class XJSCefResourceHandler : public XJSCefAdapter<CefResourceHandler, IJSApiCefResourceHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResourceHandler)
};

class XJSCefReadHandler : public XJSCefAdapter<CefReadHandler, IJSApiCefReadHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefReadHandler)
};

class XJSCefWriteHandler : public XJSCefAdapter<CefWriteHandler, IJSApiCefWriteHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefWriteHandler)
};

class XJSSchemeHandlerFactory : public XJSCefAdapter<CefSchemeHandlerFactory, IJSApiCefSchemeHandlerFactory> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefSchemeHandlerFactory)
};

class XJSCefResponseFilter : public XJSCefAdapter<CefResponseFilter, IJSApiCefResponseFilter> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefResponseFilter)
};
