// A host render-process handler that answers S_OK to every event and does nothing; tests override
// the events they look at.
#pragma once

#include "core/interfaces/jsapi_app.h"
#include "test_host_object.h"

class QuietRenderProcessHandler : public TestHostObject<IJSApiCefRenderProcessHandler> {
 public:
  HRESULT Unused3() override { return S_OK; }
  HRESULT OnWebKitInitialized() override { return S_OK; }
  HRESULT OnBrowserCreated(IJSApiCefBrowser*, IJSApiCefDictionaryValue*) override { return S_OK; }
  HRESULT OnBrowserDestroyed(IJSApiCefBrowser*) override { return S_OK; }
  HRESULT GetLoadHandler(IJSApiCefLoadHandler**) override { return S_OK; }
  HRESULT OnContextCreated(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*) override { return S_OK; }
  HRESULT OnContextReleased(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*) override { return S_OK; }
  HRESULT OnUncaughtException(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*, IJSApiCefV8Exception*,
                              IJSApiCefV8StackTrace*) override {
    return S_OK;
  }
  HRESULT OnFocusedNodeChanged(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefDOMNode*) override { return S_OK; }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser*, IJSApiCefFrame*, int, IJSApiCefProcessMessage*,
                                   bool*) override {
    return S_OK;
  }
  HRESULT OnCustomFrameNotify(IJSApiCefBrowser*, IJSApiCefFrame*) override { return S_OK; }
  HRESULT OnCustomFrameEvent(IJSApiCefBrowser*, IJSApiCefFrame*) override { return S_OK; }
  HRESULT Unused15() override { return S_OK; }
  HRESULT OnCustomFrameMessage(IJSApiCefBrowser*, IJSApiCefFrame*, const QString&) override { return S_OK; }
};

// A host application whose only part is its render-process handler, of class Handler; for the
// render processes of a test binary (see tests/cef/render_main.h), which never free it.
template <class Handler>
class RenderSideHostApp : public TestHostObject<IJSApiCefApp> {
 public:
  HRESULT OnBeforeCommandLineProcessing(const QString&, IJSApiCefCommandLine*) override { return S_OK; }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar*) override { return S_OK; }
  HRESULT GetResourceBundleHandler(IUnknown**) override { return S_OK; }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler**) override { return S_OK; }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler** handler) override {
    handler_.AddRef();
    *handler = &handler_;
    return S_OK;
  }

 private:
  Handler handler_;
};

// A host application whose only part is a render-process handler it is given and does not own.
class RenderHandlerHostApp : public TestHostObject<IJSApiCefApp> {
 public:
  explicit RenderHandlerHostApp(IJSApiCefRenderProcessHandler* handler) : handler_(handler) {}
  HRESULT OnBeforeCommandLineProcessing(const QString&, IJSApiCefCommandLine*) override { return S_OK; }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar*) override { return S_OK; }
  HRESULT GetResourceBundleHandler(IUnknown**) override { return S_OK; }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler**) override { return S_OK; }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler** handler) override {
    handler_->AddRef();
    *handler = handler_;
    return S_OK;
  }

 private:
  IJSApiCefRenderProcessHandler* const handler_;
};
