// The wrappers of CEF's callbacks through which the host answers an event: each method passes the
// host's answer to the CEF callback on the caller's thread, strings and string lists converted, and
// answers S_OK whatever CEF does with it (a second answer, or one from another thread, is CEF's affair).
#pragma once

#include "bridge/callback_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_auth_callback.h"
#include "include/cef_callback.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_dialog_handler.h"
#include "include/cef_download_handler.h"
#include "include/cef_jsdialog_handler.h"
#include "include/cef_permission_handler.h"
#include "include/cef_resource_handler.h"

class XJSAuthCallback : public XJSCefWrapper<CefAuthCallback, IJSApiCefAuthCallback> {
 public:
  HRESULT Continue(const QString& username, const QString& password) override;
  HRESULT Cancel() override;
};

class XJSBeforeDownloadCallback : public XJSCefWrapper<CefBeforeDownloadCallback, IJSApiCefBeforeDownloadCallback> {
 public:
  HRESULT Continue(const QString& downloadPath, bool showDialog) override;
};

class XJSCallback : public XJSCefWrapper<CefCallback, IJSApiCefCallback> {
 public:
  HRESULT Continue() override;
  HRESULT Cancel() override;
};

class XJSDownloadItemCallback : public XJSCefWrapper<CefDownloadItemCallback, IJSApiCefDownloadItemCallback> {
 public:
  HRESULT Cancel() override;
  HRESULT Pause() override;
  HRESULT Resume() override;
};

class XJSFileDialogCallback : public XJSCefWrapper<CefFileDialogCallback, IJSApiCefFileDialogCallback> {
 public:
  // CEF takes the paths only: the selected filter has nowhere to go.
  HRESULT Continue(int32_t selectedFilter, const std::vector<QString>& filePaths) override;
  HRESULT Cancel() override;
};

class XJSJSDialogCallback : public XJSCefWrapper<CefJSDialogCallback, IJSApiCefJSDialogCallback> {
 public:
  HRESULT Continue(bool success, const QString& userInput) override;
};

// CEF's Cancel is not offered: the host answers with the permissions it allows, none to refuse.
class XJSMediaAccessCallback : public XJSCefWrapper<CefMediaAccessCallback, IJSApiCefMediaAccessCallback> {
 public:
  HRESULT Continue(uint32_t allowedPermissions) override;
};

class XJSRequestCallback : public XJSCefWrapper<CefRequestCallback, IJSApiCefRequestCallback> {
 public:
  HRESULT Continue(bool allow) override;
  HRESULT Cancel() override;
};

class XJSResourceReadCallback : public XJSCefWrapper<CefResourceReadCallback, IJSApiCefResourceReadCallback> {
 public:
  HRESULT Continue(int32_t bytesRead) override;
};

class XJSResourceSkipCallback : public XJSCefWrapper<CefResourceSkipCallback, IJSApiCefResourceSkipCallback> {
 public:
  HRESULT Continue(int64_t bytesSkipped) override;
};

class XJSRunContextMenuCallback : public XJSCefWrapper<CefRunContextMenuCallback, IJSApiCefRunContextMenuCallback> {
 public:
  HRESULT Continue(int32_t commandId, int32_t eventFlags) override;
  HRESULT Cancel() override;
};
