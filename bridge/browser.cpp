// The browser and frame wrappers' methods.
#include "bridge/browser.h"

#include <functional>
#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_task.h"

namespace {

// A browser call posted to CEF's UI thread. It holds its own reference to the browser and copies of
// the call's arguments (inside call), and drops the call's answer.
class XJSBrowserUiTask : public CefTask {
 public:
  XJSBrowserUiTask(CefRefPtr<CefBrowser> browser, std::function<void(CefBrowser&)> call)
      : browser_(std::move(browser)), call_(std::move(call)) {}
  void Execute() override { call_(*browser_); }

 private:
  const CefRefPtr<CefBrowser> browser_;
  const std::function<void(CefBrowser&)> call_;
  IMPLEMENT_REFCOUNTING(XJSBrowserUiTask);
};

// Makes call(browser) on CEF's UI thread: at once when already there, answering what the call
// answers; elsewhere posted there, answering `posted` at once. Where the post is refused (there is
// no UI thread: a render process, or CEF is shut down) nothing will ever run it, and the answer is
// `failed`.
template <class Result, class Call>
Result callOnUiThread(CefBrowser* browser, Call call, Result posted, Result failed) {
  if (CefCurrentlyOn(TID_UI)) return call(*browser);
  CefRefPtr<CefTask> task = new XJSBrowserUiTask(browser, [call](CefBrowser& target) { call(target); });
  return CefPostTask(TID_UI, task) ? posted : failed;
}

std::vector<CefString> toCefStrings(const QList<QString>& list) {
  std::vector<CefString> strings;
  toCefStringList(std::vector<QString>(list.begin(), list.end()), &strings);
  return strings;
}

}  // namespace

HRESULT XJSCefBrowser::GetHost(IJSApiCefBrowserHost** out) {
  // Built in place: the browser host has no factory of its own.
  return wrapCefWith<XJSCefBrowserHost>(cef()->GetHost(), out);
}

bool XJSCefBrowser::CanGoBack() { return cef()->CanGoBack(); }

HRESULT XJSCefBrowser::GoBack() {
  cef()->GoBack();
  return S_OK;
}

bool XJSCefBrowser::CanGoForward() { return cef()->CanGoForward(); }

HRESULT XJSCefBrowser::GoForward() {
  cef()->GoForward();
  return S_OK;
}

bool XJSCefBrowser::IsLoading() { return cef()->IsLoading(); }

HRESULT XJSCefBrowser::Reload() {
  return callOnUiThread<HRESULT>(cef(), [](CefBrowser& browser) {
    browser.Reload();
    return S_OK;
  }, S_OK, E_FAIL);
}

HRESULT XJSCefBrowser::ReloadIgnoreCache() {
  return callOnUiThread<HRESULT>(cef(), [](CefBrowser& browser) {
    browser.ReloadIgnoreCache();
    return S_OK;
  }, S_OK, E_FAIL);
}

HRESULT XJSCefBrowser::StopLoad() {
  cef()->StopLoad();
  return S_OK;
}

int32_t XJSCefBrowser::GetIdentifier() { return cef()->GetIdentifier(); }

bool XJSCefBrowser::IsSame(IJSApiCefBrowser* other) {
  CefRefPtr<CefBrowser> that = unwrapCefBrowser(other);
  return that && cef()->IsSame(that);
}

bool XJSCefBrowser::IsPopup() { return cef()->IsPopup(); }

bool XJSCefBrowser::HasDocument() { return cef()->HasDocument(); }

HRESULT XJSCefBrowser::GetMainFrame(IJSApiCefFrame** out) { return wrapCefFrame(cef()->GetMainFrame(), out); }

HRESULT XJSCefBrowser::GetFocusedFrame(IJSApiCefFrame** out) { return wrapCefFrame(cef()->GetFocusedFrame(), out); }

HRESULT XJSCefBrowser::GetFrame(const QString& name, IJSApiCefFrame** out) {
  const CefString cefName = toCefString(name);
  return wrapCefFrame(cef()->GetFrame(cefName), out);
}

HRESULT XJSCefBrowser::GetFrame(int64_t identifier, IJSApiCefFrame** out) {
  const int64 cefIdentifier = identifier;
  return wrapCefFrame(cef()->GetFrame(cefIdentifier), out);
}

uint32_t XJSCefBrowser::GetFrameCount() { return static_cast<uint32_t>(cef()->GetFrameCount()); }

HRESULT XJSCefBrowser::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
  cef()->GetFrameIdentifiers(identifiers);
  return S_OK;
}

