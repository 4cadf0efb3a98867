// The host-facing callback wrappers' methods.
#include "bridge/callback.h"

#include <vector>

#include "core/cef_string_convert.h"
#include "core/record_converters.h"

HRESULT XJSAuthCallback::Continue(const QString& username, const QString& password) {
  cef()->Continue(toCefString(username), toCefString(password));
  return S_OK;
}

HRESULT XJSAuthCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}

HRESULT XJSBeforeDownloadCallback::Continue(const QString& downloadPath, bool showDialog) {
  cef()->Continue(toCefString(downloadPath), showDialog);
  return S_OK;
}

HRESULT XJSCallback::Continue() {
  cef()->Continue();
  return S_OK;
}

HRESULT XJSCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}

HRESULT XJSDownloadItemCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}

HRESULT XJSDownloadItemCallback::Pause() {
  cef()->Pause();
  return S_OK;
}

HRESULT XJSDownloadItemCallback::Resume() {
  cef()->Resume();
  return S_OK;
}

HRESULT XJSFileDialogCallback::Continue(int32_t /*selectedFilter*/, const std::vector<QString>& filePaths) {
  std::vector<CefString> paths;
  toCefStringList(filePaths, &paths);
  cef()->Continue(paths);
  return S_OK;
}

HRESULT XJSFileDialogCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}

HRESULT XJSJSDialogCallback::Continue(bool success, const QString& userInput) {
  cef()->Continue(success, toCefString(userInput));
  return S_OK;
}

HRESULT XJSMediaAccessCallback::Continue(uint32_t allowedPermissions) {
  cef()->Continue(allowedPermissions);
  return S_OK;
}

HRESULT XJSRequestCallback::Continue(bool allow) {
  cef()->Continue(allow);
  return S_OK;
}

HRESULT XJSRequestCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}

HRESULT XJSResourceReadCallback::Continue(int32_t bytesRead) {
  cef()->Continue(bytesRead);
  return S_OK;
}

HRESULT XJSResourceSkipCallback::Continue(int64_t bytesSkipped) {
  cef()->Continue(bytesSkipped);
  return S_OK;
}

HRESULT XJSRunContextMenuCallback::Continue(int32_t commandId, int32_t eventFlags) {
  cef()->Continue(commandId, static_cast<cef_event_flags_t>(eventFlags));
  return S_OK;
}

HRESULT XJSRunContextMenuCallback::Cancel() {
  cef()->Cancel();
  return S_OK;
}
