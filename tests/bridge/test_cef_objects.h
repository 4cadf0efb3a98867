// Test-side objects of the CEF interfaces whose objects the runtime only makes inside events, or
// keeps references to itself: every method answers an empty value. Written from the stand-in's
// declarations.
#pragma once

#include "include/cef_base.h"
#include "include/cef_auth_callback.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_cookie.h"
#include "include/cef_dialog_handler.h"
#include "include/cef_dom.h"
#include "include/cef_download_handler.h"
#include "include/cef_download_item.h"
#include "include/cef_frame.h"
#include "include/cef_image.h"
#include "include/cef_jsdialog_handler.h"
#include "include/cef_menu_model.h"
#include "include/cef_navigation_entry.h"
#include "include/cef_permission_handler.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_handler.h"
#include "include/cef_ssl_info.h"
#include "include/cef_ssl_status.h"
#include "include/cef_stream.h"
#include "include/cef_task.h"
#include "include/cef_x509_certificate.h"
#include "include/wrapper/cef_message_router.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class TestCefDownloadItem : public CefDownloadItem {
 public:
  bool IsValid() override { return {}; }
  bool IsInProgress() override { return {}; }
  bool IsComplete() override { return {}; }
  bool IsCanceled() override { return {}; }
  int64 GetCurrentSpeed() override { return {}; }
  int GetPercentComplete() override { return {}; }
  int64 GetTotalBytes() override { return {}; }
  int64 GetReceivedBytes() override { return {}; }
  CefTime GetStartTime() override { return {}; }
  CefTime GetEndTime() override { return {}; }
  CefString GetFullPath() override { return {}; }
  uint32 GetId() override { return {}; }
  CefString GetURL() override { return {}; }
  CefString GetOriginalUrl() override { return {}; }
  CefString GetSuggestedFileName() override { return {}; }
  CefString GetContentDisposition() override { return {}; }
  CefString GetMimeType() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefDownloadItem);
};

class TestCefBrowser : public CefBrowser {
 public:
  bool IsValid() override { return {}; }
  CefRefPtr<CefBrowserHost> GetHost() override { return {}; }
  bool CanGoBack() override { return {}; }
  void GoBack() override {}
  bool CanGoForward() override { return {}; }
  void GoForward() override {}
  bool IsLoading() override { return {}; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return {}; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return {}; }
  bool IsPopup() override { return {}; }
  bool HasDocument() override { return {}; }
  CefRefPtr<CefFrame> GetMainFrame() override { return {}; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return {}; }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return {}; }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override { return {}; }
  size_t GetFrameCount() override { return {}; }
  void GetFrameIdentifiers(std::vector<int64>& identifiers) override {}
  void GetFrameNames(std::vector<CefString>& names) override {}
  bool BrowserExtension1(const CefString& text) override { return {}; }
  bool BrowserExtension2(const CefString& a, const CefString& b, const CefString& c, const CefString& flag, const std::vector<CefString>& list1, const std::vector<CefString>& list2) override { return {}; }
  bool BrowserExtension3(const CefString& text) override { return {}; }
  void BrowserExtension4() override {}
  IMPLEMENT_REFCOUNTING(TestCefBrowser);
};

