// Catalogue of bridge/resource_api.h.
#include "interface_catalogue.h"

#include "bridge/resource_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefResourceHandler, "AD1037F7-2CEC-47D0-B158-B96B7A500367",
    SLOT(IJSApiCefResourceHandler, ProcessRequest, bool(IJSApiCefRequest*, IJSApiCefCallback*)),
    SLOT(IJSApiCefResourceHandler, GetResponseHeaders, HRESULT(IJSApiCefResponse*, int64_t*, QString*)),
    SLOT(IJSApiCefResourceHandler, ReadResponse, bool(void*, int32_t, int32_t*, IJSApiCefCallback*)),
    SLOT(IJSApiCefResourceHandler, CanGetCookie, bool(const void*)),
    SLOT(IJSApiCefResourceHandler, CanSetCookie, bool(const void*)),
    SLOT(IJSApiCefResourceHandler, Cancel, HRESULT()),
    SLOT(IJSApiCefResourceHandler, Open, bool(IJSApiCefRequest*, bool*, IJSApiCefCallback*)),
    SLOT(IJSApiCefResourceHandler, Skip, bool(int64_t, int64_t*, IJSApiCefResourceSkipCallback*)),
    SLOT(IJSApiCefResourceHandler, Read, bool(void*, int32_t, int32_t*, IJSApiCefResourceReadCallback*))),

  INTERNAL_INTERFACE(IXJSCefResourceHandler, CefResourceHandler, "F5EEF079-D6C9-4074-8752-D296307B245F"),

  INTERFACE_WITHOUT_IID(IJSApiCefResourceRequestHandler,
    SLOT(IJSApiCefResourceRequestHandler, GetCookieAccessFilter, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefCookieAccessFilter**)),
    SLOT(IJSApiCefResourceRequestHandler, OnBeforeResourceLoad, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefRequestCallback*, int32_t*)),
    SLOT(IJSApiCefResourceRequestHandler, GetResourceHandler, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResourceHandler**)),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceRedirect, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResponse*, QString*)),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceResponse, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResponse*, bool*)),
    SLOT(IJSApiCefResourceRequestHandler, GetResourceResponseFilter, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResponse*, IJSApiCefResponseFilter**)),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceLoadComplete, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResponse*, int32_t, int64_t)),
    SLOT(IJSApiCefResourceRequestHandler, OnProtocolExecution, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, bool*))),

  INTERFACE_WITHOUT_IID(IJSApiCefSchemeHandlerFactory,
    SLOT(IJSApiCefSchemeHandlerFactory, Create, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, const QString&, IJSApiCefRequest*, IJSApiCefResourceHandler**))),

  INTERFACE_WITHOUT_IID(IJSApiCefResponseFilter,
    SLOT(IJSApiCefResponseFilter, InitFilter, bool()),
    SLOT(IJSApiCefResponseFilter, Filter, int32_t(void*, uint32_t, uint32_t*, void*, uint32_t, uint32_t*))),

  INTERFACE_WITH_IID(IJSApiCefStreamReader, "10B3BA7F-AC34-467F-AF01-CC9D86F70746",
    SLOT(IJSApiCefStreamReader, Read, uint32_t(void*, uint32_t, uint32_t)),
    SLOT(IJSApiCefStreamReader, Seek, int32_t(int64_t, int32_t)),
    SLOT(IJSApiCefStreamReader, Tell, int64_t()),
    SLOT(IJSApiCefStreamReader, Eof, int32_t()),
    SLOT(IJSApiCefStreamReader, MayBlock, bool())),

  INTERNAL_INTERFACE(IXJSCefStreamReader, CefStreamReader, "9EFC0A4F-584C-4020-8686-A8D28555DFD6"),

  INTERFACE_WITH_IID(IJSApiCefStreamWriter, "7131083E-B513-4DA2-B2DC-C8C8EF6127A3",
    SLOT(IJSApiCefStreamWriter, Write, uint32_t(const void*, uint32_t, uint32_t)),
    SLOT(IJSApiCefStreamWriter, Seek, int32_t(int64_t, int32_t)),
    SLOT(IJSApiCefStreamWriter, Tell, int64_t()),
    SLOT(IJSApiCefStreamWriter, Flush, int32_t()),
    SLOT(IJSApiCefStreamWriter, MayBlock, bool())),

  INTERNAL_INTERFACE(IXJSCefStreamWriter, CefStreamWriter, "A3C4DF90-3DFB-4D13-887A-BA83DF1462F8"),

  INTERFACE_WITHOUT_IID(IJSApiCefReadHandler,
    SLOT(IJSApiCefReadHandler, Read, uint32_t(void*, uint32_t, uint32_t)),
    SLOT(IJSApiCefReadHandler, Seek, int32_t(int64_t, int32_t)),
    SLOT(IJSApiCefReadHandler, Tell, int64_t()),
    SLOT(IJSApiCefReadHandler, Eof, int32_t()),
    SLOT(IJSApiCefReadHandler, MayBlock, bool())),

  INTERFACE_WITHOUT_IID(IJSApiCefWriteHandler,
    SLOT(IJSApiCefWriteHandler, Write, uint32_t(const void*, uint32_t, uint32_t)),
    SLOT(IJSApiCefWriteHandler, Seek, int32_t(int64_t, int32_t)),
    SLOT(IJSApiCefWriteHandler, Tell, int64_t()),
    SLOT(IJSApiCefWriteHandler, Flush, int32_t()),
    SLOT(IJSApiCefWriteHandler, MayBlock, bool())));

