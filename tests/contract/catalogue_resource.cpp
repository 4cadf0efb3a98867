// Catalogue of bridge/resource_api.h.
#include "interface_catalogue.h"

#include "bridge/resource_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefResourceHandler, "AD1037F7-2CEC-47D0-B158-B96B7A500367",
    SLOT(IJSApiCefResourceHandler, ProcessRequest),
    SLOT(IJSApiCefResourceHandler, GetResponseHeaders),
    SLOT(IJSApiCefResourceHandler, ReadResponse),
    SLOT(IJSApiCefResourceHandler, CanGetCookie),
    SLOT(IJSApiCefResourceHandler, CanSetCookie),
    SLOT(IJSApiCefResourceHandler, Cancel),
    SLOT(IJSApiCefResourceHandler, Open),
    SLOT(IJSApiCefResourceHandler, Skip),
    SLOT(IJSApiCefResourceHandler, Read)),

  INTERNAL_INTERFACE(IXJSCefResourceHandler, CefResourceHandler, "F5EEF079-D6C9-4074-8752-D296307B245F"),

  INTERFACE_WITHOUT_IID(IJSApiCefResourceRequestHandler,
    SLOT(IJSApiCefResourceRequestHandler, GetCookieAccessFilter),
    SLOT(IJSApiCefResourceRequestHandler, OnBeforeResourceLoad),
    SLOT(IJSApiCefResourceRequestHandler, GetResourceHandler),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceRedirect),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceResponse),
    SLOT(IJSApiCefResourceRequestHandler, GetResourceResponseFilter),
    SLOT(IJSApiCefResourceRequestHandler, OnResourceLoadComplete),
    SLOT(IJSApiCefResourceRequestHandler, OnProtocolExecution)),

  INTERFACE_WITHOUT_IID(IJSApiCefSchemeHandlerFactory,
    SLOT(IJSApiCefSchemeHandlerFactory, Create)),

  INTERFACE_WITHOUT_IID(IJSApiCefResponseFilter,
    SLOT(IJSApiCefResponseFilter, InitFilter),
    SLOT(IJSApiCefResponseFilter, Filter)),

  INTERFACE_WITH_IID(IJSApiCefStreamReader, "10B3BA7F-AC34-467F-AF01-CC9D86F70746",
    SLOT(IJSApiCefStreamReader, Read),
    SLOT(IJSApiCefStreamReader, Seek),
    SLOT(IJSApiCefStreamReader, Tell),
    SLOT(IJSApiCefStreamReader, Eof),
    SLOT(IJSApiCefStreamReader, MayBlock)),

  INTERNAL_INTERFACE(IXJSCefStreamReader, CefStreamReader, "9EFC0A4F-584C-4020-8686-A8D28555DFD6"),

  INTERFACE_WITH_IID(IJSApiCefStreamWriter, "7131083E-B513-4DA2-B2DC-C8C8EF6127A3",
    SLOT(IJSApiCefStreamWriter, Write),
    SLOT(IJSApiCefStreamWriter, Seek),
    SLOT(IJSApiCefStreamWriter, Tell),
    SLOT(IJSApiCefStreamWriter, Flush),
    SLOT(IJSApiCefStreamWriter, MayBlock)),

  INTERNAL_INTERFACE(IXJSCefStreamWriter, CefStreamWriter, "A3C4DF90-3DFB-4D13-887A-BA83DF1462F8"),

  INTERFACE_WITHOUT_IID(IJSApiCefReadHandler,
    SLOT(IJSApiCefReadHandler, Read),
    SLOT(IJSApiCefReadHandler, Seek),
    SLOT(IJSApiCefReadHandler, Tell),
    SLOT(IJSApiCefReadHandler, Eof),
    SLOT(IJSApiCefReadHandler, MayBlock)),

  INTERFACE_WITHOUT_IID(IJSApiCefWriteHandler,
    SLOT(IJSApiCefWriteHandler, Write),
    SLOT(IJSApiCefWriteHandler, Seek),
    SLOT(IJSApiCefWriteHandler, Tell),
    SLOT(IJSApiCefWriteHandler, Flush),
    SLOT(IJSApiCefWriteHandler, MayBlock)));