class TestCefBrowserHost : public CefBrowserHost {
 public:
  CefRefPtr<CefBrowser> GetBrowser() override { return {}; }
  void CloseBrowser(bool force_close) override {}
  bool TryCloseBrowser() override { return {}; }
  void SetFocus(bool focus) override {}
  CefWindowHandle GetWindowHandle() override { return {}; }
  CefWindowHandle GetOpenerWindowHandle() override { return {}; }
  bool HasView() override { return {}; }
  CefRefPtr<CefClient> GetClient() override { return {}; }
  CefRefPtr<CefRequestContext> GetRequestContext() override { return {}; }
  double GetZoomLevel() override { return {}; }
  void SetZoomLevel(double zoomLevel) override {}
  void RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path, const std::vector<CefString>& accept_filters, CefRefPtr<CefRunFileDialogCallback> callback) override {}
  void StartDownload(const CefString& url) override {}
  void DownloadImage(const CefString& image_url, bool is_favicon, uint32 max_image_size, bool bypass_cache, CefRefPtr<CefDownloadImageCallback> callback) override {}
  void Print() override {}
  void PrintToPDF(const CefString& path, const CefPdfPrintSettings& settings, CefRefPtr<CefPdfPrintCallback> callback) override {}
  void Find(const CefString& searchText, bool forward, bool matchCase, bool findNext) override {}
  void StopFinding(bool clearSelection) override {}
  void ShowDevTools(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefBrowserSettings& settings, const CefPoint& inspect_element_at) override {}
  void CloseDevTools() override {}
  bool HasDevTools() override { return {}; }
  void GetNavigationEntries(CefRefPtr<CefNavigationEntryVisitor> visitor, bool current_only) override {}
  void ReplaceMisspelling(const CefString& word) override {}
  void AddWordToDictionary(const CefString& word) override {}
  bool IsWindowRenderingDisabled() override { return {}; }
  void WasResized() override {}
  void WasHidden(bool hidden) override {}
  void NotifyScreenInfoChanged() override {}
  void Invalidate(PaintElementType type) override {}
  void SendExternalBeginFrame() override {}
  void SendKeyEvent(const CefKeyEvent& event) override {}
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) override {}
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override {}
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override {}
  void SendTouchEvent(const CefTouchEvent& event) override {}
  void SendCaptureLostEvent() override {}
  void NotifyMoveOrResizeStarted() override {}
  int GetWindowlessFrameRate() override { return {}; }
  void SetWindowlessFrameRate(int frame_rate) override {}
  void ImeSetComposition(const CefString& text, const std::vector<CefCompositionUnderline>& underlines, const CefRange& replacement_range, const CefRange& selection_range) override {}
  void ImeCommitText(const CefString& text, const CefRange& replacement_range, int relative_cursor_pos) override {}
  void ImeFinishComposingText(bool keep_selection) override {}
  void ImeCancelComposition() override {}
  void DragTargetDragEnter(CefRefPtr<CefDragData> drag_data, const CefMouseEvent& event, DragOperationsMask allowed_ops) override {}
  void DragTargetDragOver(const CefMouseEvent& event, DragOperationsMask allowed_ops) override {}
  void DragTargetDragLeave() override {}
  void DragTargetDrop(const CefMouseEvent& event) override {}
  void DragSourceEndedAt(int x, int y, DragOperationsMask op) override {}
  void DragSourceSystemDragEnded() override {}
  CefRefPtr<CefNavigationEntry> GetVisibleNavigationEntry() override { return {}; }
  void SetAccessibilityState(cef_state_t accessibility_state) override {}
  void SetAutoResizeEnabled(bool enabled, const CefSize& min_size, const CefSize& max_size) override {}
  bool IsBackgroundHost() override { return {}; }
  void SetAudioMuted(bool mute) override {}
  bool IsAudioMuted() override { return {}; }
  bool HostExtension1(int value) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefBrowserHost);
};

class TestCefFrame : public CefFrame {
 public:
  bool IsValid() override { return {}; }
  void Undo() override {}
  void Redo() override {}
  void Cut() override {}
  void Copy() override {}
  void Paste() override {}
  void Delete() override {}
  void SelectAll() override {}
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor> visitor) override {}
  void GetText(CefRefPtr<CefStringVisitor> visitor) override {}
  void LoadRequest(CefRefPtr<CefRequest> request) override {}
  void LoadURL(const CefString& url) override {}
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override {}
  bool IsMain() override { return {}; }
  bool IsFocused() override { return {}; }
  CefString GetName() override { return {}; }
  int64 GetIdentifier() override { return {}; }
  CefRefPtr<CefFrame> GetParent() override { return {}; }
  CefString GetURL() override { return {}; }
  CefRefPtr<CefBrowser> GetBrowser() override { return {}; }
  CefRefPtr<CefV8Context> GetV8Context() override { return {}; }
  void VisitDOM(CefRefPtr<CefDOMVisitor> visitor) override {}
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client) override { return {}; }
  void SendProcessMessage(CefProcessId target_process, CefRefPtr<CefProcessMessage> message) override {}
  IMPLEMENT_REFCOUNTING(TestCefFrame);
};

// A browser that answers its identifier, and is the same as any browser of that identifier.
class NumberedCefBrowser : public TestCefBrowser {
 public:
  explicit NumberedCefBrowser(int id) : id_(id) {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }

