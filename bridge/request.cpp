// The request, post data and post data element wrappers' methods.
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
