// The host-facing methods that are not built yet, per interface: each answers E_NOTIMPL (an HRESULT)
// or an empty value (false, 0, null, an empty string or record) through XJS_NOT_BUILT_METHODS
// (bridge/wrapper_family.h). A method leaves this list when its class defines it; a class whose
// list is empty no longer names it.
//   VAL(result type, name, (parameter types))   HR(name, (parameter types))
#pragma once

#define XJS_NOT_BUILT_IJSApiCefResponse(VAL, HR) \
  VAL(bool, IsReadOnly, ()) \
  VAL(int32_t, GetError, ()) \
  HR(SetError, (int32_t)) \
  VAL(int32_t, GetStatus, ()) \
  HR(SetStatus, (int32_t)) \
  VAL(QString, GetStatusText, ()) \
  HR(SetStatusText, (const QString&)) \
  VAL(QString, GetMimeType, ()) \
  HR(SetMimeType, (const QString&)) \
  VAL(QString, GetHeaderByName, (const QString&)) \
  HR(GetHeaderMap, (std::multimap<QString, QString>&)) \
  HR(SetHeaderMap, (const std::multimap<QString, QString>&)) \
  VAL(QString, GetURL, ()) \
  HR(SetURL, (const QString&)) \
  VAL(int64_t, ResponseExtension1, ()) \
  VAL(QString, ResponseExtension2, ()) \
  VAL(int32_t, ResponseExtension3, ()) \
  VAL(int32_t, ResponseExtension4, ())

#define XJS_NOT_BUILT_IJSApiCefSSLInfo(VAL, HR) \
  VAL(int32_t, GetCertStatus, ()) \
  HR(GetX509Certificate, (IJSApiCefX509Certificate**))

#define XJS_NOT_BUILT_IJSApiCefSSLStatus(VAL, HR) \
  VAL(bool, IsSecureConnection, ()) \
  VAL(int32_t, GetCertStatus, ()) \
  VAL(int32_t, GetSSLVersion, ()) \
  VAL(int32_t, GetContentStatus, ()) \
  HR(GetX509Certificate, (IJSApiCefX509Certificate**))

#define XJS_NOT_BUILT_IJSApiCefX509Certificate(VAL, HR) \
  HR(GetSubject, (IJSApiCefX509CertPrincipal**)) \
  HR(GetIssuer, (IJSApiCefX509CertPrincipal**)) \
  HR(GetSerialNumber, (IJSApiCefBinaryValue**)) \
  VAL(JSApiCefTime, GetValidStart, ()) \
  VAL(JSApiCefTime, GetValidExpiry, ()) \
  HR(GetDEREncoded, (IJSApiCefBinaryValue**)) \
  HR(GetPEMEncoded, (IJSApiCefBinaryValue**)) \
  VAL(uint32_t, GetIssuerChainSize, ()) \
  HR(GetDEREncodedIssuerChain, (std::vector<IJSApiCefBinaryValue*>&)) \
  HR(GetPEMEncodedIssuerChain, (std::vector<IJSApiCefBinaryValue*>&))

#define XJS_NOT_BUILT_IJSApiCefX509CertPrincipal(VAL, HR) \
  VAL(QString, GetDisplayName, ()) \
  VAL(QString, GetCommonName, ()) \
  VAL(QString, GetLocalityName, ()) \
  VAL(QString, GetStateOrProvinceName, ()) \
  VAL(QString, GetCountryName, ()) \
  HR(GetStreetAddresses, (std::vector<QString>&)) \
  HR(GetOrganizationNames, (std::vector<QString>&)) \
  HR(GetOrganizationUnitNames, (std::vector<QString>&)) \
  HR(GetDomainComponents, (std::vector<QString>&))

