// The browser host wrapper's methods: CEF's browser host on the caller's thread, with the host's
// records converted on the way in and objects wrapped on the way out.
#include <map>
#include <vector>

#include "bridge/adapter_factories.h"
#include "bridge/browser.h"
#include "bridge/wrapper_factories.h"
#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_request.h"
#include "core/interfaces/jsapi_values.h"
#include "core/record_converters.h"
#include "include/cef_client.h"
#include "include/cef_drag_data.h"
#include "include/cef_request_context.h"

namespace {

// A host record converted into its CEF structure; false (and `to` untouched) for a null record.
template <class Record, class Cef>
bool convert(const Record* from, int (*converter)(const Record&, Cef*), Cef* to) {
  if (!from) return false;
  converter(*from, to);
  return true;
}

}  // namespace

HRESULT XJSCefBrowserHost::GetBrowser(IJSApiCefBrowser** out) { return wrapCefBrowser(cef()->GetBrowser(), out); }

HRESULT XJSCefBrowserHost::CloseBrowser(bool forceClose) {
  cef()->CloseBrowser(forceClose);
  return S_OK;
}

bool XJSCefBrowserHost::TryCloseBrowser() { return cef()->TryCloseBrowser(); }

HRESULT XJSCefBrowserHost::SetFocus(bool focus) {
  cef()->SetFocus(focus);
  return S_OK;
}

HWND XJSCefBrowserHost::GetWindowHandle() { return cef()->GetWindowHandle(); }

HWND XJSCefBrowserHost::GetOpenerWindowHandle() { return cef()->GetOpenerWindowHandle(); }

bool XJSCefBrowserHost::HasView() { return cef()->HasView(); }

HRESULT XJSCefBrowserHost::GetClient(IJSApiCefClient** out) {
  if (!out) return E_POINTER;
  return unwrapHostClient(cef()->GetClient(), out);
}

HRESULT XJSCefBrowserHost::GetRequestContext(IJSApiCefRequestContext** out) {
  return wrapCefRequestContext(cef()->GetRequestContext(), out);
}

double XJSCefBrowserHost::GetZoomLevel() { return cef()->GetZoomLevel(); }

HRESULT XJSCefBrowserHost::SetZoomLevel(double zoomLevel) {
  cef()->SetZoomLevel(zoomLevel);
  return S_OK;
}

HRESULT XJSCefBrowserHost::RunFileDialog(int32_t mode, const QString& title, const QString& defaultFilePath,
                                         const std::vector<QString>& acceptFilters, int32_t /*selectedFilter*/,
                                         IJSApiCefRunFileDialogCallback* callback) {
  // CEF's RunFileDialog takes no selected filter.
  std::vector<CefString> filters;
  toCefStringList(acceptFilters, &filters);
  cef()->RunFileDialog(static_cast<CefBrowserHost::FileDialogMode>(mode), toCefString(title),
                       toCefString(defaultFilePath), filters, wrapHostRunFileDialogCallback(callback));
  return S_OK;
}

HRESULT XJSCefBrowserHost::StartDownload(const QString& url) {
  cef()->StartDownload(toCefString(url));
  return S_OK;
}

HRESULT XJSCefBrowserHost::DownloadImage(const QString& imageUrl, bool isFavicon, uint32_t maxImageSize,
                                         bool bypassCache, IJSApiCefDownloadImageCallback* callback) {
  cef()->DownloadImage(toCefString(imageUrl), isFavicon, maxImageSize, bypassCache,
                       wrapHostDownloadImageCallback(callback));
  return S_OK;
}

HRESULT XJSCefBrowserHost::Print() {
  cef()->Print();
  return S_OK;
}

HRESULT XJSCefBrowserHost::PrintToPDF(const QString& path, const JSApiCefPdfPrintSettings* settings,
                                      IJSApiCefPdfPrintCallback* callback) {
  CefPdfPrintSettings cefSettings;
  if (!convert(settings, toCefPdfPrintSettings, &cefSettings)) return E_POINTER;
  cef()->PrintToPDF(toCefString(path), cefSettings, wrapHostPdfPrintCallback(callback));
  return S_OK;
}

