// The download item wrapper's methods.
#include "bridge/browser.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"

bool XJSCefDownloadItem::IsValid() { return cef()->IsValid(); }

bool XJSCefDownloadItem::IsInProgress() { return cef()->IsInProgress(); }

bool XJSCefDownloadItem::IsComplete() { return cef()->IsComplete(); }

bool XJSCefDownloadItem::IsCanceled() { return cef()->IsCanceled(); }

int64_t XJSCefDownloadItem::GetCurrentSpeed() { return cef()->GetCurrentSpeed(); }

int32_t XJSCefDownloadItem::GetPercentComplete() { return cef()->GetPercentComplete(); }

int64_t XJSCefDownloadItem::GetTotalBytes() { return cef()->GetTotalBytes(); }

int64_t XJSCefDownloadItem::GetReceivedBytes() { return cef()->GetReceivedBytes(); }

JSApiCefTime XJSCefDownloadItem::GetStartTime() { return hostTimeOf(cef()->GetStartTime()); }

JSApiCefTime XJSCefDownloadItem::GetEndTime() { return hostTimeOf(cef()->GetEndTime()); }

QString XJSCefDownloadItem::GetFullPath() { return fromCefString(cef()->GetFullPath()); }

uint32_t XJSCefDownloadItem::GetId() { return cef()->GetId(); }

QString XJSCefDownloadItem::GetURL() { return fromCefString(cef()->GetURL()); }

QString XJSCefDownloadItem::GetOriginalUrl() { return fromCefString(cef()->GetOriginalUrl()); }

QString XJSCefDownloadItem::GetSuggestedFileName() { return fromCefString(cef()->GetSuggestedFileName()); }

QString XJSCefDownloadItem::GetContentDisposition() { return fromCefString(cef()->GetContentDisposition()); }

QString XJSCefDownloadItem::GetMimeType() { return fromCefString(cef()->GetMimeType()); }
