// The navigation entry wrapper's methods, and the history and text visitors of the host.
#include "bridge/browser.h"
#include "bridge/host_call.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_ssl_status.h"

bool XJSNavigationEntry::IsValid() { return cef()->IsValid(); }

QString XJSNavigationEntry::GetURL() { return fromCefString(cef()->GetURL()); }

QString XJSNavigationEntry::GetDisplayURL() { return fromCefString(cef()->GetDisplayURL()); }

QString XJSNavigationEntry::GetOriginalURL() { return fromCefString(cef()->GetOriginalURL()); }

QString XJSNavigationEntry::GetTitle() { return fromCefString(cef()->GetTitle()); }

int32_t XJSNavigationEntry::GetTransitionType() { return cef()->GetTransitionType(); }

bool XJSNavigationEntry::HasPostData() { return cef()->HasPostData(); }

JSApiCefTime XJSNavigationEntry::GetCompletionTime() { return hostTimeOf(cef()->GetCompletionTime()); }

int32_t XJSNavigationEntry::GetHttpStatusCode() { return cef()->GetHttpStatusCode(); }

HRESULT XJSNavigationEntry::GetSSLStatus(IJSApiCefSSLStatus** out) { return wrapCefSSLStatus(cef()->GetSSLStatus(), out); }

void XJSCefStringVisitor::Visit(const CefString& string) {
  forwardToHost(host(), &IJSApiCefStringVisitor::Visit, string);
}

bool XJSCefNavigationEntryVisitor::Visit(CefRefPtr<CefNavigationEntry> entry, bool current, int index, int total) {
  return callHost(host(), &IJSApiCefNavigationEntryVisitor::Visit, entry, current, index, total);
}
