// The host's application object and process handlers, and the scheme registrar the host receives
// while it registers custom schemes. Results of the host's methods are not used unless noted.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"

// Host-implemented application, one per process.
struct IJSApiCefApp : public IUnknown {
  // processType is empty in the browser process.
  virtual HRESULT OnBeforeCommandLineProcessing(const QString& processType, IJSApiCefCommandLine* commandLine) = 0;
  // The registrar is valid only during the call.
  virtual HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar* registrar) = 0;
  // Whatever the host returns is released; CEF gets no resource-bundle handler.
  virtual HRESULT GetResourceBundleHandler(IUnknown** handler) = 0;
  virtual HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler** handler) = 0;
  // Asked until it answers a handler; that answer is kept for the process.
  virtual HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler** handler) = 0;
};

// Implemented by the library on the stack of one OnRegisterCustomSchemes call; not reference counted.
struct IJSApiCefSchemeRegistrar {
  // options: CEF's scheme option bits.
  virtual bool AddCustomScheme(const QString& schemeName, int options) = 0;

 protected:
  virtual ~IJSApiCefSchemeRegistrar() {}
};

// Host-implemented browser-process handler.
struct IJSApiCefBrowserProcessHandler : public IUnknown {
  virtual HRESULT OnContextInitialized() = 0;
  // The host changes the child's command line through the wrapper.
  virtual HRESULT OnBeforeChildProcessLaunch(IJSApiCefCommandLine* commandLine) = 0;
  virtual HRESULT OnScheduleMessagePumpWork(int64_t delayMs) = 0;
};

// Host-implemented render-process handler, called on the render process's main thread. The two
// "never called" slots keep the positions of the host's declaration.
struct IJSApiCefRenderProcessHandler : public IUnknown {
  virtual HRESULT Unused3() = 0;  // never called
  virtual HRESULT OnWebKitInitialized() = 0;
  // extraInfo carries the render init data under "JSAPI_RENDER_INIT_KEY".
  virtual HRESULT OnBrowserCreated(IJSApiCefBrowser* browser, IJSApiCefDictionaryValue* extraInfo) = 0;
  virtual HRESULT OnBrowserDestroyed(IJSApiCefBrowser* browser) = 0;
  // Asked until it answers a handler; that answer is kept.
  virtual HRESULT GetLoadHandler(IJSApiCefLoadHandler** handler) = 0;
  virtual HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) = 0;
  virtual HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                    IJSApiCefV8Context* context) = 0;
  virtual HRESULT OnUncaughtException(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context,
                                      IJSApiCefV8Exception* exception, IJSApiCefV8StackTrace* stackTrace) = 0;
  virtual HRESULT OnFocusedNodeChanged(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefDOMNode* node) = 0;
  // handled starts false; its final value goes to CEF.
  virtual HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int sourceProcess,
                                           IJSApiCefProcessMessage* message, bool* handled) = 0;
  // The three frame callbacks that the suite's CEF build adds.
  virtual HRESULT OnCustomFrameNotify(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) = 0;
  virtual HRESULT OnCustomFrameEvent(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) = 0;
  virtual HRESULT Unused15() = 0;  // never called
  virtual HRESULT OnCustomFrameMessage(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& message) = 0;
};
