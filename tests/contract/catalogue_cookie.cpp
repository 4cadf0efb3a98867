// Catalogue of bridge/cookie_api.h.
#include "interface_catalogue.h"

#include "bridge/cookie_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefCookieManager, "F2FEF602-DCB7-44B6-8CB1-A3D8384F1DDB",
    SLOT(IJSApiCefCookieManager, VisitAllCookies),
    SLOT(IJSApiCefCookieManager, VisitUrlCookies),
    SLOT(IJSApiCefCookieManager, SetCookie),
    SLOT(IJSApiCefCookieManager, DeleteCookies),
    SLOT(IJSApiCefCookieManager, FlushStore),
    SLOT(IJSApiCefCookieManager, CookieManagerExtension1)),

  INTERNAL_INTERFACE(IXJSCefCookieManager, CefCookieManager, "9B92CF8C-52F9-4C63-960E-6963A3D94852"),

  INTERFACE_WITHOUT_IID(IJSApiCefCookieVisitor,
    SLOT(IJSApiCefCookieVisitor, Visit)),

  INTERFACE_WITHOUT_IID(IJSApiCefCookieAccessFilter,
    SLOT(IJSApiCefCookieAccessFilter, CanSendCookie),
    SLOT(IJSApiCefCookieAccessFilter, CanSaveCookie)));