HRESULT XJSCefBrowserHost::Find(int32_t /*identifier*/, const QString& searchText, bool forward, bool matchCase,
                                bool findNext) {
  // CEF numbers the searches itself; the host's identifier has nowhere to go.
  cef()->Find(toCefString(searchText), forward, matchCase, findNext);
  return S_OK;
}

HRESULT XJSCefBrowserHost::StopFinding(bool clearSelection) {
  cef()->StopFinding(clearSelection);
  return S_OK;
}

HRESULT XJSCefBrowserHost::ShowDevTools(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                        const JSApiCefBrowserSettings* settings,
                                        const JSApiCefPoint* inspectElementAt) {
  // A null record leaves CEF's default.
  CefWindowInfo cefWindowInfo;
  convert(windowInfo, toCefWindowInfo, &cefWindowInfo);
  CefBrowserSettings cefSettings;
  convert(settings, toCefBrowserSettings, &cefSettings);
  // A client of its own, with its own performance record: the tools' pages are not the browser's.
  CefRefPtr<CefClient> toolsClient = wrapHostClient(client);
  // No point inspects no element.
  CefPoint point;
  if (inspectElementAt) point.Set(inspectElementAt->x, inspectElementAt->y);
  cef()->ShowDevTools(cefWindowInfo, toolsClient, cefSettings, point);
  return S_OK;
}

HRESULT XJSCefBrowserHost::CloseDevTools() {
  cef()->CloseDevTools();
  return S_OK;
}

bool XJSCefBrowserHost::HasDevTools() { return cef()->HasDevTools(); }

HRESULT XJSCefBrowserHost::GetNavigationEntries(IJSApiCefNavigationEntryVisitor* visitor, bool currentOnly) {
  cef()->GetNavigationEntries(wrapHostNavigationEntryVisitor(visitor), currentOnly);
  return S_OK;
}

// CEF of this release has no such switch.
HRESULT XJSCefBrowserHost::SetMouseCursorChangeDisabled(bool /*disabled*/) { return S_OK; }

bool XJSCefBrowserHost::IsMouseCursorChangeDisabled() { return false; }

HRESULT XJSCefBrowserHost::ReplaceMisspelling(const QString& word) {
  cef()->ReplaceMisspelling(toCefString(word));
  return S_OK;
}

HRESULT XJSCefBrowserHost::AddWordToDictionary(const QString& word) {
  cef()->AddWordToDictionary(toCefString(word));
  return S_OK;
}

bool XJSCefBrowserHost::IsWindowRenderingDisabled() { return cef()->IsWindowRenderingDisabled(); }

HRESULT XJSCefBrowserHost::WasResized() {
  cef()->WasResized();
  return S_OK;
}

HRESULT XJSCefBrowserHost::WasHidden(bool hidden) {
  cef()->WasHidden(hidden);
  return S_OK;
}

HRESULT XJSCefBrowserHost::NotifyScreenInfoChanged() {
  cef()->NotifyScreenInfoChanged();
  return S_OK;
}

HRESULT XJSCefBrowserHost::Invalidate(int32_t type) {
  cef()->Invalidate(static_cast<CefBrowserHost::PaintElementType>(type));
  return S_OK;
}

HRESULT XJSCefBrowserHost::SendKeyEvent(const JSApiCefKeyEvent* event) {
  CefKeyEvent cefEvent;
  if (!convert(event, toCefKeyEvent, &cefEvent)) return E_POINTER;
  cef()->SendKeyEvent(cefEvent);
  return S_OK;
}

