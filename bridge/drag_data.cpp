// The drag data wrapper's methods.
#include "bridge/dom_menu.h"
#include "bridge/host_count.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_stream.h"

HRESULT XJSDragData::Clone(IJSApiCefDragData** out) { return wrapCefDragData(cef()->Clone(), out); }

bool XJSDragData::IsReadOnly() { return cef()->IsReadOnly(); }

bool XJSDragData::IsLink() { return cef()->IsLink(); }

bool XJSDragData::IsFragment() { return cef()->IsFragment(); }

bool XJSDragData::IsFile() { return cef()->IsFile(); }

QString XJSDragData::GetLinkURL() { return fromCefString(cef()->GetLinkURL()); }

QString XJSDragData::GetLinkTitle() { return fromCefString(cef()->GetLinkTitle()); }

QString XJSDragData::GetLinkMetadata() { return fromCefString(cef()->GetLinkMetadata()); }

QString XJSDragData::GetFragmentText() { return fromCefString(cef()->GetFragmentText()); }

QString XJSDragData::GetFragmentHtml() { return fromCefString(cef()->GetFragmentHtml()); }

QString XJSDragData::GetFragmentBaseURL() { return fromCefString(cef()->GetFragmentBaseURL()); }

QString XJSDragData::GetFileName() { return fromCefString(cef()->GetFileName()); }

uint32_t XJSDragData::GetFileContents(IJSApiCefStreamWriter* writer) {
  return toHostCount(cef()->GetFileContents(unwrapCefStreamWriter(writer)));
}

bool XJSDragData::GetFileNames(std::vector<QString>& names) {
  // CEF appends to the list it is given: it starts empty, so that the host's entries are not doubled.
  std::vector<CefString> cefNames;
  const bool result = cef()->GetFileNames(cefNames);
  fromCefStringList(cefNames, &names);
  return result;
}

HRESULT XJSDragData::SetLinkURL(const QString& url) {
  cef()->SetLinkURL(toCefString(url));
  return S_OK;
}

HRESULT XJSDragData::SetLinkTitle(const QString& title) {
  cef()->SetLinkTitle(toCefString(title));
  return S_OK;
}

HRESULT XJSDragData::SetLinkMetadata(const QString& data) {
  cef()->SetLinkMetadata(toCefString(data));
  return S_OK;
}

HRESULT XJSDragData::SetFragmentText(const QString& text) {
  cef()->SetFragmentText(toCefString(text));
  return S_OK;
}

HRESULT XJSDragData::SetFragmentHtml(const QString& html) {
  cef()->SetFragmentHtml(toCefString(html));
  return S_OK;
}

HRESULT XJSDragData::SetFragmentBaseURL(const QString& baseUrl) {
  cef()->SetFragmentBaseURL(toCefString(baseUrl));
  return S_OK;
}

HRESULT XJSDragData::ResetFileContents() {
  cef()->ResetFileContents();
  return S_OK;
}

HRESULT XJSDragData::AddFile(const QString& path, const QString& displayName) {
  cef()->AddFile(toCefString(path), toCefString(displayName));
  return S_OK;
}

HRESULT XJSDragData::GetImage(IJSApiCefImage** out) { return wrapCefImage(cef()->GetImage(), out); }

JSApiCefPoint XJSDragData::GetImageHotspot() {
  JSApiCefPoint hotspot{};
  fromCefPoint(cef()->GetImageHotspot(), &hotspot);
  return hotspot;
}

bool XJSDragData::HasImage() { return cef()->HasImage(); }
