// The process-wide service the host obtains through CreateJSApiCefService: IJSApiCefService's 87
// methods, the members the other parts of the library reach through the accessors, and the process-wide
// pointer behind serviceInstance().
#pragma once

#include <cstdint>

#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_service.h"
#include "core/XJSBroserManager.h"
#include "include/cef_base.h"

class XFrameportEx;
class XJSCefUrlBlockManager;

class XFrameport : public IJSApiCefService {
 public:
  XFrameport();
  XFrameport(const XFrameport&) = delete;
  XFrameport& operator=(const XFrameport&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  // IJSApiCefService, by slot.
  int ExecuteProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo) override;  // 3
  bool Initialize(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings, IJSApiCefApp* app, void* windowsSandboxInfo) override;  // 4
  HRESULT Shutdown() override;  // 5
  HRESULT DoMessageLoopWork() override;  // 6
  HRESULT RunMessageLoop() override;  // 7
  HRESULT QuitMessageLoop() override;  // 8
  HRESULT SetOSModalLoop(bool osModalLoop) override;  // 9
  HRESULT EnableHighDPISupport() override;  // 10
  HRESULT CreateV8Undefined(IJSApiCefV8Value** out) override;  // 11
  HRESULT CreateV8Null(IJSApiCefV8Value** out) override;  // 12
  HRESULT CreateV8Bool(bool value, IJSApiCefV8Value** out) override;  // 13
  HRESULT CreateV8Int(int32_t value, IJSApiCefV8Value** out) override;  // 14
  HRESULT CreateV8UInt(uint32_t value, IJSApiCefV8Value** out) override;  // 15
  HRESULT CreateV8Double(double value, IJSApiCefV8Value** out) override;  // 16
  HRESULT CreateV8Date(const JSApiCefTime* date, IJSApiCefV8Value** out) override;  // 17
  HRESULT CreateV8CefString(_cef_string_utf16_t value, IJSApiCefV8Value** out) override;  // 18
  HRESULT CreateV8String(const QString& text, IJSApiCefV8Value** out) override;  // 19
  HRESULT CreateV8Object(IUnknown* accessor, IUnknown* interceptor, IJSApiCefV8Value** out) override;  // 20
  HRESULT CreateV8ObjectEx(IJSApiCefV8InterceptorEx* interceptor, IJSApiCefV8Value** out) override;  // 21
  HRESULT CreateV8Array(int32_t length, IJSApiCefV8Value** out) override;  // 22
  HRESULT CreateV8ArrayBuffer(void* buffer, size_t length, IJSApiCefV8ArrayBufferReleaseCallback* release, IJSApiCefV8Value** out) override;  // 23
  HRESULT CreateV8Function(const QString& name, IJSApiCefV8Handler* handler, IJSApiCefV8Value** out) override;  // 24
  HRESULT CreateV8Promise(IJSApiCefV8Value** out) override;  // 25
  HRESULT GetCurrentV8Context(IJSApiCefV8Context** out) override;  // 26
  HRESULT GetEnteredV8Context(IJSApiCefV8Context** out) override;  // 27
  bool InV8Context() override;  // 28
  bool CreateBrowserWithRenderInitData(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url, const JSApiCefBrowserSettings* settings, const JSApiRenderInitData* initData, IJSApiCefRequestContext* requestContext, int32_t reserved) override;  // 29
  bool CreateBrowser(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url, const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo, IJSApiCefRequestContext* requestContext) override;  // 30
  HRESULT CreateBrowserSync(const JSApiCefWindowInfo* windowInfo, IJSApiCefClient* client, const QString& url, const JSApiCefBrowserSettings* settings, IJSApiCefDictionaryValue* extraInfo, IJSApiCefRequestContext* requestContext, IJSApiCefBrowser** out) override;  // 31
  HRESULT GetTaskRunnerForCurrentThread(IJSApiCefTaskRunner** out) override;  // 32
  HRESULT GetTaskRunnerForThread(int threadId, IJSApiCefTaskRunner** out) override;  // 33
  bool CurrentlyOn(int threadId) override;  // 34
  bool PostTask(int threadId, IJSApiCefTask* task) override;  // 35
  bool PostDelayedTask(int threadId, IJSApiCefTask* task, int64_t delayMs) override;  // 36
  HRESULT GetGlobalCookieManager(IJSApiCefCompletionCallback* callback, IJSApiCefCookieManager** out) override;  // 37
  HRESULT CreateCommandLine(IJSApiCefCommandLine** out) override;  // 38
  HRESULT GetGlobalCommandLine(IJSApiCefCommandLine** out) override;  // 39
  HRESULT CreateAccountRenderHandler(IJSApiCefAccountHandler** out) override;  // 40
  HRESULT CreateDragData(IJSApiCefDragData** out) override;  // 41
  HRESULT CreateStreamResourceHandlerEx(int32_t statusCode, const QString& statusText, const QString& mimeType, const std::multimap<QString, QString>& headers, IJSApiCefStreamReader* stream, IJSApiCefResourceHandler** out) override;  // 42
  HRESULT CreateStreamResourceHandler(const QString& mimeType, IJSApiCefStreamReader* stream, IJSApiCefResourceHandler** out) override;  // 43
  HRESULT CreatePostDataElement(IJSApiCefPostDataElement** out) override;  // 44
  HRESULT CreatePostData(IJSApiCefPostData** out) override;  // 45
  HRESULT CreateRequest(IJSApiCefRequest** out) override;  // 46
  HRESULT CreateBinaryValue(const void* data, size_t size, IJSApiCefBinaryValue** out) override;  // 47
  HRESULT CreateListValue(IJSApiCefListValue** out) override;  // 48
  HRESULT CreateDictionaryValue(IJSApiCefDictionaryValue** out) override;  // 49
  HRESULT CreateValue(IJSApiCefValue** out) override;  // 50
  HRESULT CreateProcessMessage(const QString& name, IJSApiCefProcessMessage** out) override;  // 51
  HRESULT CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig* config, IJSApiCefMessageRouterBrowserSide** out) override;  // 52
  HRESULT CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig* config, IJSApiCefMessageRouterRendererSide** out) override;  // 53
  QString WriteJSON(IJSApiCefValue* value, int32_t options) override;  // 54
  HRESULT GetGlobalRequestContext(IJSApiCefRequestContext** out) override;  // 55
  HRESULT CreateContextShared(IJSApiCefRequestContext* other, IJSApiCefRequestContextHandler* handler, IJSApiCefRequestContext** out) override;  // 56
  HRESULT CreateRequestContext(const JSApiCefRequestContextSettings* settings, IJSApiCefRequestContextHandler* handler, IJSApiCefRequestContext** out) override;  // 57
  int32_t TimeToTimet(const JSApiCefTime* time, int64_t* timet) override;  // 58
  int32_t TimeFromTimet(int64_t timet, JSApiCefTime* time) override;  // 59
  int32_t TimeToDoublet(const JSApiCefTime* time, double* timet) override;  // 60
  int32_t TimeFromDoublet(double timet, JSApiCefTime* time) override;  // 61
  int32_t TimeNow(JSApiCefTime* time) override;  // 62
  int32_t TimeDelta(const JSApiCefTime* from, const JSApiCefTime* to, int64_t* deltaMs) override;  // 63
  HRESULT CreateStreamWriterForFile(const QString& fileName, IJSApiCefStreamWriter** out) override;  // 64
  HRESULT CreateStreamReaderForFile(const QString& fileName, IJSApiCefStreamReader** out) override;  // 65
  HRESULT CreateStreamReaderForData(void* data, size_t size, IJSApiCefStreamReader** out) override;  // 66
  HRESULT CreateStreamWriterForHandler(IJSApiCefWriteHandler* handler, IJSApiCefStreamWriter** out) override;  // 67
  HRESULT CreateStreamReaderForHandler(IJSApiCefReadHandler* handler, IJSApiCefStreamReader** out) override;  // 68
  QString GetMimeType(const QString& extension) override;  // 69
  HRESULT CreateLock(IJSApiLock** out) override;  // 70
  HRESULT GetBrowser(int browserId, IJSApiCefBrowser** out) override;  // 71
  HRESULT CreateDeleteOnThread(int threadId, IUnknown* object, IJSApiCefDeleteOnThread** out) override;  // 72
  HRESULT IsInitialized() override;  // 73
  HRESULT IsReady() override;  // 74
  HWND CreateHiddenWindow() override;  // 75
  HRESULT GetInitTimes(int64_t* before, int64_t* after) override;  // 76
  HRESULT AddJsInjectInfo(const QString& first, const QString& second, const QString& third, const QString& fourth, const QString& fifth) override;  // 77
  HRESULT RemoveJsInjectInfo(const QString& key) override;  // 78
  HRESULT SyncJsInjectInfo() override;  // 79
  HRESULT ClearAllJsInjectInfo() override;  // 80
  QString GetUserAgent() override;  // 81
  HRESULT Reserved1(int32_t unused) override;  // 82
  IJSApiRenderMessageService* GetRenderMessageService() override;  // 83
  IJSApiCefServiceEx* GetServiceEx() override;  // 84
  IJSApiBrowserSideCefService* GetBrowserSideService() override;  // 85
  HRESULT Reserved2() override;  // 86
  bool GetStartupFlag() override;  // 87
  HRESULT AddWebExtensionUrl(const QString& url) override;  // 88
  HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) override;  // 89
  // The registry, with one more reference.
  CefRefPtr<XJSBroserManager> GetBrowserManager() const;
  // Borrowed; never null.
  XJSCefUrlBlockManager* GetUrlBlockManager() const { return m_urlBlockManager; }
  // The companion's manager, borrowed; null when none is held.
  IJSApiIpcBrowserServiceMgr* GetIpcBrowserServiceMgr() const;
  void SetStartupFlag(bool startupFlag) { m_startupFlag = startupFlag; }
  // The readiness flag that gates most methods (service_gate.h).
  bool IsServiceReady() const { return m_ready; }

 protected:
  virtual ~XFrameport();

 private:
  CefRefPtr<XJSBroserManager> m_registry;
  XJSCefUrlBlockManager* m_urlBlockManager = nullptr;  // lives until the process ends
  int64_t m_msBeforeInit = 0;
  int64_t m_msAfterInit = 0;
  bool m_ready = false;
  bool m_startupFlag = false;
  XJSComPtr<IJSApiCefServiceEx> m_companion;
  XFrameportEx* m_companionObject = nullptr;  // the same object, not owning
  XJSComPtr<IJSApiRenderMessageService> m_renderMessageService;
};

// The service, without a reference; null before the first creation and after the service is destroyed.
XJCXS_RefCountWarp<XFrameport>* serviceInstance();

// Creation and destruction set and clear the process-wide pointer.
namespace xframeport_detail {
void setServiceInstance(XJCXS_RefCountWarp<XFrameport>* service);
}