HRESULT XJSCefBrowserHost::SendMouseClickEvent(const JSApiCefMouseEvent* event, int32_t type, bool mouseUp,
                                               int32_t clickCount) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  cef()->SendMouseClickEvent(cefEvent, static_cast<CefBrowserHost::MouseButtonType>(type), mouseUp, clickCount);
  return S_OK;
}

HRESULT XJSCefBrowserHost::SendMouseMoveEvent(const JSApiCefMouseEvent* event, bool mouseLeave) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  cef()->SendMouseMoveEvent(cefEvent, mouseLeave);
  return S_OK;
}

HRESULT XJSCefBrowserHost::SendMouseWheelEvent(const JSApiCefMouseEvent* event, int32_t deltaX, int32_t deltaY) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  cef()->SendMouseWheelEvent(cefEvent, deltaX, deltaY);
  return S_OK;
}

HRESULT XJSCefBrowserHost::SendTouchEvent(const JSApiCefTouchEvent* event) {
  CefTouchEvent cefEvent;
  if (!convert(event, toCefTouchEvent, &cefEvent)) return E_POINTER;
  cef()->SendTouchEvent(cefEvent);
  return S_OK;
}

// CEF of this release takes focus through SetFocus only.
HRESULT XJSCefBrowserHost::SendFocusEvent(bool /*setFocus*/) { return S_OK; }

HRESULT XJSCefBrowserHost::SendCaptureLostEvent() {
  cef()->SendCaptureLostEvent();
  return S_OK;
}

HRESULT XJSCefBrowserHost::NotifyMoveOrResizeStarted() {
  cef()->NotifyMoveOrResizeStarted();
  return S_OK;
}

int32_t XJSCefBrowserHost::GetWindowlessFrameRate() { return cef()->GetWindowlessFrameRate(); }

HRESULT XJSCefBrowserHost::SetWindowlessFrameRate(int32_t frameRate) {
  cef()->SetWindowlessFrameRate(frameRate);
  return S_OK;
}

HRESULT XJSCefBrowserHost::ImeSetComposition(const QString& text,
                                             const std::vector<JSApiCefCompositionUnderline>& underlines,
                                             const JSApiCefRange* replacementRange,
                                             const JSApiCefRange* selectionRange) {
  CefRange cefReplacement, cefSelection;
  if (!convert(replacementRange, toCefRange, &cefReplacement) || !convert(selectionRange, toCefRange, &cefSelection))
    return E_POINTER;
  std::vector<CefCompositionUnderline> cefUnderlines;
  toCefCompositionUnderlines(underlines, &cefUnderlines);
  cef()->ImeSetComposition(toCefString(text), cefUnderlines, cefReplacement, cefSelection);
  return S_OK;
}

HRESULT XJSCefBrowserHost::ImeCommitText(const QString& text, const JSApiCefRange* replacementRange,
                                         int32_t relativeCursorPos) {
  CefRange cefReplacement;
  if (!convert(replacementRange, toCefRange, &cefReplacement)) return E_POINTER;
  cef()->ImeCommitText(toCefString(text), cefReplacement, relativeCursorPos);
  return S_OK;
}

HRESULT XJSCefBrowserHost::ImeFinishComposingText(bool keepSelection) {
  cef()->ImeFinishComposingText(keepSelection);
  return S_OK;
}

