// Network requests as the host sees them: requests, post data, responses, SSL information and
// certificates, request contexts and the host's request-context handler. A header map is
// std::multimap<QString, QString>: one entry per value, equal names in insertion order.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_records.h"

// A request: CEF's order, the build's three added methods after CEF's own, SetHeaderByName last and
// GetHeaderByName not offered. The referrer policy uses CEF's numbering.
struct IJSApiCefRequest : public IUnknown {
  virtual bool IsReadOnly() = 0;
  virtual QString GetURL() = 0;
  virtual HRESULT SetURL(const QString& url) = 0;
  virtual QString GetMethod() = 0;
  virtual HRESULT SetMethod(const QString& method) = 0;
  virtual HRESULT SetReferrer(const QString& referrerUrl, int32_t policy) = 0;
  virtual QString GetReferrerURL() = 0;
  virtual int32_t GetReferrerPolicy() = 0;
  virtual HRESULT GetPostData(IJSApiCefPostData** out) = 0;
  virtual HRESULT SetPostData(IJSApiCefPostData* postData) = 0;
  // Adds CEF's pairs; the map is not cleared first.
  virtual HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) = 0;
  virtual HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) = 0;
  virtual HRESULT Set(const QString& url, const QString& method, IJSApiCefPostData* postData,
                      const std::multimap<QString, QString>& headers) = 0;
  virtual int32_t GetFlags() = 0;
  virtual HRESULT SetFlags(int32_t flags) = 0;
  virtual QString GetFirstPartyForCookies() = 0;
  virtual HRESULT SetFirstPartyForCookies(const QString& url) = 0;
  virtual int32_t GetResourceType() = 0;
  virtual int32_t GetTransitionType() = 0;
  virtual uint64_t GetIdentifier() = 0;
  virtual int64_t RequestExtension1() = 0;
  virtual QString RequestExtension2() = 0;
  virtual int32_t RequestExtension3() = 0;
  virtual HRESULT SetHeaderByName(const QString& name, const QString& value, bool overwrite) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefRequest, "8E3A5C2D-6068-40E6-9018-85DF86F86702");

// A request body, in CEF's order.
struct IJSApiCefPostData : public IUnknown {
  virtual bool IsReadOnly() = 0;
  virtual bool HasExcludedElements() = 0;
  virtual uint32_t GetElementCount() = 0;
  // Appends one new wrapper per element; the caller owns each.
  virtual HRESULT GetElements(std::vector<IJSApiCefPostDataElement*>& elements) = 0;
  virtual bool RemoveElement(IJSApiCefPostDataElement* element) = 0;
  virtual bool AddElement(IJSApiCefPostDataElement* element) = 0;
  virtual HRESULT RemoveElements() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefPostData, "17D441EE-A4FA-4B01-93CB-8936B290519F");

// One element of a request body, in CEF's order.
struct IJSApiCefPostDataElement : public IUnknown {
  virtual bool IsReadOnly() = 0;
  virtual HRESULT SetToEmpty() = 0;
  virtual HRESULT SetToFile(const QString& fileName) = 0;
  virtual HRESULT SetToBytes(uint32_t size, const void* bytes) = 0;
  virtual int32_t GetType() = 0;
  virtual QString GetFile() = 0;
  virtual uint32_t GetBytesCount() = 0;
  // The number of bytes written.
  virtual uint32_t GetBytes(uint32_t size, void* bytes) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefPostDataElement, "4ADA6371-F36A-494C-BBE9-1ED0051604B2");

// A response: CEF's order without GetCharset, SetCharset and SetHeaderByName, then the build's four
// added methods.
struct IJSApiCefResponse : public IUnknown {
  virtual bool IsReadOnly() = 0;
  virtual int32_t GetError() = 0;
  virtual HRESULT SetError(int32_t error) = 0;
  virtual int32_t GetStatus() = 0;
  virtual HRESULT SetStatus(int32_t status) = 0;
  virtual QString GetStatusText() = 0;
  virtual HRESULT SetStatusText(const QString& text) = 0;
  virtual QString GetMimeType() = 0;
  virtual HRESULT SetMimeType(const QString& mimeType) = 0;
  virtual QString GetHeaderByName(const QString& name) = 0;
  // Adds CEF's pairs; the map is not cleared first.
  virtual HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) = 0;
  virtual HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) = 0;
  virtual QString GetURL() = 0;
  virtual HRESULT SetURL(const QString& url) = 0;
  virtual int64_t ResponseExtension1() = 0;
  virtual QString ResponseExtension2() = 0;
  virtual int32_t ResponseExtension3() = 0;
  virtual int32_t ResponseExtension4() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefResponse, "C5C3215D-C660-4F78-9B06-BE31862CB00C");

