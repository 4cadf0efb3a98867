// Every wrapper class of the family, stated once. A row names the stem X (the CEF type is CefX, the
// host-facing interface IJSApiCefX, the internal one IXJSCefX, each tied to its identifier where the
// interface is declared), the wrapper class, and which factories exist: wrap (wrapCefX), list wrap
// (wrapCefXList) and unwrap (unwrapCefX). A class without wrap is built in place by the method that
// hands it out, through makeCefWrapper.
//
//   XJS_WRAPPER_TABLE(X) calls X(Stem, Class, wrap, listWrap, unwrap) for every row.
#pragma once

#define XJS_WRAPPER_TABLE(X)                                          \
  X(BinaryValue, XJSBinaryValue, 1, 1, 1)                             \
  X(DictionaryValue, XJSDictionary, 1, 0, 1)                          \
  X(ListValue, XJSListValue, 1, 0, 1)                                 \
  X(Value, XJSValue, 1, 0, 1)                                         \
  X(V8Value, XJSApiCefV8Value, 1, 1, 1)                               \
  X(V8Context, XJSApiCefV8Context, 1, 0, 1)                           \
  X(V8Exception, XJSApiCefV8Exception, 1, 0, 0)                       \
  X(V8StackTrace, XJSApiV8StackTrace, 1, 0, 0)                        \
  X(V8StackFrame, XJSApiV8StackFrame, 0, 0, 0)                        \
  X(DownloadItem, XJSCefDownloadItem, 1, 0, 0)                        \
  X(Browser, XJSCefBrowser, 1, 0, 1)                                  \
  X(BrowserHost, XJSCefBrowserHost, 0, 0, 0)                          \
  X(Frame, XJSCefFrame, 1, 0, 1)                                      \
  X(NavigationEntry, XJSNavigationEntry, 1, 0, 0)                     \
  X(DOMNode, XJSCefDOMNode, 1, 0, 0)                                  \
  X(MenuModel, XJSApiMenuModel, 1, 0, 0)                              \
  X(CommandLine, XJSCefCommandLine, 1, 0, 0)                          \
  X(TaskRunner, XJSTaskRunner, 1, 0, 1)                               \
  X(Request, XJSCefRequest, 1, 0, 1)                                  \
  X(PostData, XJSPostData, 1, 0, 1)                                   \
  X(PostDataElement, XJSPostDataElement, 1, 0, 1)                     \
  X(Response, XJSResponse, 1, 0, 1)                                   \
  X(SSLInfo, XJSSSLInfo, 1, 0, 0)                                     \
  X(SSLStatus, XJSCefSSLStatus, 1, 0, 0)                              \
  X(X509Certificate, XJSX509Certificate, 1, 0, 0)                     \
  X(X509CertPrincipal, XJSX509CertPrincipal, 1, 0, 0)                 \
  X(RequestContext, XJSRequestContext, 1, 0, 1)                       \
  X(CookieManager, XJSCefCookieManager, 1, 0, 0)                      \
  X(AuthCallback, XJSAuthCallback, 1, 0, 0)                           \
  X(BeforeDownloadCallback, XJSBeforeDownloadCallback, 1, 0, 0)       \
  X(Callback, XJSCallback, 1, 0, 1)                                   \
  X(DownloadItemCallback, XJSDownloadItemCallback, 1, 0, 0)           \
  X(FileDialogCallback, XJSFileDialogCallback, 1, 0, 0)               \
  X(JSDialogCallback, XJSJSDialogCallback, 1, 0, 0)                   \
  X(MediaAccessCallback, XJSMediaAccessCallback, 1, 0, 0)             \
  X(RequestCallback, XJSRequestCallback, 1, 0, 0)                     \
  X(ResourceReadCallback, XJSResourceReadCallback, 1, 0, 0)           \
  X(ResourceSkipCallback, XJSResourceSkipCallback, 1, 0, 0)           \
  X(RunContextMenuCallback, XJSRunContextMenuCallback, 1, 0, 0)       \
  X(ResourceHandler, XJSResourceHandler, 1, 0, 1)                     \
  X(StreamReader, XJSStreamReader, 1, 0, 1)                           \
  X(StreamWriter, XJSStreamWriter, 1, 0, 1)                           \
  X(ContextMenuParams, XJSContextMenuParams, 1, 0, 0)                 \
  X(DragData, XJSDragData, 1, 0, 1)                                   \
  X(Image, XJSImage, 1, 0, 1)                                         \
  X(MessageRouterBrowserSide, XJSMessageRouterBrowserSide, 1, 0, 0)   \
  X(MessageRouterBrowserSideCallback, XJSMessageRouterBrowserSideCallback, 0, 0, 0) \
  X(MessageRouterRendererSide, XJSMessageRouterRendererSide, 1, 0, 0) \
  X(ProcessMessage, XJSProcessMessage, 1, 0, 1)

// Expands its arguments when the flag of a row is 1.
#define XJS_IF(flag, ...) XJS_IF_##flag(__VA_ARGS__)
#define XJS_IF_1(...) __VA_ARGS__
#define XJS_IF_0(...)
