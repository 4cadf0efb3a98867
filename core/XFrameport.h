// The process-wide service the host obtains through CreateJSApiCefService: IJSApiCefService's 87
// methods, the members the other parts of the library reach through the accessors, and the process-wide
// pointer behind serviceInstance().
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/XJSBroserManager.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_service.h"
#include "include/cef_base.h"

class XFrameportEx;
class XJSCefUrlBlockManager;

class XFrameport : public IJSApiCefService {
 public:
  XFrameport();
  XFrameport(const XFrameport&) = delete;
  XFrameport& operator=(const XFrameport&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

  // IJSApiCefService, in slot order from slot 3.
  // Lifecycle.
  int ExecuteProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo) override;
  bool Initialize(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings, IJSApiCefApp* app,
                  void* windowsSandboxInfo) override;
  HRESULT Shutdown() override;
  HRESULT DoMessageLoopWork() override;
  HRESULT RunMessageLoop() override;
  HRESULT QuitMessageLoop() override;
  HRESULT SetOSModalLoop(bool osModalLoop) override;
  HRESULT EnableHighDPISupport() override;

  // V8 values and contexts.
  HRESULT CreateV8Undefined(IJSApiCefV8Value** out) override;
  HRESULT CreateV8Null(IJSApiCefV8Value** out) override;
  HRESULT CreateV8Bool(bool value, IJSApiCefV8Value** out) override;
  HRESULT CreateV8Int(int32_t value, IJSApiCefV8Value** out) override;
  HRESULT CreateV8UInt(uint32_t value, IJSApiCefV8Value** out) override;
  HRESULT CreateV8Double(double value, IJSApiCefV8Value** out) override;
  HRESULT CreateV8Date(const JSApiCefTime* date, IJSApiCefV8Value** out) override;
  // Takes the string over: it is cleared (its destructor function runs) once the value exists.
  HRESULT CreateV8CefString(JSApiCefStringUtf16 value, IJSApiCefV8Value** out) override;
  HRESULT CreateV8String(const QString& text, IJSApiCefV8Value** out) override;
  // The accessor and interceptor are accepted and not used.
  HRESULT CreateV8Object(IUnknown* accessor, IUnknown* interceptor, IJSApiCefV8Value** out) override;
  HRESULT CreateV8ObjectEx(IJSApiCefV8InterceptorEx* interceptor, IJSApiCefV8Value** out) override;
  HRESULT CreateV8Array(int32_t length, IJSApiCefV8Value** out) override;
  HRESULT CreateV8ArrayBuffer(void* buffer, size_t length, IJSApiCefV8ArrayBufferReleaseCallback* release,
                              IJSApiCefV8Value** out) override;
  HRESULT CreateV8Function(const QString& name, IJSApiCefV8Handler* handler, IJSApiCefV8Value** out) override;
  HRESULT CreateV8Promise(IJSApiCefV8Value** out) override;
  HRESULT GetCurrentV8Context(IJSApiCefV8Context** out) override;
  HRESULT GetEnteredV8Context(IJSApiCefV8Context** out) override;
  bool InV8Context() override;

  // Browsers.
  bool CreateBrowserWithRenderInitData(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client,
                                       const QString& url, const JSApiCefBrowserSettings* settings,
                                       const JSApiRenderInitData* initData, IJSApiCefRequestContext* requestContext,
                                       int32_t reserved) override;
  bool CreateBrowser(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url,
                     const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo,
                     IJSApiCefRequestContext* requestContext) override;
  HRESULT CreateBrowserSync(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url,
                            const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo,
                            IJSApiCefRequestContext* requestContext, IJSApiCefBrowser** out) override;

  // Threads and tasks; thread numbers 1 to 6 are CEF's, every other number is the UI thread.
  HRESULT GetTaskRunnerForCurrentThread(IJSApiCefTaskRunner** out) override;
  HRESULT GetTaskRunnerForThread(int threadId, IJSApiCefTaskRunner** out) override;
  bool CurrentlyOn(int threadId) override;
  bool PostTask(int threadId, IJSApiCefTask* task) override;
  bool PostDelayedTask(int threadId, IJSApiCefTask* task, int64_t delayMs) override;