// The SSL information of a certificate error, in CEF's order.
struct IJSApiCefSSLInfo : public IUnknown {
  virtual int32_t GetCertStatus() = 0;
  virtual HRESULT GetX509Certificate(IJSApiCefX509Certificate** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefSSLInfo, "251DD291-CF58-4A16-BBDF-8241647A81A6");

// The SSL status of a navigation entry, in CEF's order.
struct IJSApiCefSSLStatus : public IUnknown {
  virtual bool IsSecureConnection() = 0;
  virtual int32_t GetCertStatus() = 0;
  virtual int32_t GetSSLVersion() = 0;
  virtual int32_t GetContentStatus() = 0;
  virtual HRESULT GetX509Certificate(IJSApiCefX509Certificate** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefSSLStatus, "86265A07-500C-41CD-B910-4F1E3EE32D2E");

// A certificate, in CEF's order. The issuer chains append one new wrapper per entry.
struct IJSApiCefX509Certificate : public IUnknown {
  virtual HRESULT GetSubject(IJSApiCefX509CertPrincipal** out) = 0;
  virtual HRESULT GetIssuer(IJSApiCefX509CertPrincipal** out) = 0;
  virtual HRESULT GetSerialNumber(IJSApiCefBinaryValue** out) = 0;
  virtual JSApiCefTime GetValidStart() = 0;
  virtual JSApiCefTime GetValidExpiry() = 0;
  virtual HRESULT GetDEREncoded(IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT GetPEMEncoded(IJSApiCefBinaryValue** out) = 0;
  virtual uint32_t GetIssuerChainSize() = 0;
  virtual HRESULT GetDEREncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) = 0;
  virtual HRESULT GetPEMEncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefX509Certificate, "1189CAE1-475B-4ABE-AD46-0E232BEC066C");

// A certificate's subject or issuer, in CEF's order. The lists are appended to.
struct IJSApiCefX509CertPrincipal : public IUnknown {
  virtual QString GetDisplayName() = 0;
  virtual QString GetCommonName() = 0;
  virtual QString GetLocalityName() = 0;
  virtual QString GetStateOrProvinceName() = 0;
  virtual QString GetCountryName() = 0;
  virtual HRESULT GetStreetAddresses(std::vector<QString>& addresses) = 0;
  virtual HRESULT GetOrganizationNames(std::vector<QString>& names) = 0;
  virtual HRESULT GetOrganizationUnitNames(std::vector<QString>& names) = 0;
  virtual HRESULT GetDomainComponents(std::vector<QString>& components) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefX509CertPrincipal, "330E4AF1-6A4B-463A-9F69-149774C12E6B");

// A request context: CEF's order with two fixed-answer slots (PurgePluginListCache, ResolveHostCached),
// without ClearHttpAuthCredentials and GetMediaRouter. Extension handlers and extensions are opaque.
struct IJSApiCefRequestContext : public IUnknown {
  virtual bool IsSame(IJSApiCefRequestContext* other) = 0;
  virtual bool IsSharingWith(IJSApiCefRequestContext* other) = 0;
  virtual bool IsGlobal() = 0;
  // Only a handler that came from the host is written.
  virtual HRESULT GetHandler(IJSApiCefRequestContextHandler** out) = 0;
  virtual QString GetCachePath() = 0;
  virtual HRESULT GetCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) = 0;
  virtual bool RegisterSchemeHandlerFactory(const QString& schemeName, const QString& domainName,
                                            IJSApiCefSchemeHandlerFactory* factory) = 0;
  virtual bool ClearSchemeHandlerFactories() = 0;
  virtual HRESULT PurgePluginListCache(bool reloadPages) = 0;  // no effect
  virtual bool HasPreference(const QString& name) = 0;
  virtual HRESULT GetPreference(const QString& name, IJSApiCefValue** out) = 0;
  virtual HRESULT GetAllPreferences(bool includeDefaults, IJSApiCefDictionaryValue** out) = 0;
  virtual bool CanSetPreference(const QString& name) = 0;
  // error receives CEF's error text, empty on success.
  virtual bool SetPreference(const QString& name, IJSApiCefValue* value, QString& error) = 0;
  virtual HRESULT ClearCertificateExceptions(IJSApiCefCompletionCallback* callback) = 0;
  virtual HRESULT CloseAllConnections(IJSApiCefCompletionCallback* callback) = 0;
  virtual HRESULT ResolveHost(const QString& origin, IJSApiCefResolveCallback* callback) = 0;
  // Always -2 (CEF's generic network failure), the list untouched.
  virtual int32_t ResolveHostCached(const QString& origin, std::vector<QString>& resolvedIps) = 0;
  // The handler is not read.
  virtual HRESULT LoadExtension(const QString& rootDirectory, IJSApiCefDictionaryValue* manifest,
                                IUnknown* handler) = 0;
  virtual bool DidLoadExtension(const QString& extensionId) = 0;
  virtual bool HasExtension(const QString& extensionId) = 0;
  virtual bool GetExtensions(std::vector<QString>& extensionIds) = 0;
  // The out-pointer is never written; opaque, IUnknown** as everywhere.
  virtual HRESULT GetExtension(const QString& extensionId, IUnknown** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefRequestContext, "D08F1CD6-0629-4004-B243-29ECBD1B1455");

// Host-implemented: a request context's handler. Results are not used.
struct IJSApiCefRequestContextHandler : public IUnknown {
  virtual HRESULT OnRequestContextInitialized(IJSApiCefRequestContext* context) = 0;
  // Never called; keeps the position of the host's declaration, whose arguments are its own.
  virtual HRESULT OnBeforePluginLoad() = 0;
  // disableDefaultHandling is CEF's own flag; handler starts null.
  virtual HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                            IJSApiCefRequest* request, bool isNavigation, bool isDownload,
                                            const QString& requestInitiator, bool* disableDefaultHandling,
                                            IJSApiCefResourceRequestHandler** handler) = 0;
};
