// A host client that records every call it gets as one line of text, "Name(arg, arg, ...)", and
// answers as its test says. Built on the host header set alone, for unit tests, end-to-end tests and
// the sample host. Arguments are written as:
//   an object (any interface pointer): "@", or "null"; the client keeps a reference to each until
//     takeKept() hands them over, so a test can see what the library still holds once the call is done;
//   text: 'text'; bool: true/false; numbers in decimal; other pointers (buffers, handles): "ptr"/"null";
//   bool*, int*, int64_t*, QString*: "*" and the value found on entry, "null" for a null pointer;
//   records: their fields in braces; lists: their elements in brackets.
// On its way out it writes answers.flag into every bool*, answers.number into every int*, the answer
// records into records it is given to fill, and the answer objects into out-parameters.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/interfaces/jsapi_host.h"
#include "host_object.h"

// Its count is TestHostObject's: only observed; the test owns the object.
class RecordingHostClient : public TestHostObject<IJSApiCefClient> {
 public:
  struct Answers {
    bool flag = false;
    int number = 0;
    QString text;  // for QString* questions
    JSApiCefRect rect;
    JSApiCefScreenInfo screenInfo;
    // Handed out with one reference each (the receiver's); not owned by the client.
    IJSApiCefClient* client = nullptr;
    IJSApiCefDictionaryValue* extraInfo = nullptr;
    IJSApiCefResourceRequestHandler* resourceRequestHandler = nullptr;
  };
  Answers answers;

  RecordingHostClient() = default;
  RecordingHostClient(const RecordingHostClient&) = delete;
  RecordingHostClient& operator=(const RecordingHostClient&) = delete;
  virtual ~RecordingHostClient() { releaseKept(); }