 private:
  const int id_;
};

// A frame that answers its identifier and whether it is the main frame.
class NumberedCefFrame : public TestCefFrame {
 public:
  explicit NumberedCefFrame(int64 id, bool main = false) : id_(id), main_(main) {}
  int64 GetIdentifier() override { return id_; }
  bool IsMain() override { return main_; }

 private:
  const int64 id_;
  const bool main_;
};

class TestCefNavigationEntry : public CefNavigationEntry {
 public:
  bool IsValid() override { return {}; }
  CefString GetURL() override { return {}; }
  CefString GetDisplayURL() override { return {}; }
  CefString GetOriginalURL() override { return {}; }
  CefString GetTitle() override { return {}; }
  TransitionType GetTransitionType() override { return {}; }
  bool HasPostData() override { return {}; }
  CefTime GetCompletionTime() override { return {}; }
  int GetHttpStatusCode() override { return {}; }
  CefRefPtr<CefSSLStatus> GetSSLStatus() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefNavigationEntry);
};

class TestCefDOMNode : public CefDOMNode {
 public:
  Type GetType() override { return {}; }
  bool IsText() override { return {}; }
  bool IsElement() override { return {}; }
  bool IsEditable() override { return {}; }
  bool IsFormControlElement() override { return {}; }
  CefString GetFormControlElementType() override { return {}; }
  bool IsSame(CefRefPtr<CefDOMNode> that) override { return {}; }
  CefString GetName() override { return {}; }
  CefString GetValue() override { return {}; }
  bool SetValue(const CefString& value) override { return {}; }
  CefString GetAsMarkup() override { return {}; }
  CefRefPtr<CefDOMDocument> GetDocument() override { return {}; }
  CefRefPtr<CefDOMNode> GetParent() override { return {}; }
  CefRefPtr<CefDOMNode> GetPreviousSibling() override { return {}; }
  CefRefPtr<CefDOMNode> GetNextSibling() override { return {}; }
  bool HasChildren() override { return {}; }
  CefRefPtr<CefDOMNode> GetFirstChild() override { return {}; }
  CefRefPtr<CefDOMNode> GetLastChild() override { return {}; }
  CefString GetElementTagName() override { return {}; }
  bool HasElementAttributes() override { return {}; }
  bool HasElementAttribute(const CefString& attrName) override { return {}; }
  CefString GetElementAttribute(const CefString& attrName) override { return {}; }
  void GetElementAttributes(AttributeMap& attrMap) override {}
  bool SetElementAttribute(const CefString& attrName, const CefString& value) override { return {}; }
  CefString GetElementInnerText() override { return {}; }
  CefRect GetElementBounds() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefDOMNode);
};

class TestCefTaskRunner : public CefTaskRunner {
 public:
  bool IsSame(CefRefPtr<CefTaskRunner> that) override { return {}; }
  bool BelongsToCurrentThread() override { return {}; }
  bool BelongsToThread(CefThreadId threadId) override { return {}; }
  bool PostTask(CefRefPtr<CefTask> task) override { return {}; }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefTaskRunner);
};

class TestCefSSLInfo : public CefSSLInfo {
 public:
  cef_cert_status_t GetCertStatus() override { return {}; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefSSLInfo);
};

class TestCefSSLStatus : public CefSSLStatus {
 public:
  bool IsSecureConnection() override { return {}; }
  cef_cert_status_t GetCertStatus() override { return {}; }
  int GetSSLVersion() override { return {}; }
  int GetContentStatus() override { return {}; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefSSLStatus);
};

class TestCefX509Certificate : public CefX509Certificate {
 public:
  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return {}; }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return {}; }
  CefRefPtr<CefBinaryValue> GetSerialNumber() override { return {}; }
  CefTime GetValidStart() override { return {}; }
  CefTime GetValidExpiry() override { return {}; }
  CefRefPtr<CefBinaryValue> GetDEREncoded() override { return {}; }
  CefRefPtr<CefBinaryValue> GetPEMEncoded() override { return {}; }
  size_t GetIssuerChainSize() override { return {}; }
  void GetDEREncodedIssuerChain(IssuerChainBinaryList& chain) override {}
  void GetPEMEncodedIssuerChain(IssuerChainBinaryList& chain) override {}
  IMPLEMENT_REFCOUNTING(TestCefX509Certificate);
};

