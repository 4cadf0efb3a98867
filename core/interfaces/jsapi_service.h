// The service as the host sees it: IJSApiCefService and its companions, the IPC manager that the
// sibling IPC module implements, and the thread-bound release handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include <QString>
#include <windows.h>

#include "jsapi_cef_string.h"
#include "jsapi_forward.h"
#include "jsapi_iid.h"

// The process-wide service. Interface pointers returned as results (GetRenderMessageService,
// GetServiceEx, GetBrowserSideService) are borrowed; every out-parameter carries a reference for the
// receiver. Until ExecuteProcess or Initialize has marked CEF ready, most methods answer E_FAIL, false
// or an empty string.
struct IJSApiCefService : public IUnknown {
  // Lifecycle.
  virtual int ExecuteProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo) = 0;
  virtual bool Initialize(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings, IJSApiCefApp* app,
                          void* windowsSandboxInfo) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT DoMessageLoopWork() = 0;
  virtual HRESULT RunMessageLoop() = 0;
  virtual HRESULT QuitMessageLoop() = 0;
  virtual HRESULT SetOSModalLoop(bool osModalLoop) = 0;
  virtual HRESULT EnableHighDPISupport() = 0;

  // V8 values and contexts.
  virtual HRESULT CreateV8Undefined(IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Null(IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Bool(bool value, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Int(int32_t value, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8UInt(uint32_t value, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Double(double value, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Date(const JSApiCefTime* date, IJSApiCefV8Value** out) = 0;
  // Takes the string over: it is cleared (its destructor function runs) once the value exists.
  virtual HRESULT CreateV8CefString(JSApiCefStringUtf16 value, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8String(const QString& text, IJSApiCefV8Value** out) = 0;
  // The accessor and interceptor are accepted and not used.
  virtual HRESULT CreateV8Object(IUnknown* accessor, IUnknown* interceptor, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8ObjectEx(IJSApiCefV8InterceptorEx* interceptor, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Array(int32_t length, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8ArrayBuffer(void* buffer, size_t length, IJSApiCefV8ArrayBufferReleaseCallback* release,
                                      IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Function(const QString& name, IJSApiCefV8Handler* handler, IJSApiCefV8Value** out) = 0;
  virtual HRESULT CreateV8Promise(IJSApiCefV8Value** out) = 0;
  virtual HRESULT GetCurrentV8Context(IJSApiCefV8Context** out) = 0;
  virtual HRESULT GetEnteredV8Context(IJSApiCefV8Context** out) = 0;
  virtual bool InV8Context() = 0;

  // Browsers.
  virtual bool CreateBrowserWithRenderInitData(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                               const QString& url, const JSApiCefBrowserSettings* settings,
                                               const JSApiRenderInitData* initData,
                                               IJSApiCefRequestContext* requestContext, int32_t reserved) = 0;
  virtual bool CreateBrowser(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url,
                             const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo,
                             IJSApiCefRequestContext* requestContext) = 0;
  virtual HRESULT CreateBrowserSync(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                    const QString& url, const JSApiCefBrowserSettings* settings,
                                    IJSApiCefDictionaryValue* extraInfo, IJSApiCefRequestContext* requestContext,
                                    IJSApiCefBrowser** out) = 0;

  // Threads and tasks; thread numbers 1 to 6 are CEF's, every other number is the UI thread.
  virtual HRESULT GetTaskRunnerForCurrentThread(IJSApiCefTaskRunner** out) = 0;
  virtual HRESULT GetTaskRunnerForThread(int threadId, IJSApiCefTaskRunner** out) = 0;
  virtual bool CurrentlyOn(int threadId) = 0;
  virtual bool PostTask(int threadId, IJSApiCefTask* task) = 0;
  virtual bool PostDelayedTask(int threadId, IJSApiCefTask* task, int64_t delayMs) = 0;

  // Factories and CEF's global objects.
  virtual HRESULT GetGlobalCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) = 0;
  virtual HRESULT CreateCommandLine(IJSApiCefCommandLine** out) = 0;
  virtual HRESULT GetGlobalCommandLine(IJSApiCefCommandLine** out) = 0;
  virtual HRESULT CreateAccountRenderHandler(IJSApiCefAccountHandler** out) = 0;
  virtual HRESULT CreateDragData(IJSApiCefDragData** out) = 0;
  // headers is a header map as everywhere in the contract: std::multimap, ordered by name, equal names
  // in insertion order (the request and response wrappers and the converters use the same type).
  virtual HRESULT CreateStreamResourceHandlerEx(int32_t statusCode, const QString& statusText,
                                                const QString& mimeType,
                                                const std::multimap<QString, QString>& headers,
                                                IJSApiCefStreamReader* stream, IJSApiCefResourceHandler** out) = 0;
  virtual HRESULT CreateStreamResourceHandler(const QString& mimeType, IJSApiCefStreamReader* stream,
                                              IJSApiCefResourceHandler** out) = 0;
  virtual HRESULT CreatePostDataElement(IJSApiCefPostDataElement** out) = 0;
  virtual HRESULT CreatePostData(IJSApiCefPostData** out) = 0;
  virtual HRESULT CreateRequest(IJSApiCefRequest** out) = 0;
  virtual HRESULT CreateBinaryValue(const void* data, size_t size, IJSApiCefBinaryValue** out) = 0;
  virtual HRESULT CreateListValue(IJSApiCefListValue** out) = 0;
  virtual HRESULT CreateDictionaryValue(IJSApiCefDictionaryValue** out) = 0;
  virtual HRESULT CreateValue(IJSApiCefValue** out) = 0;
  virtual HRESULT CreateProcessMessage(const QString& name, IJSApiCefProcessMessage** out) = 0;
  virtual HRESULT CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig* config,
                                                 IJSApiCefMessageRouterBrowserSide** out) = 0;
  virtual HRESULT CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig* config,
                                                  IJSApiCefMessageRouterRendererSide** out) = 0;
  virtual QString WriteJSON(IJSApiCefValue* value, int32_t options) = 0;
  virtual HRESULT GetGlobalRequestContext(IJSApiCefRequestContext** out) = 0;
  virtual HRESULT CreateContextShared(IJSApiCefRequestContext* other, IJSApiCefRequestContextHandler* handler,
                                      IJSApiCefRequestContext** out) = 0;
  virtual HRESULT CreateRequestContext(const JSApiCefRequestContextSettings* settings,
                                       IJSApiCefRequestContextHandler* handler, IJSApiCefRequestContext** out) = 0;

  // Time conversions: CEF's results (1 success, 0 failure), E_FAIL when not ready.
  virtual int32_t TimeToTimet(const JSApiCefTime* time, int64_t* timet) = 0;
  virtual int32_t TimeFromTimet(int64_t timet, JSApiCefTime* time) = 0;
  virtual int32_t TimeToDoublet(const JSApiCefTime* time, double* timet) = 0;
  virtual int32_t TimeFromDoublet(double timet, JSApiCefTime* time) = 0;
  virtual int32_t TimeNow(JSApiCefTime* time) = 0;
  virtual int32_t TimeDelta(const JSApiCefTime* from, const JSApiCefTime* to, int64_t* deltaMs) = 0;

  // Streams.
  virtual HRESULT CreateStreamWriterForFile(const QString& fileName, IJSApiCefStreamWriter** out) = 0;
  virtual HRESULT CreateStreamReaderForFile(const QString& fileName, IJSApiCefStreamReader** out) = 0;
  virtual HRESULT CreateStreamReaderForData(void* data, size_t size, IJSApiCefStreamReader** out) = 0;
  virtual HRESULT CreateStreamWriterForHandler(IJSApiCefWriteHandler* handler, IJSApiCefStreamWriter** out) = 0;
  virtual HRESULT CreateStreamReaderForHandler(IJSApiCefReadHandler* handler, IJSApiCefStreamReader** out) = 0;

  virtual QString GetMimeType(const QString& extension) = 0;
  virtual HRESULT CreateLock(IJSApiLock** out) = 0;
  virtual HRESULT GetBrowser(int browserId, IJSApiCefBrowser** out) = 0;
  virtual HRESULT CreateDeleteOnThread(int threadId, IUnknown* object, IJSApiCefDeleteOnThread** out) = 0;
  virtual HRESULT IsInitialized() = 0;
  virtual HRESULT IsReady() = 0;
  virtual HWND CreateHiddenWindow() = 0;
  virtual HRESULT GetInitTimes(int64_t* before, int64_t* after) = 0;

  // The JavaScript injection list of the suite's CEF build.
  virtual HRESULT AddJsInjectInfo(const QString& first, const QString& second, const QString& third,
                                  const QString& fourth, const QString& fifth) = 0;
  virtual HRESULT RemoveJsInjectInfo(const QString& key) = 0;
  virtual HRESULT SyncJsInjectInfo() = 0;
  virtual HRESULT ClearAllJsInjectInfo() = 0;
  virtual QString GetUserAgent() = 0;

  virtual HRESULT Reserved1(int32_t unused) = 0;
  virtual IJSApiRenderMessageService* GetRenderMessageService() = 0;
  virtual IJSApiCefServiceEx* GetServiceEx() = 0;
  virtual IJSApiBrowserSideCefService* GetBrowserSideService() = 0;
  virtual HRESULT Reserved2() = 0;
  virtual bool GetStartupFlag() = 0;
  virtual HRESULT AddWebExtensionUrl(const QString& url) = 0;
  virtual HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefService, "580C5B45-771B-4081-9981-84D80FFAE787");

// The service's companion: forwards to the IPC manager and keeps the secure-login flag.
struct IJSApiCefServiceEx : public IUnknown {
  virtual HRESULT ForwardCall(int32_t a) = 0;
  virtual HRESULT ForwardNotify(int32_t a) = 0;
  virtual HRESULT ForwardNotifyEx(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t ForwardQuery(int32_t a) = 0;
  virtual HRESULT ForwardCallEx(int32_t a) = 0;
  virtual HRESULT SetSecureLoginFlag(bool flag) = 0;
  virtual bool GetSecureLoginFlag() = 0;
  virtual HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefServiceEx, "792C9498-A60D-4121-AC88-A5AA2AD407E9");

// The companion's second interface.
struct IJSApiBrowserSideCefService : public IUnknown {
  virtual int32_t ForwardGet() = 0;
};
JSAPI_DECLARE_IID(IJSApiBrowserSideCefService, "60C87767-6A64-43AF-8DCA-592B9356DEA4");

// Sends a process message to the render process of one browser's frame.
struct IJSApiRenderMessageService : public IUnknown {
  virtual HRESULT SendProcessMessage(int browserId, int64_t frameId, IJSApiCefProcessMessage* message) = 0;
};
JSAPI_DECLARE_IID(IJSApiRenderMessageService, "CEE99156-729A-4D4A-A473-396D22D180AC");

// Implemented by the sibling IPC module ("CreateIpcBrowserServiceMgr"). Only AddRef, Release and the
// slots below are called; the forwarded values mean what the host and that module agree on. It has no
// identifier: nobody asks for it by QueryInterface.
struct IJSApiIpcBrowserServiceMgr : public IUnknown {
  virtual HRESULT Call(int32_t a) = 0;                             // IJSApiCefServiceEx::ForwardCall
  virtual HRESULT Notify(int32_t a) = 0;                           // IJSApiCefServiceEx::ForwardNotify
  virtual HRESULT NotifyEx(int32_t a, int32_t b, int32_t c) = 0;   // IJSApiCefServiceEx::ForwardNotifyEx
  virtual HRESULT OnBrowserDestroyed(int browserId) = 0;           // a browser left the render-side registry
  virtual int32_t Query(int32_t a) = 0;                            // IJSApiCefServiceEx::ForwardQuery
  virtual HRESULT CallEx(int32_t a) = 0;                           // IJSApiCefServiceEx::ForwardCallEx
  virtual int32_t Get() = 0;                                       // IJSApiBrowserSideCefService::ForwardGet
  virtual HRESULT SetStartupFlag(bool startupFlag) = 0;            // once, right after creation
};

// A handle that releases one host object on a chosen CEF thread when the handle goes away.
struct IJSApiCefDeleteOnThread : public IUnknown {};
JSAPI_DECLARE_IID(IJSApiCefDeleteOnThread, "67B58192-709D-4167-ACAB-E94627996411");
