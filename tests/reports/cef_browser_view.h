// The host-facing browser and frame interfaces over the CEF stand-in's real browser and frame, for
// tests of code that takes IJSApiCefBrowser. Only what such code reads or drives is passed on to CEF
// (identity, the main frame, script injection and execution, the frame's URL); every other call does
// nothing and says so (E_NOTIMPL, false or empty). A new view starts with one reference.
#pragma once

#include <vector>

#include "bridge/browser_api.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "include/cef_browser.h"

class CefFrameView : public IJSApiCefFrame {
 public:
  explicit CefFrameView(CefRefPtr<CefFrame> frame) : frame_(frame) {}
  virtual ~CefFrameView() = default;
  static IJSApiCefFrame* create(CefRefPtr<CefFrame> frame) { return new XJCXS_RefCountWarp<CefFrameView>(frame); }

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  bool IsValid() override { return frame_->IsValid(); }
  HRESULT Undo() override { return E_NOTIMPL; }
  HRESULT Redo() override { return E_NOTIMPL; }
  HRESULT Cut() override { return E_NOTIMPL; }
  HRESULT Copy() override { return E_NOTIMPL; }
  HRESULT Paste() override { return E_NOTIMPL; }
  HRESULT Delete() override { return E_NOTIMPL; }
  HRESULT SelectAll() override { return E_NOTIMPL; }
  HRESULT ViewSource() override { return E_NOTIMPL; }
  HRESULT GetSource(IJSApiCefStringVisitor*) override { return E_NOTIMPL; }
  HRESULT GetText(IJSApiCefStringVisitor*) override { return E_NOTIMPL; }
  HRESULT LoadRequest(IJSApiCefRequest*) override { return E_NOTIMPL; }
  HRESULT LoadURL(const QString& url) override {
    frame_->LoadURL(toCefString(url));
    return S_OK;
  }
  HRESULT ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) override {
    frame_->ExecuteJavaScript(toCefString(code), toCefString(scriptUrl), startLine);
    return S_OK;
  }
  bool IsMain() override { return frame_->IsMain(); }
  bool IsFocused() override { return frame_->IsFocused(); }
  QString GetName() override { return fromCefString(frame_->GetName()); }
  int64_t GetIdentifier() override { return frame_->GetIdentifier(); }
  HRESULT GetParent(IJSApiCefFrame**) override { return E_NOTIMPL; }
  QString GetURL() override { return fromCefString(frame_->GetURL()); }
  HRESULT GetBrowser(IJSApiCefBrowser**) override { return E_NOTIMPL; }
  HRESULT SendProcessMessage(int32_t, IJSApiCefProcessMessage*) override { return E_NOTIMPL; }

 private:
  CefRefPtr<CefFrame> frame_;
};

class CefBrowserView : public IJSApiCefBrowser {
 public:
  explicit CefBrowserView(CefRefPtr<CefBrowser> browser) : browser_(browser) {}
  virtual ~CefBrowserView() = default;
  static IJSApiCefBrowser* create(CefRefPtr<CefBrowser> browser) {
    return new XJCXS_RefCountWarp<CefBrowserView>(browser);
  }

  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetHost(IJSApiCefBrowserHost**) override { return E_NOTIMPL; }
  bool CanGoBack() override { return browser_->CanGoBack(); }
  HRESULT GoBack() override { return E_NOTIMPL; }
  bool CanGoForward() override { return browser_->CanGoForward(); }
  HRESULT GoForward() override { return E_NOTIMPL; }
  bool IsLoading() override { return browser_->IsLoading(); }
  HRESULT Reload() override { return E_NOTIMPL; }
  HRESULT ReloadIgnoreCache() override { return E_NOTIMPL; }
  HRESULT StopLoad() override { return E_NOTIMPL; }
  int32_t GetIdentifier() override { return browser_->GetIdentifier(); }
  bool IsSame(IJSApiCefBrowser*) override { return false; }
  bool IsPopup() override { return browser_->IsPopup(); }
  bool HasDocument() override { return browser_->HasDocument(); }
  HRESULT GetMainFrame(IJSApiCefFrame** out) override { return frameOut(browser_->GetMainFrame(), out); }
  HRESULT GetFocusedFrame(IJSApiCefFrame** out) override { return frameOut(browser_->GetFocusedFrame(), out); }
  HRESULT GetFrame(const QString& name, IJSApiCefFrame** out) override {
    return frameOut(browser_->GetFrame(toCefString(name)), out);
  }
  HRESULT GetFrame(int64_t identifier, IJSApiCefFrame** out) override {
    return frameOut(browser_->GetFrame(identifier), out);
  }
  uint32_t GetFrameCount() override { return uint32_t(browser_->GetFrameCount()); }
  HRESULT GetFrameIdentifiers(std::vector<int64_t>&) override { return E_NOTIMPL; }
  HRESULT GetFrameNames(std::vector<QString>&) override { return E_NOTIMPL; }
  bool BrowserExtension1(const QString&) override { return false; }
  bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag, const QList<QString>& list1,
                         const QList<QString>& list2) override {
    return browser_->BrowserExtension2(toCefString(a), toCefString(b), toCefString(c), flag ? "true" : "false",
                                       toCefList(list1), toCefList(list2));
  }
  bool BrowserExtension3(const QString&) override { return false; }
  HRESULT BrowserExtension4() override { return E_NOTIMPL; }
  HWND GetWindowHandle() override { return nullptr; }

 private:
  static HRESULT frameOut(CefRefPtr<CefFrame> frame, IJSApiCefFrame** out) {
    if (!out) return E_POINTER;
    if (frame) *out = CefFrameView::create(frame);
    return S_OK;
  }
  static std::vector<CefString> toCefList(const QList<QString>& list) {
    std::vector<CefString> out;
    for (const QString& s : list) out.push_back(toCefString(s));
    return out;
  }

  CefRefPtr<CefBrowser> browser_;
};