  // Factories and CEF's global objects.
  HRESULT GetGlobalCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) override;
  HRESULT CreateCommandLine(IJSApiCefCommandLine** out) override;
  HRESULT GetGlobalCommandLine(IJSApiCefCommandLine** out) override;
  HRESULT CreateAccountRenderHandler(IJSApiCefAccountHandler** out) override;
  HRESULT CreateDragData(IJSApiCefDragData** out) override;
  HRESULT CreateStreamResourceHandlerEx(int32_t statusCode, const QString& statusText, const QString& mimeType,
                                        const std::multimap<QString, QString>& headers, IJSApiCefStreamReader* stream,
                                        IJSApiCefResourceHandler** out) override;
  HRESULT CreateStreamResourceHandler(const QString& mimeType, IJSApiCefStreamReader* stream,
                                      IJSApiCefResourceHandler** out) override;
  HRESULT CreatePostDataElement(IJSApiCefPostDataElement** out) override;
  HRESULT CreatePostData(IJSApiCefPostData** out) override;
  HRESULT CreateRequest(IJSApiCefRequest** out) override;
  HRESULT CreateBinaryValue(const void* data, size_t size, IJSApiCefBinaryValue** out) override;
  HRESULT CreateListValue(IJSApiCefListValue** out) override;
  HRESULT CreateDictionaryValue(IJSApiCefDictionaryValue** out) override;
  HRESULT CreateValue(IJSApiCefValue** out) override;
  HRESULT CreateProcessMessage(const QString& name, IJSApiCefProcessMessage** out) override;
  HRESULT CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig* config,
                                         IJSApiCefMessageRouterBrowserSide** out) override;
  HRESULT CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig* config,
                                          IJSApiCefMessageRouterRendererSide** out) override;
  QString WriteJSON(IJSApiCefValue* value, int32_t options) override;
  HRESULT GetGlobalRequestContext(IJSApiCefRequestContext** out) override;
  HRESULT CreateContextShared(IJSApiCefRequestContext* other, IJSApiCefRequestContextHandler* handler,
                              IJSApiCefRequestContext** out) override;
  HRESULT CreateRequestContext(const JSApiCefRequestContextSettings* settings, IJSApiCefRequestContextHandler* handler,
                               IJSApiCefRequestContext** out) override;

  // Time conversions: CEF's results (1 success, 0 failure), E_FAIL when not ready.
  int32_t TimeToTimet(const JSApiCefTime* time, int64_t* timet) override;
  int32_t TimeFromTimet(int64_t timet, JSApiCefTime* time) override;
  int32_t TimeToDoublet(const JSApiCefTime* time, double* timet) override;
  int32_t TimeFromDoublet(double timet, JSApiCefTime* time) override;
  int32_t TimeNow(JSApiCefTime* time) override;
  int32_t TimeDelta(const JSApiCefTime* from, const JSApiCefTime* to, int64_t* deltaMs) override;

  // Streams.
  HRESULT CreateStreamWriterForFile(const QString& fileName, IJSApiCefStreamWriter** out) override;
  HRESULT CreateStreamReaderForFile(const QString& fileName, IJSApiCefStreamReader** out) override;
  HRESULT CreateStreamReaderForData(void* data, size_t size, IJSApiCefStreamReader** out) override;
  HRESULT CreateStreamWriterForHandler(IJSApiCefWriteHandler* handler, IJSApiCefStreamWriter** out) override;
  HRESULT CreateStreamReaderForHandler(IJSApiCefReadHandler* handler, IJSApiCefStreamReader** out) override;

  QString GetMimeType(const QString& extension) override;
  HRESULT CreateLock(IJSApiLock** out) override;
  HRESULT GetBrowser(int browserId, IJSApiCefBrowser** out) override;
  HRESULT CreateDeleteOnThread(int threadId, IUnknown* object, IJSApiCefDeleteOnThread** out) override;
  HRESULT IsInitialized() override;
  HRESULT IsReady() override;
  HWND CreateHiddenWindow() override;
  HRESULT GetInitTimes(int64_t* before, int64_t* after) override;

  // The JavaScript injection list of the suite's CEF build.
  HRESULT AddJsInjectInfo(const QString& first, const QString& second, const QString& third, const QString& fourth,
                          const QString& fifth) override;
  HRESULT RemoveJsInjectInfo(const QString& key) override;
  HRESULT SyncJsInjectInfo() override;
  HRESULT ClearAllJsInjectInfo() override;
  QString GetUserAgent() override;

  HRESULT Reserved1(int32_t unused) override;
  IJSApiRenderMessageService* GetRenderMessageService() override;
  IJSApiCefServiceEx* GetServiceEx() override;
  IJSApiBrowserSideCefService* GetBrowserSideService() override;
  HRESULT Reserved2() override;
  bool GetStartupFlag() override;
  HRESULT AddWebExtensionUrl(const QString& url) override;
  HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) override;

  // The registry, with one more reference.
  CefRefPtr<XJSBroserManager> GetBrowserManager() const;
  // Borrowed; never null.
  XJSCefUrlBlockManager* GetUrlBlockManager() const { return urlBlockManager_; }
  // The companion's manager, borrowed; null when none is held.
  IJSApiIpcBrowserServiceMgr* GetIpcBrowserServiceMgr() const;
  void SetStartupFlag(bool startupFlag) { startupFlag_ = startupFlag; }
  // The readiness flag that gates most methods (service_gate.h): set while CEF's sub-process entry runs
  // and from a successful Initialize until Shutdown.
  bool IsServiceReady() const { return ready_.load(); }

  // Run by the last Release before destruction: withdraws the service from the process-wide pointer.
  void OnLastReference();

 protected:
  virtual ~XFrameport();

 private:
  // The steps of ExecuteProcess and Initialize under their guards (the guarded functions hold no object
  // that needs unwinding, as the home platform's compiler requires).
  int ExecuteCefProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo);
  bool InitializeCef(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings, IJSApiCefApp* app,
                     void* windowsSandboxInfo);

 private:
  CefRefPtr<XJSBroserManager> registry_;
  XJSCefUrlBlockManager* urlBlockManager_ = nullptr;  // the process's, never destroyed
  // Written by Initialize on the thread that starts CEF, read by GetInitTimes.
  int64_t msBeforeInit_ = 0;
  int64_t msAfterInit_ = 0;
  // Written by the lifecycle methods on the thread that drives CEF; read by every gated method on any
  // thread.
  std::atomic<bool> ready_{false};
  bool startupFlag_ = false;
  XJSComPtr<IJSApiCefServiceEx> companion_;
  XFrameportEx* companionObject_ = nullptr;  // the same object, not owning
  XJSComPtr<IJSApiRenderMessageService> renderMessageService_;
};

