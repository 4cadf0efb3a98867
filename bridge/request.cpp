// The request, post data, response, SSL and certificate wrappers' methods.
#include "bridge/request.h"

#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"

namespace {

CefRequest::HeaderMap toCefHeaders(const std::multimap<QString, QString>& headers) {
  CefRequest::HeaderMap cefHeaders;
  toCefHeaderMap(headers, &cefHeaders);
  return cefHeaders;
}

// A time for the host: zero-filled, then CEF's eight fields.
JSApiCefTime fromCefTime(const CefTime& time) {
  JSApiCefTime record{};
  copyCefTime(time, &record);
  return record;
}

// One of the principal's lists, appended to the host's.
HRESULT appendTexts(CefX509CertPrincipal* principal, void (CefX509CertPrincipal::*get)(std::vector<CefString>&),
                    std::vector<QString>& to) {
  std::vector<CefString> texts;
  (principal->*get)(texts);
  fromCefStringList(texts, &to);
  return S_OK;
}

// One of the certificate's issuer chains, one new wrapper per entry appended to the host's list.
HRESULT appendChain(CefX509Certificate* certificate,
                    void (CefX509Certificate::*get)(CefX509Certificate::IssuerChainBinaryList&),
                    std::vector<IJSApiCefBinaryValue*>& to) {
  CefX509Certificate::IssuerChainBinaryList chain;
  (certificate->*get)(chain);
  wrapCefBinaryValueList(chain, &to);
  return S_OK;
}

}  // namespace

bool XJSCefRequest::IsReadOnly() { return cef()->IsReadOnly(); }

QString XJSCefRequest::GetURL() { return fromCefString(cef()->GetURL()); }

HRESULT XJSCefRequest::SetURL(const QString& url) {
  cef()->SetURL(toCefString(url));
  return S_OK;
}

QString XJSCefRequest::GetMethod() { return fromCefString(cef()->GetMethod()); }

HRESULT XJSCefRequest::SetMethod(const QString& method) {
  cef()->SetMethod(toCefString(method));
  return S_OK;
}

HRESULT XJSCefRequest::SetReferrer(const QString& referrerUrl, int32_t policy) {
  cef()->SetReferrer(toCefString(referrerUrl), static_cast<CefRequest::ReferrerPolicy>(mapReferrerPolicy(policy)));
  return S_OK;
}

QString XJSCefRequest::GetReferrerURL() { return fromCefString(cef()->GetReferrerURL()); }

int32_t XJSCefRequest::GetReferrerPolicy() { return mapReferrerPolicy(cef()->GetReferrerPolicy()); }

HRESULT XJSCefRequest::GetPostData(IJSApiCefPostData** out) { return wrapCefPostData(cef()->GetPostData(), out); }

HRESULT XJSCefRequest::SetPostData(IJSApiCefPostData* postData) {
  cef()->SetPostData(unwrapCefPostData(postData));
  return S_OK;
}

HRESULT XJSCefRequest::GetHeaderMap(std::multimap<QString, QString>& headers) {
  CefRequest::HeaderMap cefHeaders;
  cef()->GetHeaderMap(cefHeaders);
  fromCefHeaderMap(cefHeaders, &headers);
  return S_OK;
}

HRESULT XJSCefRequest::SetHeaderMap(const std::multimap<QString, QString>& headers) {
  cef()->SetHeaderMap(toCefHeaders(headers));
  return S_OK;
}

HRESULT XJSCefRequest::Set(const QString& url, const QString& method, IJSApiCefPostData* postData,
                           const std::multimap<QString, QString>& headers) {
  cef()->Set(toCefString(url), toCefString(method), unwrapCefPostData(postData), toCefHeaders(headers));
  return S_OK;
}

int32_t XJSCefRequest::GetFlags() { return cef()->GetFlags(); }

HRESULT XJSCefRequest::SetFlags(int32_t flags) {
  cef()->SetFlags(flags);
  return S_OK;
}

QString XJSCefRequest::GetFirstPartyForCookies() { return fromCefString(cef()->GetFirstPartyForCookies()); }

HRESULT XJSCefRequest::SetFirstPartyForCookies(const QString& url) {
  cef()->SetFirstPartyForCookies(toCefString(url));
  return S_OK;
}

int32_t XJSCefRequest::GetResourceType() { return cef()->GetResourceType(); }

int32_t XJSCefRequest::GetTransitionType() { return cef()->GetTransitionType(); }

uint64_t XJSCefRequest::GetIdentifier() { return cef()->GetIdentifier(); }