#define XJS_NOT_BUILT_IJSApiCefRequestContext(VAL, HR) \
  VAL(bool, IsSame, (IJSApiCefRequestContext*)) \
  VAL(bool, IsSharingWith, (IJSApiCefRequestContext*)) \
  VAL(bool, IsGlobal, ()) \
  HR(GetHandler, (IJSApiCefRequestContextHandler**)) \
  VAL(QString, GetCachePath, ()) \
  HR(GetCookieManager, (IJSApiCefCompletionCallback*, IJSApiCefCookieManager**)) \
  VAL(bool, RegisterSchemeHandlerFactory, (const QString&, const QString&, IJSApiCefSchemeHandlerFactory*)) \
  VAL(bool, ClearSchemeHandlerFactories, ()) \
  HR(PurgePluginListCache, (bool)) \
  VAL(bool, HasPreference, (const QString&)) \
  HR(GetPreference, (const QString&, IJSApiCefValue**)) \
  HR(GetAllPreferences, (bool, IJSApiCefDictionaryValue**)) \
  VAL(bool, CanSetPreference, (const QString&)) \
  VAL(bool, SetPreference, (const QString&, IJSApiCefValue*, QString&)) \
  HR(ClearCertificateExceptions, (IJSApiCefCompletionCallback*)) \
  HR(CloseAllConnections, (IJSApiCefCompletionCallback*)) \
  HR(ResolveHost, (const QString&, IJSApiCefResolveCallback*)) \
  VAL(int32_t, ResolveHostCached, (const QString&, std::vector<QString>&)) \
  HR(LoadExtension, (const QString&, IJSApiCefDictionaryValue*, IUnknown*)) \
  VAL(bool, DidLoadExtension, (const QString&)) \
  VAL(bool, HasExtension, (const QString&)) \
  VAL(bool, GetExtensions, (std::vector<QString>&)) \
  HR(GetExtension, (const QString&, IUnknown**))

#define XJS_NOT_BUILT_IJSApiCefCookieManager(VAL, HR) \
  VAL(bool, VisitAllCookies, (IJSApiCefCookieVisitor*)) \
  VAL(bool, VisitUrlCookies, (const QString&, bool, IJSApiCefCookieVisitor*)) \
  VAL(bool, SetCookie, (const QString&, const JSApiCefCookie&, IJSApiCefSetCookieCallback*)) \
  VAL(bool, DeleteCookies, (const QString&, const QString&, IJSApiCefDeleteCookiesCallback*)) \
  VAL(bool, FlushStore, (IJSApiCefCompletionCallback*)) \
  VAL(bool, CookieManagerExtension1, (bool))

#define XJS_NOT_BUILT_IJSApiCefAuthCallback(VAL, HR) \
  HR(Continue, (const QString&, const QString&)) \
  HR(Cancel, ())

#define XJS_NOT_BUILT_IJSApiCefBeforeDownloadCallback(VAL, HR) \
  HR(Continue, (const QString&, bool))

#define XJS_NOT_BUILT_IJSApiCefCallback(VAL, HR) \
  HR(Continue, ()) \
  HR(Cancel, ())

#define XJS_NOT_BUILT_IJSApiCefDownloadItemCallback(VAL, HR) \
  HR(Cancel, ()) \
  HR(Pause, ()) \
  HR(Resume, ())

#define XJS_NOT_BUILT_IJSApiCefFileDialogCallback(VAL, HR) \
  HR(Continue, (int32_t, const std::vector<QString>&)) \
  HR(Cancel, ())

#define XJS_NOT_BUILT_IJSApiCefJSDialogCallback(VAL, HR) \
  HR(Continue, (bool, const QString&))

#define XJS_NOT_BUILT_IJSApiCefMediaAccessCallback(VAL, HR) \
  HR(Continue, (uint32_t))

#define XJS_NOT_BUILT_IJSApiCefRequestCallback(VAL, HR) \
  HR(Continue, (bool)) \
  HR(Cancel, ())

#define XJS_NOT_BUILT_IJSApiCefResourceReadCallback(VAL, HR) \
  HR(Continue, (int32_t))

