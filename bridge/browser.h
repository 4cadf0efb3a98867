// The wrappers and adapters of browsers, their hosts, frames, navigation entries and downloads.
#pragma once

#include "bridge/browser_api.h"
#include "bridge/adapter_family.h"
#include "bridge/adapter_not_built.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_browser.h"
#include "include/cef_download_item.h"
#include "include/cef_frame.h"
#include "include/cef_image.h"
#include "include/cef_navigation_entry.h"
#include "include/cef_string_visitor.h"

class XJSCefDownloadItem : public XJSCefWrapper<CefDownloadItem, IJSApiCefDownloadItem> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefDownloadItem)
};

// Reload, ReloadIgnoreCache and BrowserExtension2 to 4 run on CEF's UI thread: called elsewhere they
// post themselves there and answer at once (see bridge/browser.cpp).
class XJSCefBrowser : public XJSCefWrapper<CefBrowser, IJSApiCefBrowser> {
 public:
  HRESULT GetHost(IJSApiCefBrowserHost** out) override;
  bool CanGoBack() override;
  HRESULT GoBack() override;
  bool CanGoForward() override;
  HRESULT GoForward() override;
  bool IsLoading() override;
  HRESULT Reload() override;
  HRESULT ReloadIgnoreCache() override;
  HRESULT StopLoad() override;
  int32_t GetIdentifier() override;
  bool IsSame(IJSApiCefBrowser* other) override;
  bool IsPopup() override;
  bool HasDocument() override;
  HRESULT GetMainFrame(IJSApiCefFrame** out) override;
  HRESULT GetFocusedFrame(IJSApiCefFrame** out) override;
  HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) override;
  HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) override;
  uint32_t GetFrameCount() override;
  HRESULT GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
  HRESULT GetFrameNames(std::vector<QString>& names) override;
  bool BrowserExtension1(const QString& text) override;
  bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag,
                         const QList<QString>& list1, const QList<QString>& list2) override;
  bool BrowserExtension3(const QString& text) override;
  HRESULT BrowserExtension4() override;
  HWND GetWindowHandle() override;
};

// Built in place by the browser wrapper's GetHost.
class XJSCefBrowserHost : public XJSCefWrapperWithEx<CefBrowserHost, IJSApiCefBrowserHost, IJSApiCefBrowserHostEx> {
 public:
  // The browser wrapper's GetWindowHandle reads it.
  HWND GetWindowHandle() override;
  XJS_NOT_BUILT_METHODS(IJSApiCefBrowserHost)
  XJS_NOT_BUILT_METHODS(IJSApiCefBrowserHostEx)
};

class XJSCefFrame : public XJSCefWrapper<CefFrame, IJSApiCefFrame> {
 public:
  bool IsValid() override;
  HRESULT Undo() override;
  HRESULT Redo() override;
  HRESULT Cut() override;
  HRESULT Copy() override;
  HRESULT Paste() override;
  HRESULT Delete() override;
  HRESULT SelectAll() override;
  HRESULT ViewSource() override;
  HRESULT GetSource(IJSApiCefStringVisitor* visitor) override;
  HRESULT GetText(IJSApiCefStringVisitor* visitor) override;
  HRESULT LoadRequest(IJSApiCefRequest* request) override;
  HRESULT LoadURL(const QString& url) override;
  HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) override;
  bool IsMain() override;
  bool IsFocused() override;
  QString GetName() override;
  int64_t GetIdentifier() override;
  HRESULT GetParent(IJSApiCefFrame** out) override;
  QString GetURL() override;
  HRESULT GetBrowser(IJSApiCefBrowser** out) override;
  HRESULT SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) override;
};

class XJSNavigationEntry : public XJSCefWrapper<CefNavigationEntry, IJSApiCefNavigationEntry> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefNavigationEntry)
};

class XJSCefDownloadImageCallback : public XJSCefAdapter<CefDownloadImageCallback, IJSApiCefDownloadImageCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefDownloadImageCallback)
};

class XJSCefPdfPrintCallback : public XJSCefAdapter<CefPdfPrintCallback, IJSApiCefPdfPrintCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefPdfPrintCallback)
};

class XJSCefRunFileDialogCallback : public XJSCefAdapter<CefRunFileDialogCallback, IJSApiCefRunFileDialogCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefRunFileDialogCallback)
};

class XJSCefStringVisitor : public XJSCefAdapter<CefStringVisitor, IJSApiCefStringVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefStringVisitor)
};

class XJSCefNavigationEntryVisitor : public XJSCefAdapter<CefNavigationEntryVisitor, IJSApiCefNavigationEntryVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefNavigationEntryVisitor)
};