class TestCefX509CertPrincipal : public CefX509CertPrincipal {
 public:
  CefString GetDisplayName() override { return {}; }
  CefString GetCommonName() override { return {}; }
  CefString GetLocalityName() override { return {}; }
  CefString GetStateOrProvinceName() override { return {}; }
  CefString GetCountryName() override { return {}; }
  void GetStreetAddresses(std::vector<CefString>& addresses) override {}
  void GetOrganizationNames(std::vector<CefString>& names) override {}
  void GetOrganizationUnitNames(std::vector<CefString>& names) override {}
  void GetDomainComponents(std::vector<CefString>& components) override {}
  IMPLEMENT_REFCOUNTING(TestCefX509CertPrincipal);
};

class TestCefAuthCallback : public CefAuthCallback {
 public:
  void Continue(const CefString& username, const CefString& password) override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefAuthCallback);
};

class TestCefBeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  void Continue(const CefString& download_path, bool show_dialog) override {}
  IMPLEMENT_REFCOUNTING(TestCefBeforeDownloadCallback);
};

class TestCefCallback : public CefCallback {
 public:
  void Continue() override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefCallback);
};

class TestCefDownloadItemCallback : public CefDownloadItemCallback {
 public:
  void Cancel() override {}
  void Pause() override {}
  void Resume() override {}
  IMPLEMENT_REFCOUNTING(TestCefDownloadItemCallback);
};

class TestCefFileDialogCallback : public CefFileDialogCallback {
 public:
  void Continue(const std::vector<CefString>& file_paths) override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefFileDialogCallback);
};

class TestCefJSDialogCallback : public CefJSDialogCallback {
 public:
  void Continue(bool success, const CefString& user_input) override {}
  IMPLEMENT_REFCOUNTING(TestCefJSDialogCallback);
};

class TestCefMediaAccessCallback : public CefMediaAccessCallback {
 public:
  void Continue(uint32 allowed_permissions) override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefMediaAccessCallback);
};

class TestCefRequestCallback : public CefRequestCallback {
 public:
  void Continue(bool allow) override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefRequestCallback);
};

class TestCefResourceReadCallback : public CefResourceReadCallback {
 public:
  void Continue(int bytes_read) override {}
  IMPLEMENT_REFCOUNTING(TestCefResourceReadCallback);
};

class TestCefResourceSkipCallback : public CefResourceSkipCallback {
 public:
  void Continue(int64 bytes_skipped) override {}
  IMPLEMENT_REFCOUNTING(TestCefResourceSkipCallback);
};

class TestCefRunContextMenuCallback : public CefRunContextMenuCallback {
 public:
  void Continue(int command_id, cef_event_flags_t event_flags) override {}
  void Cancel() override {}
  IMPLEMENT_REFCOUNTING(TestCefRunContextMenuCallback);
};

class TestCefContextMenuParams : public CefContextMenuParams {
 public:
  int GetXCoord() override { return {}; }
  int GetYCoord() override { return {}; }
  TypeFlags GetTypeFlags() override { return {}; }
  CefString GetLinkUrl() override { return {}; }
  CefString GetUnfilteredLinkUrl() override { return {}; }
  CefString GetSourceUrl() override { return {}; }
  bool HasImageContents() override { return {}; }
  CefString GetTitleText() override { return {}; }
  CefString GetPageUrl() override { return {}; }
  CefString GetFrameUrl() override { return {}; }
  CefString GetFrameCharset() override { return {}; }
  MediaType GetMediaType() override { return {}; }
  MediaStateFlags GetMediaStateFlags() override { return {}; }
  CefString GetSelectionText() override { return {}; }
  CefString GetMisspelledWord() override { return {}; }
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override { return {}; }
  bool IsEditable() override { return {}; }
  bool IsSpellCheckEnabled() override { return {}; }
  EditStateFlags GetEditStateFlags() override { return {}; }
  bool IsCustomMenu() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefContextMenuParams);
};

