// Every adapter of the family, stated once. A row names the stem X (the CEF interface is CefX, the
// host interface IJSApiCefX and the factory wrapHostX) and the adapter class.
//
//   XJS_ADAPTER_TABLE(X) calls X(Stem, Class) for every row.
// XJSCefBase (CefBaseRefCounted around an IUnknown, factory wrapHostBase) has the same shape but
// names of its own; it is declared in bridge/v8.h.
#pragma once

#define XJS_ADAPTER_TABLE(X)                                             \
  X(V8Handler, XJSCefV8Handler)                                          \
  X(V8InterceptorEx, XJSCefV8InterceptorEx)                              \
  X(CompletionCallback, XJSCefCompletionCallback)                        \
  X(DeleteCookiesCallback, XJSCefDeleteCookiesCallback)                  \
  X(SetCookieCallback, XJSCefSetCookieCallback)                          \
  X(DownloadImageCallback, XJSCefDownloadImageCallback)                  \
  X(PdfPrintCallback, XJSCefPdfPrintCallback)                            \
  X(ResolveCallback, XJSCefResolveCallback)                              \
  X(RunFileDialogCallback, XJSCefRunFileDialogCallback)                  \
  X(V8ArrayBufferReleaseCallback, XJSCefV8ArrayBufferReleaseCallback)    \
  X(ResourceReadCallback, XJSCefResourceReadCallback)                    \
  X(ResourceSkipCallback, XJSCefResourceSkipCallback)                    \
  X(ResourceRequestHandler, XJSCefResourceRequestHandler)                \
  X(ResourceHandler, XJSCefResourceHandler)                              \
  X(ReadHandler, XJSCefReadHandler)                                      \
  X(WriteHandler, XJSCefWriteHandler)                                    \
  X(RequestContextHandler, XJSCefRequestContextHandler)                  \
  X(SchemeHandlerFactory, XJSSchemeHandlerFactory)                       \
  X(ResponseFilter, XJSCefResponseFilter)                                \
  X(CookieVisitor, XJSCefCookieVisitor)                                  \
  X(CookieAccessFilter, XJSCefCookieAccessFilter)                        \
  X(StringVisitor, XJSCefStringVisitor)                                  \
  X(NavigationEntryVisitor, XJSCefNavigationEntryVisitor)                \
  X(Task, XJSCefTask)
