// The CEF methods of adapters that are not built yet, per CEF interface: each does nothing and
// answers CEF an empty value (false, 0, null) through XJS_ADAPTER_NOT_BUILT_METHODS. A method leaves
// this list when its adapter defines it. CEF methods with a default of CEF's own are not listed:
// an adapter that does not override them keeps CEF's behaviour.
//   NONE(name, (parameter types))   VAL(result type, name, (parameter types))
#pragma once

#define XJS_ADAPTER_NOT_BUILT_CefCompletionCallback(NONE, VAL) NONE(OnComplete, ())
#define XJS_ADAPTER_NOT_BUILT_CefDeleteCookiesCallback(NONE, VAL) NONE(OnComplete, (int))
#define XJS_ADAPTER_NOT_BUILT_CefSetCookieCallback(NONE, VAL) NONE(OnComplete, (bool))
#define XJS_ADAPTER_NOT_BUILT_CefDownloadImageCallback(NONE, VAL) \
  NONE(OnDownloadImageFinished, (const CefString&, int, CefRefPtr<CefImage>))
#define XJS_ADAPTER_NOT_BUILT_CefPdfPrintCallback(NONE, VAL) NONE(OnPdfPrintFinished, (const CefString&, bool))
#define XJS_ADAPTER_NOT_BUILT_CefResolveCallback(NONE, VAL) \
  NONE(OnResolveCompleted, (cef_errorcode_t, const std::vector<CefString>&))
#define XJS_ADAPTER_NOT_BUILT_CefRunFileDialogCallback(NONE, VAL) \
  NONE(OnFileDialogDismissed, (const std::vector<CefString>&))
#define XJS_ADAPTER_NOT_BUILT_CefResourceReadCallback(NONE, VAL) NONE(Continue, (int))
#define XJS_ADAPTER_NOT_BUILT_CefResourceSkipCallback(NONE, VAL) NONE(Continue, (int64))
#define XJS_ADAPTER_NOT_BUILT_CefResourceHandler(NONE, VAL)               \
  NONE(GetResponseHeaders, (CefRefPtr<CefResponse>, int64&, CefString&)) \
  NONE(Cancel, ())
#define XJS_ADAPTER_NOT_BUILT_CefReadHandler(NONE, VAL) \
  VAL(size_t, Read, (void*, size_t, size_t))            \
  VAL(int, Seek, (int64, int))                          \
  VAL(int64, Tell, ())                                  \
  VAL(int, Eof, ())                                     \
  VAL(bool, MayBlock, ())
#define XJS_ADAPTER_NOT_BUILT_CefWriteHandler(NONE, VAL) \
  VAL(size_t, Write, (const void*, size_t, size_t))      \
  VAL(int, Seek, (int64, int))                           \
  VAL(int64, Tell, ())                                   \
  VAL(int, Flush, ())                                    \
  VAL(bool, MayBlock, ())
#define XJS_ADAPTER_NOT_BUILT_CefSchemeHandlerFactory(NONE, VAL) \
  VAL(CefRefPtr<CefResourceHandler>, Create,                     \
      (CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, CefRefPtr<CefRequest>))
#define XJS_ADAPTER_NOT_BUILT_CefResponseFilter(NONE, VAL) \
  VAL(bool, InitFilter, ())                                \
  VAL(FilterStatus, Filter, (void*, size_t, size_t&, void*, size_t, size_t&))
#define XJS_ADAPTER_NOT_BUILT_CefCookieVisitor(NONE, VAL) VAL(bool, Visit, (const CefCookie&, int, int, bool&))
#define XJS_ADAPTER_NOT_BUILT_CefV8ArrayBufferReleaseCallback(NONE, VAL) NONE(ReleaseBuffer, (void*))
// No pure methods in CEF's declarations as the library sees them today.
#define XJS_ADAPTER_NOT_BUILT_CefResourceRequestHandler(NONE, VAL)
#define XJS_ADAPTER_NOT_BUILT_CefRequestContextHandler(NONE, VAL)
#define XJS_ADAPTER_NOT_BUILT_CefCookieAccessFilter(NONE, VAL)

#define XJS_ADAPTER_NOT_BUILT_NONE(Name, Params) \
  void Name Params override {}
#define XJS_ADAPTER_NOT_BUILT_VALUE(Result, Name, Params) \
  Result Name Params override { return Result(); }
#define XJS_ADAPTER_NOT_BUILT_METHODS(CefInterface) \
  XJS_ADAPTER_NOT_BUILT_##CefInterface(XJS_ADAPTER_NOT_BUILT_NONE, XJS_ADAPTER_NOT_BUILT_VALUE)
