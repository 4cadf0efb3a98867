// A host's translation unit: what a host program writes against the header set alone. The contract
// tests compile it with nothing on the include path but the header set's folder, Qt's and the
// platform's, so a host header that reaches for CEF or the library's sources fails here.
#include "jsapi_host.h"

namespace {

// Host objects share one reference count of their own.
template <class Interface>
class HostObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&refs_);
    if (count == 0) delete this;
    return ULONG(count);
  }

 protected:
  virtual ~HostObject() {}

 private:
  volatile LONG refs_ = 1;
};

class HostTask final : public HostObject<IJSApiCefTask> {
 public:
  HRESULT Execute() override { return S_OK; }
};

class HostApp final : public HostObject<IJSApiCefApp> {
 public:
  HRESULT OnBeforeCommandLineProcessing(const QString&, IJSApiCefCommandLine* commandLine) override {
    if (commandLine) commandLine->AppendSwitch(QStringLiteral("host-switch"));
    return S_OK;
  }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar* registrar) override {
    registrar->AddCustomScheme(QStringLiteral("host"), 0);
    return S_OK;
  }
  HRESULT GetResourceBundleHandler(IUnknown**) override { return S_OK; }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler**) override { return S_OK; }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler**) override { return S_OK; }
};

// Drives a loaded library through its export: a V8 string from the host's own string structure, a
// frame by name and by identifier, a task posted to the UI thread, and the variant record.
[[maybe_unused]] void driveLibrary(CreateJSApiCefServiceFunction create, SetIntranetFunction setIntranet) {
  IJSApiCefService* service = nullptr;
  create(0, L"frameportipc.dll", true, false, &service);
  if (!service) return;
  setIntranet(true);
  static JSApiChar16 text[] = {u'h', u'i'};
  IJSApiCefV8Value* value = nullptr;
  service->CreateV8CefString(JSApiCefStringUtf16{text, 2, nullptr}, &value);
  if (value) value->Release();
  IJSApiCefBrowser* browser = nullptr;
  if (SUCCEEDED(service->GetBrowser(1, &browser)) && browser) {
    IJSApiCefFrame* frame = nullptr;
    browser->GetFrame(QStringLiteral("main"), &frame);
    if (frame) frame->Release();
    browser->GetFrame(int64_t(7), &frame);
    browser->Release();
  }
  HostTask* task = new HostTask;
  service->PostTask(0, task);
  task->Release();
  HostApp* app = new HostApp;
  JSApiCefMainArgs args;
  JSApiCefSettings settings;
  service->Initialize(&args, &settings, app, nullptr);
  app->Release();
  JSApiVariant item;
  item = L"render init";
  JSApiRenderInitData initData;
  initData.idText = QStringLiteral("id");
  initData.extraItems.push_back(item);
  service->Release();
}

}  // namespace
