// Downloads of a browser.
#pragma once

#include "include/cef_base.h"
#include "include/cef_download_item.h"

class CefBrowser;

class CefBeforeDownloadCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(const CefString& download_path, bool show_dialog) = 0;
};

class CefDownloadItemCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Cancel() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
};

class CefDownloadHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool CanDownload(CefRefPtr<CefBrowser> /*browser*/, const CefString& /*url*/, const CefString& /*request_method*/) { return true; }
  virtual void OnBeforeDownload(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefDownloadItem> /*download_item*/,
                                const CefString& /*suggested_name*/, CefRefPtr<CefBeforeDownloadCallback> /*callback*/) = 0;
  virtual void OnDownloadUpdated(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefDownloadItem> /*download_item*/,
                                 CefRefPtr<CefDownloadItemCallback> /*callback*/) {}
};