#define XJS_NOT_BUILT_IJSApiCefResourceSkipCallback(VAL, HR) \
  HR(Continue, (int64_t))

#define XJS_NOT_BUILT_IJSApiCefRunContextMenuCallback(VAL, HR) \
  HR(Continue, (int32_t, int32_t)) \
  HR(Cancel, ())

#define XJS_NOT_BUILT_IJSApiCefResourceHandler(VAL, HR) \
  VAL(bool, ProcessRequest, (IJSApiCefRequest*, IJSApiCefCallback*)) \
  HR(GetResponseHeaders, (IJSApiCefResponse*, int64_t*, QString*)) \
  VAL(bool, ReadResponse, (void*, int32_t, int32_t*, IJSApiCefCallback*)) \
  VAL(bool, CanGetCookie, (const void*)) \
  VAL(bool, CanSetCookie, (const void*)) \
  HR(Cancel, ()) \
  VAL(bool, Open, (IJSApiCefRequest*, bool*, IJSApiCefCallback*)) \
  VAL(bool, Skip, (int64_t, int64_t*, IJSApiCefResourceSkipCallback*)) \
  VAL(bool, Read, (void*, int32_t, int32_t*, IJSApiCefResourceReadCallback*))

#define XJS_NOT_BUILT_IJSApiCefStreamReader(VAL, HR) \
  VAL(uint32_t, Read, (void*, uint32_t, uint32_t)) \
  VAL(int32_t, Seek, (int64_t, int32_t)) \
  VAL(int64_t, Tell, ()) \
  VAL(int32_t, Eof, ()) \
  VAL(bool, MayBlock, ())

#define XJS_NOT_BUILT_IJSApiCefStreamWriter(VAL, HR) \
  VAL(uint32_t, Write, (const void*, uint32_t, uint32_t)) \
  VAL(int32_t, Seek, (int64_t, int32_t)) \
  VAL(int64_t, Tell, ()) \
  VAL(int32_t, Flush, ()) \
  VAL(bool, MayBlock, ())

#define XJS_NOT_BUILT_IJSApiCefImage(VAL, HR) \
  VAL(bool, IsEmpty, ()) \
  VAL(bool, IsSame, (IJSApiCefImage*)) \
  VAL(bool, AddBitmap, (float, int32_t, int32_t, int32_t, int32_t, const void*, uint32_t)) \
  VAL(bool, AddPNG, (float, const void*, uint32_t)) \
  VAL(bool, AddJPEG, (float, const void*, uint32_t)) \
  VAL(uint32_t, GetWidth, ()) \
  VAL(uint32_t, GetHeight, ()) \
  VAL(bool, HasRepresentation, (float)) \
  VAL(bool, RemoveRepresentation, (float)) \
  VAL(bool, GetRepresentationInfo, (float, float*, int32_t*, int32_t*)) \
  HR(GetAsBitmap, (float, int32_t, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsPNG, (float, bool, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsJPEG, (float, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSide(VAL, HR) \
  VAL(bool, AddHandler, (IJSApiCefMessageRouterBrowserSideHandler*, bool)) \
  VAL(bool, RemoveHandler, (IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(CancelPending, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  VAL(int32_t, GetPendingCount, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(OnBeforeClose, (IJSApiCefBrowser*)) \
  HR(OnRenderProcessTerminated, (IJSApiCefBrowser*)) \
  HR(OnBeforeBrowse, (IJSApiCefBrowser*, IJSApiCefFrame*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSideCallback(VAL, HR) \
  HR(Success, (const QString&)) \
  HR(Failure, (int32_t, const QString&))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterRendererSide(VAL, HR) \
  VAL(int32_t, GetContextCount, (IJSApiCefBrowser*, IJSApiCefV8Context*)) \
  HR(OnContextCreated, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  HR(OnContextReleased, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))