HRESULT XJSCefBrowser::GetFrameNames(std::vector<QString>& names) {
  std::vector<CefString> cefNames;
  cef()->GetFrameNames(cefNames);
  fromCefStringList(cefNames, &names);
  return S_OK;
}

bool XJSCefBrowser::BrowserExtension1(const QString& text) { return cef()->BrowserExtension1(toCefString(text)); }

bool XJSCefBrowser::BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag,
                                      const QList<QString>& list1, const QList<QString>& list2) {
  // Shaped here, on the caller's thread; a posted call carries the shaped copies.
  const CefString flagText(flag ? "true" : "false");
  const std::vector<CefString> strings1 = toCefStrings(list1);
  const std::vector<CefString> strings2 = toCefStrings(list2);
  return callOnUiThread<bool>(cef(), [a, b, c, flagText, strings1, strings2](CefBrowser& browser) {
    return browser.BrowserExtension2(toCefString(a), toCefString(b), toCefString(c), flagText, strings1, strings2);
  }, true, false);
}

bool XJSCefBrowser::BrowserExtension3(const QString& text) {
  return callOnUiThread<bool>(cef(), [text](CefBrowser& browser) {
    return browser.BrowserExtension3(toCefString(text));
  }, true, false);
}

HRESULT XJSCefBrowser::BrowserExtension4() {
  return callOnUiThread<HRESULT>(cef(), [](CefBrowser& browser) {
    browser.BrowserExtension4();
    return S_OK;
  }, S_OK, E_FAIL);
}

HWND XJSCefBrowser::GetWindowHandle() {
  XJSComPtr<IJSApiCefBrowserHost> host;
  GetHost(host.put());
  return host ? host->GetWindowHandle() : nullptr;
}

bool XJSCefFrame::IsValid() { return cef()->IsValid(); }

HRESULT XJSCefFrame::Undo() {
  cef()->Undo();
  return S_OK;
}

HRESULT XJSCefFrame::Redo() {
  cef()->Redo();
  return S_OK;
}

HRESULT XJSCefFrame::Cut() {
  cef()->Cut();
  return S_OK;
}

HRESULT XJSCefFrame::Copy() {
  cef()->Copy();
  return S_OK;
}

HRESULT XJSCefFrame::Paste() {
  cef()->Paste();
  return S_OK;
}

HRESULT XJSCefFrame::Delete() {
  cef()->Delete();
  return S_OK;
}

HRESULT XJSCefFrame::SelectAll() {
  cef()->SelectAll();
  return S_OK;
}

HRESULT XJSCefFrame::ViewSource() {
  cef()->ViewSource();
  return S_OK;
}

HRESULT XJSCefFrame::GetSource(IJSApiCefStringVisitor* visitor) {
  cef()->GetSource(wrapHostStringVisitor(visitor));
  return S_OK;
}

HRESULT XJSCefFrame::GetText(IJSApiCefStringVisitor* visitor) {
  cef()->GetText(wrapHostStringVisitor(visitor));
  return S_OK;
}

HRESULT XJSCefFrame::LoadRequest(IJSApiCefRequest* request) {
  cef()->LoadRequest(unwrapCefRequest(request));
  return S_OK;
}

HRESULT XJSCefFrame::LoadURL(const QString& url) {
  // The same fix-up as at browser creation, so a local page with "#" in its path loads either way.
  cef()->LoadURL(toCefString(escapeLocalUrlHash(url)));
  return S_OK;
}

HRESULT XJSCefFrame::ExecuteJavaScript(const QString& code, const QString& scriptUrl, int32_t startLine) {
  cef()->ExecuteJavaScript(toCefString(code), toCefString(scriptUrl), startLine);
  return S_OK;
}

bool XJSCefFrame::IsMain() { return cef()->IsMain(); }

bool XJSCefFrame::IsFocused() { return cef()->IsFocused(); }

QString XJSCefFrame::GetName() { return fromCefString(cef()->GetName()); }

int64_t XJSCefFrame::GetIdentifier() { return cef()->GetIdentifier(); }

HRESULT XJSCefFrame::GetParent(IJSApiCefFrame** out) { return wrapCefFrame(cef()->GetParent(), out); }

QString XJSCefFrame::GetURL() { return fromCefString(cef()->GetURL()); }

HRESULT XJSCefFrame::GetBrowser(IJSApiCefBrowser** out) { return wrapCefBrowser(cef()->GetBrowser(), out); }

HRESULT XJSCefFrame::SendProcessMessage(int32_t targetProcess, IJSApiCefProcessMessage* message) {
  cef()->SendProcessMessage(static_cast<CefProcessId>(targetProcess), unwrapCefProcessMessage(message));
  return S_OK;
}
