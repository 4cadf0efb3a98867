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

class XJSCefBrowser : public XJSCefWrapper<CefBrowser, IJSApiCefBrowser> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefBrowser)
};

// Built in place by the browser wrapper's GetHost.
class XJSCefBrowserHost : public XJSCefWrapperWithEx<CefBrowserHost, IJSApiCefBrowserHost, IJSApiCefBrowserHostEx> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefBrowserHost)
  XJS_NOT_BUILT_METHODS(IJSApiCefBrowserHostEx)
};

class XJSCefFrame : public XJSCefWrapper<CefFrame, IJSApiCefFrame> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefFrame)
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