  // The calls so far, in order.
  QStringList calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }
  // The calls whose name is name.
  QStringList callsOf(const QString& name) const {
    QStringList found;
    for (const QString& call : calls())
      if (call.startsWith(name + QLatin1Char('('))) found << call;
    return found;
  }
  // The objects kept from the calls so far, with their references, which become the caller's.
  std::vector<IUnknown*> takeKept() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<IUnknown*> kept;
    kept.swap(kept_);
    return kept;
  }
  void releaseKept() {
    for (IUnknown* object : takeKept()) object->Release();
  }
  // Writes entry among the calls, where it happened between them (what the test saw besides the host).
  void note(const QString& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_ << entry;
  }

 protected:
  // How an object argument is written (never null): "@", unless a subclass tells objects apart.
  virtual QString describeObject(IUnknown* object) {
    (void)object;
    return QStringLiteral("@");
  }

 public:
  HRESULT OnLoadingStateChange(IJSApiCefBrowser* browser, bool isLoading, bool canGoBack,
                               bool canGoForward) override {
    return record("OnLoadingStateChange", browser, isLoading, canGoBack, canGoForward);
  }
  HRESULT OnLoadStart(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int transitionType) override {
    return record("OnLoadStart", browser, frame, transitionType);
  }
  HRESULT OnLoadEnd(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int httpStatusCode) override {
    return record("OnLoadEnd", browser, frame, httpStatusCode);
  }
  HRESULT OnLoadError(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int errorCode, const QString& errorText,
                      const QString& failedUrl) override {
    return record("OnLoadError", browser, frame, errorCode, errorText, failedUrl);
  }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const int* sourceProcess,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    return record("OnProcessMessageReceived", browser, frame, sourceProcess, message, handled);
  }
  HRESULT OnCustomMessage(const QString& message) override { return record("OnCustomMessage", message); }
  HRESULT OnCustomEvent(int32_t a, int32_t b, int32_t c, int32_t d) override {
    return record("OnCustomEvent", a, b, c, d);
  }
  HRESULT OnBeforePopup(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& targetUrl,
                        const QString& targetFrameName, int targetDisposition, bool userGesture,
                        const JSApiCefPopupFeatures* features, JSApiCefWindowInfo* windowInfo,
                        IJSApiCefClient** client, JSApiCefBrowserSettings* settings,
                        IJSApiCefDictionaryValue** extraInfo, bool* noJavascriptAccess, bool* result) override {
    return record("OnBeforePopup", browser, frame, targetUrl, targetFrameName, targetDisposition, userGesture, features,
                  Opaque{windowInfo}, client, Opaque{settings}, extraInfo, noJavascriptAccess, result);
  }
  HRESULT OnAfterCreated(IJSApiCefBrowser* browser) override { return record("OnAfterCreated", browser); }
  HRESULT DoClose(IJSApiCefBrowser* browser, bool* destroyWindow, bool* result) override {
    return record("DoClose", browser, destroyWindow, result);
  }
  HRESULT OnBeforeClose(IJSApiCefBrowser* browser) override { return record("OnBeforeClose", browser); }
  HRESULT OnBeforeDownload(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item, const QString& suggestedName,
                           IJSApiCefBeforeDownloadCallback* callback) override {
    return record("OnBeforeDownload", browser, item, suggestedName, callback);
  }
  HRESULT OnDownloadUpdated(IJSApiCefBrowser* browser, IJSApiCefDownloadItem* item,
                            IJSApiCefDownloadItemCallback* callback) override {
    return record("OnDownloadUpdated", browser, item, callback);
  }
  HRESULT OnJSDialog(IJSApiCefBrowser* browser, const QString& originUrl, const QString& acceptLang, int dialogType,
                     const QString& messageText, const QString& defaultPromptText, IJSApiCefJSDialogCallback* callback,
                     bool* suppressMessage, bool* result) override {
    return record("OnJSDialog", browser, originUrl, acceptLang, dialogType, messageText, defaultPromptText, callback,
                  suppressMessage, result);
  }
  HRESULT OnPreKeyEvent(IJSApiCefBrowser* browser, const JSApiCefKeyEvent* event, MSG* osEvent,
                        bool* isKeyboardShortcut, bool* result) override {
    return record("OnPreKeyEvent", browser, event, Opaque{osEvent}, isKeyboardShortcut, result);
  }
  HRESULT OnKeyEvent(IJSApiCefBrowser* browser, const JSApiCefKeyEvent* event, MSG* osEvent, bool* result) override {
    return record("OnKeyEvent", browser, event, Opaque{osEvent}, result);
  }
  HRESULT OnFileDialog(IJSApiCefBrowser* browser, int mode, const QString& title, const QString& defaultFilePath,
                       const std::vector<QString>* acceptFilters, IJSApiCefFileDialogCallback* callback,
                       bool* result) override {
    return record("OnFileDialog", browser, mode, title, defaultFilePath, acceptFilters, callback, result);
  }
  HRESULT GetViewRect(IJSApiCefBrowser* browser, JSApiCefRect* rect, bool* result) override {
    return record("GetViewRect", browser, Filled<JSApiCefRect>{rect}, result);
  }
  HRESULT OnPaint(IJSApiCefBrowser* browser, int elementType, const std::vector<JSApiCefRect>* dirtyRects,
                  const void* buffer, int width, int height) override {
    return record("OnPaint", browser, elementType, dirtyRects, Opaque{buffer}, width, height);
  }
  HRESULT GetRootScreenRect(IJSApiCefBrowser* browser, JSApiCefRect* rect, bool* result) override {
    return record("GetRootScreenRect", browser, Filled<JSApiCefRect>{rect}, result);
  }
  HRESULT GetScreenPoint(IJSApiCefBrowser* browser, int viewX, int viewY, int* screenX, int* screenY,
                         bool* result) override {
    return record("GetScreenPoint", browser, viewX, viewY, screenX, screenY, result);
  }
  HRESULT GetScreenInfo(IJSApiCefBrowser* browser, JSApiCefScreenInfo* info, bool* result) override {
    return record("GetScreenInfo", browser, Filled<JSApiCefScreenInfo>{info}, result);
  }
  HRESULT OnPopupShow(IJSApiCefBrowser* browser, bool show) override { return record("OnPopupShow", browser, show); }
  HRESULT OnPopupSize(IJSApiCefBrowser* browser, const JSApiCefRect* rect) override {
    return record("OnPopupSize", browser, rect);
  }
  HRESULT OnImeCompositionRangeChanged(IJSApiCefBrowser* browser, const JSApiCefRange* selectedRange,
                                       const std::vector<JSApiCefRect>* characterBounds) override {
    return record("OnImeCompositionRangeChanged", browser, selectedRange, characterBounds);
  }
  HRESULT OnCursorChange(IJSApiCefBrowser* browser, HCURSOR cursor, int cursorType,
                         const JSApiCefCursorInfo* customCursorInfo) override {
    return record("OnCursorChange", browser, Opaque{cursor}, cursorType, customCursorInfo);
  }
  HRESULT StartDragging(IJSApiCefBrowser* browser, IJSApiCefDragData* dragData, int allowedOps, int x, int y,
                        bool* result) override {
    return record("StartDragging", browser, dragData, allowedOps, x, y, result);
  }
  HRESULT UpdateDragCursor(IJSApiCefBrowser* browser, int operation) override {
    return record("UpdateDragCursor", browser, operation);
  }
  HRESULT OnVirtualKeyboardRequested(IJSApiCefBrowser* browser, int inputMode) override {
    return record("OnVirtualKeyboardRequested", browser, inputMode);
  }
  HRESULT OnRenderViewReady(IJSApiCefBrowser* browser) override { return record("OnRenderViewReady", browser); }
  HRESULT OnRenderProcessTerminated(IJSApiCefBrowser* browser, int status) override {
    return record("OnRenderProcessTerminated", browser, status);
  }
  HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                    bool isNavigation, bool isDownload, const QString& requestInitiator,
                                    bool* disableDefaultHandling, IJSApiCefResourceRequestHandler** handler) override {
    return record("GetResourceRequestHandler", browser, frame, request, isNavigation, isDownload, requestInitiator,
                  disableDefaultHandling, handler);
  }
  HRESULT OnDocumentAvailableInMainFrame(IJSApiCefBrowser* browser) override {
    return record("OnDocumentAvailableInMainFrame", browser);
  }
  HRESULT Unused36() override { return record("Unused36"); }
  HRESULT OnOpenURLFromTab(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& targetUrl,
                           int targetDisposition, bool userGesture, bool* result) override {
    return record("OnOpenURLFromTab", browser, frame, targetUrl, targetDisposition, userGesture, result);
  }
  HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                         bool userGesture, bool isRedirect, bool* cancel) override {
    return record("OnBeforeBrowse", browser, frame, request, userGesture, isRedirect, cancel);
  }
  HRESULT Unused39() override { return record("Unused39"); }
  HRESULT Unused40() override { return record("Unused40"); }
  HRESULT GetAuthCredentials(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, bool isProxy, const QString& host,
                             int port, const QString& realm, const QString& scheme, IJSApiCefAuthCallback* callback,
                             bool* result) override {
    return record("GetAuthCredentials", browser, frame, isProxy, host, port, realm, scheme, callback, result);
  }
  HRESULT OnCertificateError(IJSApiCefBrowser* browser, int certError, const QString& requestUrl,
                             IJSApiCefSSLInfo* sslInfo, IJSApiCefRequestCallback* callback, bool* result) override {
    return record("OnCertificateError", browser, certError, requestUrl, sslInfo, callback, result);
  }
  HRESULT OnDragEnter(IJSApiCefBrowser* browser, IJSApiCefDragData* dragData, int mask, bool* result) override {
    return record("OnDragEnter", browser, dragData, mask, result);
  }
  HRESULT OnDraggableRegionsChanged(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                    const std::vector<JSApiCefDraggableRegion>* regions) override {
    return record("OnDraggableRegionsChanged", browser, frame, regions);
  }
  HRESULT OnTitleChange(IJSApiCefBrowser* browser, const QString& title) override {
    return record("OnTitleChange", browser, title);
  }
  HRESULT OnFaviconURLChange(IJSApiCefBrowser* browser, const std::vector<QString>* iconUrls) override {
    return record("OnFaviconURLChange", browser, iconUrls);
  }
  HRESULT OnAddressChange(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& url) override {
    return record("OnAddressChange", browser, frame, url);
  }
  HRESULT OnFullscreenModeChange(IJSApiCefBrowser* browser, bool fullscreen) override {
    return record("OnFullscreenModeChange", browser, fullscreen);
  }
  HRESULT OnConsoleMessage(IJSApiCefBrowser* browser, int level, const QString& message, const QString& source,
                           int line, bool* result) override {
    return record("OnConsoleMessage", browser, level, message, source, line, result);
  }
  HRESULT OnLoadingProgressChange(IJSApiCefBrowser* browser, double progress) override {
    return record("OnLoadingProgressChange", browser, progress);
  }
  HRESULT OnBeforeContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                              IJSApiCefMenuModel* model) override {
    return record("OnBeforeContextMenu", browser, frame, params, model);
  }
  HRESULT RunContextMenu(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                         IJSApiCefMenuModel* model, IJSApiCefRunContextMenuCallback* callback, bool* result) override {
    return record("RunContextMenu", browser, frame, params, model, callback, result);
  }
  HRESULT OnContextMenuCommand(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefContextMenuParams* params,
                               int commandId, int eventFlags, bool* result) override {
    return record("OnContextMenuCommand", browser, frame, params, commandId, eventFlags, result);
  }
  HRESULT OnContextMenuDismissed(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) override {
    return record("OnContextMenuDismissed", browser, frame);
  }
  HRESULT OnFindResult(IJSApiCefBrowser* browser, int identifier, int count, const JSApiCefRect* selectionRect,
                       int activeMatchOrdinal, bool finalUpdate) override {
    return record("OnFindResult", browser, identifier, count, selectionRect, activeMatchOrdinal, finalUpdate);
  }
  HRESULT OnSetFocus(IJSApiCefBrowser* browser, int source, bool* result) override {
    return record("OnSetFocus", browser, source, result);
  }
  HRESULT OnTakeFocus(IJSApiCefBrowser* browser, bool next) override { return record("OnTakeFocus", browser, next); }
  HRESULT OnGotFocus(IJSApiCefBrowser* browser) override { return record("OnGotFocus", browser); }
  HRESULT GetUrlBlockLevel(int* level) override { return record("GetUrlBlockLevel", level); }
  HRESULT GetTraceId(QString* traceId) override { return record("GetTraceId", traceId); }
  HRESULT GetAppId(QString* appId) override { return record("GetAppId", appId); }
  HRESULT Unused62() override { return record("Unused62"); }
  HRESULT Unused63() override { return record("Unused63"); }
  HRESULT Unused64() override { return record("Unused64"); }
  HRESULT OnRequestMediaAccessPermission(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                         const QString& requestingOrigin, uint32_t requestedPermissions,
                                         IJSApiCefMediaAccessCallback* callback) override {
    return record("OnRequestMediaAccessPermission", browser, frame, requestingOrigin, requestedPermissions, callback);
  }
  HRESULT OnNavigationBlocked(IJSApiCefBrowser* browser, int64_t frameId, const QString& url) override {
    return record("OnNavigationBlocked", browser, frameId, url);
  }
  HRESULT GetPerfBaseTime(int64_t* milliseconds) override { return record("GetPerfBaseTime", milliseconds); }
  HRESULT GetContainerInfo(QString* containerName, bool* isOsr, bool* isUseJSApi, bool* isCreatedByJSApi) override {
    return record("GetContainerInfo", containerName, isOsr, isUseJSApi, isCreatedByJSApi);
  }

 private:
  // Pointers written only as present or not; records the host does not read.
  struct Opaque {
    const void* pointer;
  };
  template <class Record>
  struct Filled {
    Record* record;
  };

  template <class... Args>
  HRESULT record(const char* name, Args... args) {
    QStringList texts;
    ((texts << take(args)), ...);
    std::lock_guard<std::mutex> lock(mutex_);
    calls_ << QString::fromLatin1(name) + QLatin1Char('(') + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
    return S_OK;
  }

  static QString number(double value) { return QString::number(value); }
  static QString fields(std::initializer_list<double> values) {
    QStringList out;
    for (double v : values) out << number(v);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
  }
  template <class T>
  static QString list(const std::vector<T>* items) {
    if (!items) return QStringLiteral("null");
    QStringList out;
    for (const T& item : *items) out << describe(item);
    return QLatin1Char('[') + out.join(QLatin1Char(';')) + QLatin1Char(']');
  }
  static QString describe(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
  static QString describe(const JSApiCefRect& r) { return fields({double(r.x), double(r.y), double(r.width), double(r.height)}); }
  static QString describe(const JSApiCefDraggableRegion& r) {
    return fields({double(r.x), double(r.y), double(r.width), double(r.height), double(r.draggable)});
  }

  // Each argument's text; objects are kept and out-values answered.
  template <class Interface, std::enable_if_t<std::is_base_of<IUnknown, Interface>::value, int> = 0>
  QString take(Interface* object) {
    if (!object) return QStringLiteral("null");
    const QString text = describeObject(object);
    object->AddRef();
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back(object);
    return text;
  }
  QString take(const QString& text) { return describe(text); }
  QString take(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
  QString take(int value) { return QString::number(value); }
  QString take(uint32_t value) { return QString::number(value); }
  QString take(int64_t value) { return QString::number(qlonglong(value)); }
  QString take(double value) { return number(value); }
  QString take(Opaque value) { return value.pointer ? QStringLiteral("ptr") : QStringLiteral("null"); }
  QString take(bool* value) {
    if (!value) return QStringLiteral("null");
    const QString text = QLatin1Char('*') + take(*value);
    *value = answers.flag;
    return text;
  }
  QString take(int* value) {
    if (!value) return QStringLiteral("null");
    const QString text = QLatin1Char('*') + QString::number(*value);
    *value = answers.number;
    return text;
  }
  QString take(const int* value) { return value ? QLatin1Char('*') + QString::number(*value) : QStringLiteral("null"); }
  QString take(int64_t* value) {
    if (!value) return QStringLiteral("null");
    const QString text = QLatin1Char('*') + QString::number(qlonglong(*value));
    *value = answers.number;
    return text;
  }
  QString take(QString* value) {
    if (!value) return QStringLiteral("null");
    const QString text = QLatin1Char('*') + describe(*value);
    *value = answers.text;
    return text;
  }
  QString take(Filled<JSApiCefRect> filled) {
    if (!filled.record) return QStringLiteral("null");
    const QString text = QLatin1Char('*') + describe(*filled.record);
    *filled.record = answers.rect;
    return text;
  }
  QString take(Filled<JSApiCefScreenInfo> filled) {
    if (!filled.record) return QStringLiteral("null");
    const JSApiCefScreenInfo& s = *filled.record;
    const QString text = QLatin1Char('*') + fields({s.device_scale_factor, double(s.depth),
                                                   double(s.depth_per_component), double(s.is_monochrome)}) +
                         describe(s.rect) + describe(s.available_rect);
    *filled.record = answers.screenInfo;
    return text;
  }
  template <class Interface>
  QString take(Interface** out) {
    if (!out) return QStringLiteral("null");
    const QString text = *out ? QStringLiteral("*@") : QStringLiteral("*null");
    Interface* answer = answerFor(out);
    if (answer) answer->AddRef();
    *out = answer;
    return text;
  }
  IJSApiCefClient* answerFor(IJSApiCefClient**) const { return answers.client; }
  IJSApiCefDictionaryValue* answerFor(IJSApiCefDictionaryValue**) const { return answers.extraInfo; }
  IJSApiCefResourceRequestHandler* answerFor(IJSApiCefResourceRequestHandler**) const {
    return answers.resourceRequestHandler;
  }
  QString take(const JSApiCefRect* r) { return r ? describe(*r) : QStringLiteral("null"); }
  QString take(const JSApiCefRange* r) { return r ? fields({double(r->from), double(r->to)}) : QStringLiteral("null"); }
  QString take(const JSApiCefKeyEvent* e) {
    return e ? fields({double(e->type), double(e->modifiers), double(e->windows_key_code), double(e->native_key_code),
                       double(e->is_system_key), double(e->character), double(e->unmodified_character),
                       double(e->focus_on_editable_field)})
             : QStringLiteral("null");
  }
  QString take(const JSApiCefCursorInfo* c) {
    return c ? fields({double(c->hotspot_x), double(c->hotspot_y), c->image_scale_factor, double(c->width),
                       double(c->height)}) +
                   (c->buffer ? QStringLiteral("ptr") : QStringLiteral("null"))
             : QStringLiteral("null");
  }
  QString take(const JSApiCefPopupFeatures* f) {
    return f ? fields({double(f->x), double(f->xSet), double(f->y), double(f->ySet), double(f->width),
                       double(f->widthSet), double(f->height), double(f->heightSet)})
             : QStringLiteral("null");
  }
  QString take(const std::vector<QString>* items) { return list(items); }
  QString take(const std::vector<JSApiCefRect>* items) { return list(items); }
  QString take(const std::vector<JSApiCefDraggableRegion>* items) { return list(items); }

  mutable std::mutex mutex_;
  QStringList calls_;
  std::vector<IUnknown*> kept_;
};
