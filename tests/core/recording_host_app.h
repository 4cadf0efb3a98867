// A host application for the lifecycle tests. Its command-line hook, which CEF calls inside its
// sub-process entry and inside its initialisation, records the service's readiness at that moment and
// can raise a structured exception, as a fault inside CEF would.
#pragma once

#include <excpt.h>
#include <windows.h>

#include "core/interfaces/jsapi_app.h"
#include "core/interfaces/jsapi_service.h"

class RecordingHostApp : public IJSApiCefApp {
 public:
  static constexpr DWORD kFaultCode = 0xE0F00001;

  RecordingHostApp(IJSApiCefService* service, bool raiseInHook) : service_(service), raiseInHook_(raiseInHook) {}
  RecordingHostApp(const RecordingHostApp&) = delete;
  RecordingHostApp& operator=(const RecordingHostApp&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The object is the test's: the count only shows who holds it.
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs)); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(InterlockedDecrement(&refs)); }

  HRESULT OnBeforeCommandLineProcessing(const QString&, IJSApiCefCommandLine*) override {
    ++hookCalls;
    readyInHook = service_->IsReady() == S_OK;
    if (raiseInHook_) RaiseException(kFaultCode, 0, 0, nullptr);
    return S_OK;
  }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar*) override { return S_OK; }
  HRESULT GetResourceBundleHandler(IUnknown** handler) override {
    *handler = nullptr;
    return S_OK;
  }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler** handler) override {
    *handler = nullptr;
    return S_OK;
  }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler** handler) override {
    *handler = nullptr;
    return S_OK;
  }

  volatile LONG refs = 1;
  int hookCalls = 0;
  bool readyInHook = false;

 private:
  IJSApiCefService* const service_;
  const bool raiseInHook_;
};
