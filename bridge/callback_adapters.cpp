// The one-method callback adapters' methods.
#include "bridge/callback_adapters.h"

#include "bridge/dom_menu_api.h"
#include "bridge/host_call.h"
#include "core/record_converters.h"

void XJSCefCompletionCallback::OnComplete() { forwardToHost(host(), &IJSApiCefCompletionCallback::OnComplete); }

void XJSCefDeleteCookiesCallback::OnComplete(int num_deleted) {
  forwardToHost(host(), &IJSApiCefDeleteCookiesCallback::OnComplete, num_deleted);
}

void XJSCefSetCookieCallback::OnComplete(bool success) {
  forwardToHost(host(), &IJSApiCefSetCookieCallback::OnComplete, success);
}

void XJSCefDownloadImageCallback::OnDownloadImageFinished(const CefString& image_url, int http_status_code,
                                                          CefRefPtr<CefImage> image) {
  forwardToHost(host(), &IJSApiCefDownloadImageCallback::OnDownloadImageFinished, image_url, http_status_code, image);
}

void XJSCefPdfPrintCallback::OnPdfPrintFinished(const CefString& path, bool ok) {
  forwardToHost(host(), &IJSApiCefPdfPrintCallback::OnPdfPrintFinished, path, ok);
}

void XJSCefResolveCallback::OnResolveCompleted(cef_errorcode_t result, const std::vector<CefString>& resolved_ips) {
  forwardToHost(host(), &IJSApiCefResolveCallback::OnResolveCompleted, result, resolved_ips);
}

void XJSCefRunFileDialogCallback::OnFileDialogDismissed(const std::vector<CefString>& file_paths) {
  forwardToHost(host(), &IJSApiCefRunFileDialogCallback::OnFileDialogDismissed, 0, file_paths);
}

void XJSCefV8ArrayBufferReleaseCallback::ReleaseBuffer(void* buffer) {
  forwardToHost(host(), &IJSApiCefV8ArrayBufferReleaseCallback::ReleaseBuffer, buffer);
}

void XJSCefResourceReadCallback::Continue(int bytes_read) {
  forwardToHost(host(), &IJSApiCefResourceReadCallback::Continue, bytes_read);
}

void XJSCefResourceSkipCallback::Continue(int64 bytes_skipped) {
  forwardToHost(host(), &IJSApiCefResourceSkipCallback::Continue, bytes_skipped);
}