// The process's one URL block manager: every service uses it (a host that retries a failing creation
// makes no new one), and it lives until the process ends, so it may be used without holding a service.
XJSCefUrlBlockManager* processUrlBlockManager();

// The service, without a reference; null before the first creation and after the service is destroyed.
XJCXS_RefCountWarp<XFrameport>* serviceInstance();
// The service with one more reference for the caller; null when there is none or when its last
// reference is already gone (its last Release may be waiting to clear the pointer on another thread).
XJCXS_RefCountWarp<XFrameport>* referenceServiceInstance();
// The same, held: what CEF's events use, so that a host thread releasing the service meanwhile does
// not destroy it under them.
using XJSServiceRef = XJSComPtr<XJCXS_RefCountWarp<XFrameport>>;
inline XJSServiceRef referenceService() { return XJSServiceRef(referenceServiceInstance()); }

// Creation and the last Release set and clear the process-wide pointer.
namespace xframeport_detail {
// Held by a creation from its check for an existing service until the new one is set, and by the
// last Release while it clears the pointer. Recursive: a failed creation releases its service (whose
// last Release takes the lock) while it holds it.
std::recursive_mutex& serviceInstanceMutex();
void setServiceInstance(XJCXS_RefCountWarp<XFrameport>* service);
}  // namespace xframeport_detail