int64_t XJSCefRequest::RequestExtension1() { return cef()->RequestExtension1(); }

QString XJSCefRequest::RequestExtension2() { return fromCefString(cef()->RequestExtension2()); }

int32_t XJSCefRequest::RequestExtension3() { return cef()->RequestExtension3(); }

HRESULT XJSCefRequest::SetHeaderByName(const QString& name, const QString& value, bool overwrite) {
  cef()->SetHeaderByName(toCefString(name), toCefString(value), overwrite);
  return S_OK;
}

bool XJSPostData::IsReadOnly() { return cef()->IsReadOnly(); }

bool XJSPostData::HasExcludedElements() { return cef()->HasExcludedElements(); }

uint32_t XJSPostData::GetElementCount() { return static_cast<uint32_t>(cef()->GetElementCount()); }

HRESULT XJSPostData::GetElements(std::vector<IJSApiCefPostDataElement*>& elements) {
  CefPostData::ElementVector cefElements;
  cef()->GetElements(cefElements);
  // One new wrapper per element, appended: the host owns each.
  wrapCefListWith<XJSPostDataElement>(cefElements, &elements);
  return S_OK;
}

bool XJSPostData::RemoveElement(IJSApiCefPostDataElement* element) {
  return cef()->RemoveElement(unwrapCefPostDataElement(element));
}

bool XJSPostData::AddElement(IJSApiCefPostDataElement* element) {
  return cef()->AddElement(unwrapCefPostDataElement(element));
}

HRESULT XJSPostData::RemoveElements() {
  cef()->RemoveElements();
  return S_OK;
}

bool XJSPostDataElement::IsReadOnly() { return cef()->IsReadOnly(); }

HRESULT XJSPostDataElement::SetToEmpty() {
  cef()->SetToEmpty();
  return S_OK;
}

HRESULT XJSPostDataElement::SetToFile(const QString& fileName) {
  cef()->SetToFile(toCefString(fileName));
  return S_OK;
}

HRESULT XJSPostDataElement::SetToBytes(uint32_t size, const void* bytes) {
  cef()->SetToBytes(size, bytes);
  return S_OK;
}

int32_t XJSPostDataElement::GetType() { return cef()->GetType(); }

QString XJSPostDataElement::GetFile() { return fromCefString(cef()->GetFile()); }

uint32_t XJSPostDataElement::GetBytesCount() { return static_cast<uint32_t>(cef()->GetBytesCount()); }

uint32_t XJSPostDataElement::GetBytes(uint32_t size, void* bytes) {
  // No more than size bytes are written, so the count fits.
  return static_cast<uint32_t>(cef()->GetBytes(size, bytes));
}

bool XJSResponse::IsReadOnly() { return cef()->IsReadOnly(); }

int32_t XJSResponse::GetError() { return cef()->GetError(); }

HRESULT XJSResponse::SetError(int32_t error) {
  cef()->SetError(static_cast<cef_errorcode_t>(error));
  return S_OK;
}

int32_t XJSResponse::GetStatus() { return cef()->GetStatus(); }

HRESULT XJSResponse::SetStatus(int32_t status) {
  cef()->SetStatus(status);
  return S_OK;
}

QString XJSResponse::GetStatusText() { return fromCefString(cef()->GetStatusText()); }

HRESULT XJSResponse::SetStatusText(const QString& text) {
  cef()->SetStatusText(toCefString(text));
  return S_OK;
}

QString XJSResponse::GetMimeType() { return fromCefString(cef()->GetMimeType()); }

HRESULT XJSResponse::SetMimeType(const QString& mimeType) {
  cef()->SetMimeType(toCefString(mimeType));
  return S_OK;
}

QString XJSResponse::GetHeaderByName(const QString& name) { return fromCefString(cef()->GetHeaderByName(toCefString(name))); }

HRESULT XJSResponse::GetHeaderMap(std::multimap<QString, QString>& headers) {
  CefResponse::HeaderMap cefHeaders;
  cef()->GetHeaderMap(cefHeaders);
  fromCefHeaderMap(cefHeaders, &headers);
  return S_OK;
}

HRESULT XJSResponse::SetHeaderMap(const std::multimap<QString, QString>& headers) {
  cef()->SetHeaderMap(toCefHeaders(headers));
  return S_OK;
}

QString XJSResponse::GetURL() { return fromCefString(cef()->GetURL()); }

HRESULT XJSResponse::SetURL(const QString& url) {
  cef()->SetURL(toCefString(url));
  return S_OK;
}

