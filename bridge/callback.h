// The wrappers of CEF's callbacks through which the host answers an event.
#pragma once

#include "bridge/callback_api.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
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
  XJS_NOT_BUILT_METHODS(IJSApiCefAuthCallback)
};

class XJSBeforeDownloadCallback : public XJSCefWrapper<CefBeforeDownloadCallback, IJSApiCefBeforeDownloadCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefBeforeDownloadCallback)
};

class XJSCallback : public XJSCefWrapper<CefCallback, IJSApiCefCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefCallback)
};

class XJSDownloadItemCallback : public XJSCefWrapper<CefDownloadItemCallback, IJSApiCefDownloadItemCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefDownloadItemCallback)
};

class XJSFileDialogCallback : public XJSCefWrapper<CefFileDialogCallback, IJSApiCefFileDialogCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefFileDialogCallback)
};

class XJSJSDialogCallback : public XJSCefWrapper<CefJSDialogCallback, IJSApiCefJSDialogCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefJSDialogCallback)
};

class XJSMediaAccessCallback : public XJSCefWrapper<CefMediaAccessCallback, IJSApiCefMediaAccessCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefMediaAccessCallback)
};

class XJSRequestCallback : public XJSCefWrapper<CefRequestCallback, IJSApiCefRequestCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefRequestCallback)
};

class XJSResourceReadCallback : public XJSCefWrapper<CefResourceReadCallback, IJSApiCefResourceReadCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefResourceReadCallback)
};

class XJSResourceSkipCallback : public XJSCefWrapper<CefResourceSkipCallback, IJSApiCefResourceSkipCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefResourceSkipCallback)
};

class XJSRunContextMenuCallback : public XJSCefWrapper<CefRunContextMenuCallback, IJSApiCefRunContextMenuCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefRunContextMenuCallback)
};