HRESULT XJSCefBrowserHost::ImeCancelComposition() {
  cef()->ImeCancelComposition();
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragTargetDragEnter(IJSApiCefDragData* dragData, const JSApiCefMouseEvent* event,
                                               int32_t allowedOps) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  // A null or foreign object reaches CEF as no drag data.
  cef()->DragTargetDragEnter(unwrapCefDragData(dragData), cefEvent,
                             static_cast<CefBrowserHost::DragOperationsMask>(allowedOps));
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragTargetDragOver(const JSApiCefMouseEvent* event, int32_t allowedOps) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  cef()->DragTargetDragOver(cefEvent, static_cast<CefBrowserHost::DragOperationsMask>(allowedOps));
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragTargetDragLeave() {
  cef()->DragTargetDragLeave();
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragTargetDrop(const JSApiCefMouseEvent* event) {
  CefMouseEvent cefEvent;
  if (!convert(event, toCefMouseEvent, &cefEvent)) return E_POINTER;
  cef()->DragTargetDrop(cefEvent);
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragSourceEndedAt(int32_t x, int32_t y, int32_t op) {
  cef()->DragSourceEndedAt(x, y, static_cast<CefBrowserHost::DragOperationsMask>(op));
  return S_OK;
}

HRESULT XJSCefBrowserHost::DragSourceSystemDragEnded() {
  cef()->DragSourceSystemDragEnded();
  return S_OK;
}

HRESULT XJSCefBrowserHost::GetVisibleNavigationEntry(IJSApiCefNavigationEntry** out) {
  return wrapCefNavigationEntry(cef()->GetVisibleNavigationEntry(), out);
}

HRESULT XJSCefBrowserHost::SetAccessibilityState(int32_t state) {
  cef()->SetAccessibilityState(static_cast<cef_state_t>(state));
  return S_OK;
}

HRESULT XJSCefBrowserHost::SetAutoResizeEnabled(bool enabled, const JSApiCefSize* minSize,
                                                const JSApiCefSize* maxSize) {
  CefSize cefMin, cefMax;
  if (!convert(minSize, toCefSize, &cefMin) || !convert(maxSize, toCefSize, &cefMax)) return E_POINTER;
  cef()->SetAutoResizeEnabled(enabled, cefMin, cefMax);
  return S_OK;
}

// CEF's extensions are not offered to the host.
HRESULT XJSCefBrowserHost::GetExtension(IUnknown** /*out*/) { return S_OK; }

bool XJSCefBrowserHost::IsBackgroundHost() { return cef()->IsBackgroundHost(); }

bool XJSCefBrowserHost::HostExtension1(int32_t value) { return cef()->HostExtension1(value); }

HRESULT XJSCefBrowserHost::SetPerfReportRate(int32_t rate) {
  CefRefPtr<CefClient> client = cef()->GetClient();
  // Only the library's own client keeps a performance record.
  if (auto* own = dynamic_cast<XCefClient*>(client.get())) own->SetPerfReportRate(rate);
  return S_OK;
}

HRESULT XJSCefBrowserHost::SetProxy(const std::map<QString, QString>& settings) {
  static const QString kProxy = QStringLiteral("proxy");
  XJSComPtr<IJSApiCefRequestContext> context;
  static_cast<IJSApiCefBrowserHost*>(this)->GetRequestContext(context.put());
  if (!context) return E_FAIL;
  // What CEF says of the preference is not the host's to hear: the answer follows the map alone.
  QString error;
  if (settings.empty()) {
    // No value restores the preference's default.
    context->SetPreference(kProxy, nullptr, error);
    return S_FALSE;
  }
  // Without a ready service there is no value to set; the proxy stays as it was rather than being
  // reset, which a missing value would do.
  XJSComPtr<XJCXS_RefCountWarp<XFrameport>> service(referenceServiceInstance());
  if (!service) return E_FAIL;
  XJSComPtr<IJSApiCefDictionaryValue> dictionary;
  service->CreateDictionaryValue(dictionary.put());
  XJSComPtr<IJSApiCefValue> value;
  service->CreateValue(value.put());
  if (!dictionary || !value) return E_FAIL;
  // The pairs go as the host gives them, in the map's key order.
  for (const auto& pair : settings) dictionary->SetString(pair.first, pair.second);
  value->SetDictionary(dictionary.get());
  context->SetPreference(kProxy, value.get(), error);
  return S_OK;
}

HRESULT XJSCefBrowserHost::WasResized(int32_t /*unused*/) { return static_cast<IJSApiCefBrowserHost*>(this)->WasResized(); }

HRESULT XJSCefBrowserHost::Reserved(int32_t /*unused*/) { return S_OK; }
