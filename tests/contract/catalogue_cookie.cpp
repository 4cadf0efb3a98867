// Catalogue of bridge/cookie_api.h.
#include "interface_catalogue.h"

#include "bridge/cookie_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefCookieManager, "F2FEF602-DCB7-44B6-8CB1-A3D8384F1DDB",
    SLOT(IJSApiCefCookieManager, VisitAllCookies, bool(IJSApiCefCookieVisitor*)),
    SLOT(IJSApiCefCookieManager, VisitUrlCookies, bool(const QString&, bool, IJSApiCefCookieVisitor*)),
    SLOT(IJSApiCefCookieManager, SetCookie, bool(const QString&, const JSApiCefCookie&, IJSApiCefSetCookieCallback*)),
    SLOT(IJSApiCefCookieManager, DeleteCookies, bool(const QString&, const QString&, IJSApiCefDeleteCookiesCallback*)),
    SLOT(IJSApiCefCookieManager, FlushStore, bool(IJSApiCefCompletionCallback*)),
    SLOT(IJSApiCefCookieManager, CookieManagerExtension1, bool(bool))),

  INTERNAL_INTERFACE(IXJSCefCookieManager, CefCookieManager, "9B92CF8C-52F9-4C63-960E-6963A3D94852"),

  INTERFACE_WITHOUT_IID(IJSApiCefCookieVisitor,
    SLOT(IJSApiCefCookieVisitor, Visit, bool(const JSApiCefCookie&, int32_t, int32_t, bool*))),

  INTERFACE_WITHOUT_IID(IJSApiCefCookieAccessFilter,
    SLOT(IJSApiCefCookieAccessFilter, CanSendCookie, bool(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, const JSApiCefCookie&)),
    SLOT(IJSApiCefCookieAccessFilter, CanSaveCookie, bool(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, IJSApiCefResponse*, const JSApiCefCookie&))));