class TestCefImage : public CefImage {
 public:
  bool IsEmpty() override { return {}; }
  bool IsSame(CefRefPtr<CefImage> that) override { return {}; }
  size_t GetWidth() override { return {}; }
  size_t GetHeight() override { return {}; }
  bool HasRepresentation(float scale_factor) override { return {}; }
  bool AddBitmap(float, int, int, cef_color_type_t, cef_alpha_type_t, const void*, size_t) override { return {}; }
  bool AddPNG(float, const void*, size_t) override { return {}; }
  bool AddJPEG(float, const void*, size_t) override { return {}; }
  bool RemoveRepresentation(float) override { return {}; }
  bool GetRepresentationInfo(float, float&, int&, int&) override { return {}; }
  CefRefPtr<CefBinaryValue> GetAsBitmap(float, cef_color_type_t, cef_alpha_type_t, int&, int&) override { return {}; }
  CefRefPtr<CefBinaryValue> GetAsPNG(float, bool, int&, int&) override { return {}; }
  CefRefPtr<CefBinaryValue> GetAsJPEG(float, int, int&, int&) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefImage);
};

class TestCefMessageRouterBrowserSideCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  void Success(const CefString& response) override {}
  void Failure(int error_code, const CefString& error_message) override {}
  IMPLEMENT_REFCOUNTING(TestCefMessageRouterBrowserSideCallback);
};

class TestCefCookieManager : public CefCookieManager {
 public:
  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override { return {}; }
  bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) override { return {}; }
  bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) override { return {}; }
  bool DeleteCookies(const CefString& url, const CefString& cookie_name, CefRefPtr<CefDeleteCookiesCallback> callback) override { return {}; }
  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override { return {}; }
  bool CookieManagerExtension1(bool flag) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefCookieManager);
};

class TestCefRequestContext : public CefRequestContext {
 public:
  bool IsSame(CefRefPtr<CefRequestContext> other) override { return {}; }
  bool IsSharingWith(CefRefPtr<CefRequestContext> other) override { return {}; }
  bool IsGlobal() override { return {}; }
  CefRefPtr<CefRequestContextHandler> GetHandler() override { return {}; }
  CefString GetCachePath() override { return {}; }
  CefRefPtr<CefCookieManager> GetCookieManager(CefRefPtr<CefCompletionCallback> callback) override { return {}; }
  bool RegisterSchemeHandlerFactory(const CefString& scheme_name, const CefString& domain_name, CefRefPtr<CefSchemeHandlerFactory> factory) override { return {}; }
  bool ClearSchemeHandlerFactories() override { return {}; }
  bool HasPreference(const CefString& name) override { return {}; }
  CefRefPtr<CefValue> GetPreference(const CefString& name) override { return {}; }
  CefRefPtr<CefDictionaryValue> GetAllPreferences(bool include_defaults) override { return {}; }
  bool CanSetPreference(const CefString& name) override { return {}; }
  bool SetPreference(const CefString& name, CefRefPtr<CefValue> value, CefString& error) override { return {}; }
  void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) override {}
  void ClearHttpAuthCredentials(CefRefPtr<CefCompletionCallback> callback) override {}
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override {}
  void ResolveHost(const CefString& origin, CefRefPtr<CefResolveCallback> callback) override {}
  void LoadExtension(const CefString& root_directory, CefRefPtr<CefDictionaryValue> manifest, CefRefPtr<CefExtensionHandler> handler) override {}
  bool DidLoadExtension(const CefString& extension_id) override { return {}; }
  bool HasExtension(const CefString& extension_id) override { return {}; }
  bool GetExtensions(std::vector<CefString>& extension_ids) override { return {}; }
  CefRefPtr<CefExtension> GetExtension(const CefString& extension_id) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefRequestContext);
};

class TestCefWriteHandler : public CefWriteHandler {
 public:
  size_t Write(const void* ptr, size_t size, size_t n) override { return {}; }
  int Seek(int64 offset, int whence) override { return {}; }
  int64 Tell() override { return {}; }
  int Flush() override { return {}; }
  bool MayBlock() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestCefWriteHandler);
};

class TestCefMenuModelDelegate : public CefMenuModelDelegate {
 public:
  void ExecuteCommand(CefRefPtr<CefMenuModel> menu_model, int command_id, cef_event_flags_t event_flags) override {}
  IMPLEMENT_REFCOUNTING(TestCefMenuModelDelegate);
};

#pragma GCC diagnostic pop