int64_t XJSResponse::ResponseExtension1() { return cef()->ResponseExtension1(); }

QString XJSResponse::ResponseExtension2() { return fromCefString(cef()->ResponseExtension2()); }

int32_t XJSResponse::ResponseExtension3() { return cef()->ResponseExtension3(); }

int32_t XJSResponse::ResponseExtension4() { return cef()->ResponseExtension4(); }

int32_t XJSSSLInfo::GetCertStatus() { return cef()->GetCertStatus(); }

HRESULT XJSSSLInfo::GetX509Certificate(IJSApiCefX509Certificate** out) {
  return wrapCefX509Certificate(cef()->GetX509Certificate(), out);
}

bool XJSCefSSLStatus::IsSecureConnection() { return cef()->IsSecureConnection(); }

int32_t XJSCefSSLStatus::GetCertStatus() { return cef()->GetCertStatus(); }

int32_t XJSCefSSLStatus::GetSSLVersion() { return cef()->GetSSLVersion(); }

int32_t XJSCefSSLStatus::GetContentStatus() { return cef()->GetContentStatus(); }

HRESULT XJSCefSSLStatus::GetX509Certificate(IJSApiCefX509Certificate** out) {
  return wrapCefX509Certificate(cef()->GetX509Certificate(), out);
}

HRESULT XJSX509Certificate::GetSubject(IJSApiCefX509CertPrincipal** out) {
  return wrapCefX509CertPrincipal(cef()->GetSubject(), out);
}

HRESULT XJSX509Certificate::GetIssuer(IJSApiCefX509CertPrincipal** out) {
  return wrapCefX509CertPrincipal(cef()->GetIssuer(), out);
}

HRESULT XJSX509Certificate::GetSerialNumber(IJSApiCefBinaryValue** out) {
  return wrapCefBinaryValue(cef()->GetSerialNumber(), out);
}

JSApiCefTime XJSX509Certificate::GetValidStart() { return fromCefTime(cef()->GetValidStart()); }

JSApiCefTime XJSX509Certificate::GetValidExpiry() { return fromCefTime(cef()->GetValidExpiry()); }

HRESULT XJSX509Certificate::GetDEREncoded(IJSApiCefBinaryValue** out) {
  return wrapCefBinaryValue(cef()->GetDEREncoded(), out);
}

HRESULT XJSX509Certificate::GetPEMEncoded(IJSApiCefBinaryValue** out) {
  return wrapCefBinaryValue(cef()->GetPEMEncoded(), out);
}

uint32_t XJSX509Certificate::GetIssuerChainSize() {
  // A chain is a handful of certificates; a count beyond 32 bits is not one the host could take.
  const size_t size = cef()->GetIssuerChainSize();
  return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

HRESULT XJSX509Certificate::GetDEREncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) {
  return appendChain(cef(), &CefX509Certificate::GetDEREncodedIssuerChain, chain);
}

HRESULT XJSX509Certificate::GetPEMEncodedIssuerChain(std::vector<IJSApiCefBinaryValue*>& chain) {
  return appendChain(cef(), &CefX509Certificate::GetPEMEncodedIssuerChain, chain);
}

QString XJSX509CertPrincipal::GetDisplayName() { return fromCefString(cef()->GetDisplayName()); }

QString XJSX509CertPrincipal::GetCommonName() { return fromCefString(cef()->GetCommonName()); }

QString XJSX509CertPrincipal::GetLocalityName() { return fromCefString(cef()->GetLocalityName()); }

QString XJSX509CertPrincipal::GetStateOrProvinceName() { return fromCefString(cef()->GetStateOrProvinceName()); }

QString XJSX509CertPrincipal::GetCountryName() { return fromCefString(cef()->GetCountryName()); }

HRESULT XJSX509CertPrincipal::GetStreetAddresses(std::vector<QString>& addresses) {
  return appendTexts(cef(), &CefX509CertPrincipal::GetStreetAddresses, addresses);
}

HRESULT XJSX509CertPrincipal::GetOrganizationNames(std::vector<QString>& names) {
  return appendTexts(cef(), &CefX509CertPrincipal::GetOrganizationNames, names);
}

HRESULT XJSX509CertPrincipal::GetOrganizationUnitNames(std::vector<QString>& names) {
  return appendTexts(cef(), &CefX509CertPrincipal::GetOrganizationUnitNames, names);
}

HRESULT XJSX509CertPrincipal::GetDomainComponents(std::vector<QString>& components) {
  return appendTexts(cef(), &CefX509CertPrincipal::GetDomainComponents, components);
}
