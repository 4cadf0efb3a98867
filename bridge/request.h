// The wrappers of requests, post data, responses, SSL information and certificates.
#pragma once

#include "bridge/request_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_request.h"
#include "include/cef_response.h"
#include "include/cef_ssl_info.h"
#include "include/cef_ssl_status.h"
#include "include/cef_x509_certificate.h"

class XJSCefRequest : public XJSCefWrapper<CefRequest, IJSApiCefRequest> {
 public:
  bool IsReadOnly() override;
  QString GetURL() override;
  HRESULT SetURL(const QString& url) override;
  QString GetMethod() override;
  HRESULT SetMethod(const QString& method) override;
  HRESULT SetReferrer(const QString& referrerUrl, int32_t policy) override;
  QString GetReferrerURL() override;
  int32_t GetReferrerPolicy() override;
  HRESULT GetPostData(IJSApiCefPostData** out) override;
  HRESULT SetPostData(IJSApiCefPostData* postData) override;
  HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) override;
  HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) override;
  HRESULT Set(const QString& url, const QString& method, IJSApiCefPostData* postData,
              const std::multimap<QString, QString>& headers) override;
  int32_t GetFlags() override;
  HRESULT SetFlags(int32_t flags) override;
  QString GetFirstPartyForCookies() override;
  HRESULT SetFirstPartyForCookies(const QString& url) override;
  int32_t GetResourceType() override;
  int32_t GetTransitionType() override;
  uint64_t GetIdentifier() override;
  int64_t RequestExtension1() override;
  QString RequestExtension2() override;
  int32_t RequestExtension3() override;
  HRESULT SetHeaderByName(const QString& name, const QString& value, bool overwrite) override;
};

class XJSPostData : public XJSCefWrapper<CefPostData, IJSApiCefPostData> {
 public:
  bool IsReadOnly() override;
  bool HasExcludedElements() override;
  uint32_t GetElementCount() override;
  HRESULT GetElements(std::vector<IJSApiCefPostDataElement*>& elements) override;
  bool RemoveElement(IJSApiCefPostDataElement* element) override;
  bool AddElement(IJSApiCefPostDataElement* element) override;
  HRESULT RemoveElements() override;
};

class XJSPostDataElement : public XJSCefWrapper<CefPostDataElement, IJSApiCefPostDataElement> {
 public:
  bool IsReadOnly() override;
  HRESULT SetToEmpty() override;
  HRESULT SetToFile(const QString& fileName) override;
  HRESULT SetToBytes(uint32_t size, const void* bytes) override;
  int32_t GetType() override;
  QString GetFile() override;
  uint32_t GetBytesCount() override;
  uint32_t GetBytes(uint32_t size, void* bytes) override;
};

// A response: CEF's methods but GetCharset, SetCharset and SetHeaderByName, then the build's four.
class XJSResponse : public XJSCefWrapper<CefResponse, IJSApiCefResponse> {
 public:
  bool IsReadOnly() override;
  int32_t GetError() override;
  HRESULT SetError(int32_t error) override;
  int32_t GetStatus() override;
  HRESULT SetStatus(int32_t status) override;
  QString GetStatusText() override;
  HRESULT SetStatusText(const QString& text) override;
  QString GetMimeType() override;
  HRESULT SetMimeType(const QString& mimeType) override;
  QString GetHeaderByName(const QString& name) override;
  HRESULT GetHeaderMap(std::multimap<QString, QString>& headers) override;
  HRESULT SetHeaderMap(const std::multimap<QString, QString>& headers) override;
  QString GetURL() override;
  HRESULT SetURL(const QString& url) override;
  int64_t ResponseExtension1() override;
  QString ResponseExtension2() override;
  int32_t ResponseExtension3() override;
  int32_t ResponseExtension4() override;
};

// The SSL information, SSL status, certificate and principal are read-only views in CEF's order.
class XJSSSLInfo : public XJSCefWrapper<CefSSLInfo, IJSApiCefSSLInfo> {
 public:
  int32_t GetCertStatus() override;
  HRESULT GetX509Certificate(IJSApiCefX509Certificate** out) override;
};

class XJSCefSSLStatus : public XJSCefWrapper<CefSSLStatus, IJSApiCefSSLStatus> {
 public:
  bool IsSecureConnection() override;
  int32_t GetCertStatus() override;
  int32_t GetSSLVersion() override;
  int32_t GetContentStatus() override;
  HRESULT GetX509Certificate(IJSApiCefX509Certificate** out) override;
};

class XJSX509Certificate : public XJSCefWrapper<CefX509Certificate, IJSApiCefX509Certificate> {
 public:
  HRESULT GetSubject(IJSApiCefX509CertPrincipal** out) override;
  HRESULT GetIssuer(IJSApiCefX509CertPrincipal** out) override;
  HRESULT GetSerialNumber(IJSApiCefBinaryValue** out) override;
  JSApiCefTime GetValidStart() override;
  JSApiCefTime GetValidExpiry() override;
  HRESULT GetDEREncoded(IJSApiCefBinaryValue** out) override;
  HRESULT GetPEMEncoded(IJSApiCefBinaryValue** out) override;
  uint32_t GetIssuerChainSize() override;
  // One new wrapper per entry, appended.
  HRESULT GetDEREncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) override;
  HRESULT GetPEMEncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) override;
};

class XJSX509CertPrincipal : public XJSCefWrapper<CefX509CertPrincipal, IJSApiCefX509CertPrincipal> {
 public:
  QString GetDisplayName() override;
  QString GetCommonName() override;
  QString GetLocalityName() override;
  QString GetStateOrProvinceName() override;
  QString GetCountryName() override;
  // The lists are appended to.
  HRESULT GetStreetAddresses(std::vector<QString>& addresses) override;
  HRESULT GetOrganizationNames(std::vector<QString>& names) override;
  HRESULT GetOrganizationUnitNames(std::vector<QString>& names) override;
  HRESULT GetDomainComponents(std::vector<QString>& components) override;
};
