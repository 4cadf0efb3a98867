// The service's array buffers over the host's memory (slot 23): once the engine lets go of one, its
// memory goes back to the host through the host's release callback, at the address the host gave.
#include <vector>

#include <gtest/gtest.h>

#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_callbacks.h"
#include "core/interfaces/jsapi_service.h"
#include "core/interfaces/jsapi_v8.h"
#include "include/cef_v8.h"
#include "suite_install.h"
#include "test_host_objects.h"
#include "testing/cef_test_driver.h"

namespace {

class HostRelease : public TestHostV8ArrayBufferReleaseCallback {
 public:
  HRESULT ReleaseBuffer(void* buffer) override {
    released.push_back(buffer);
    return S_OK;
  }
  std::vector<void*> released;
};

TEST(ServiceArrayBuffer, TheEngineHandsTheHostsMemoryBackWhenItFreesTheBuffer) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
  IJSApiCefService* service = nullptr;
  CreateJSApiCefService(0, install.ipcModulePath().toStdWString().c_str(), true, false, &service);
  ASSERT_NE(service, nullptr);
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  JSApiCefSettings settings;
  ASSERT_TRUE(service->Initialize(&args, &settings, nullptr, nullptr));

  static char memory[16] = {1, 2, 3};
  HostRelease release;
  CefRefPtr<CefV8Context> context = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(context);
  ASSERT_TRUE(context->Enter());
  {
    XJSComPtr<IJSApiCefV8Value> buffer;
    EXPECT_EQ(service->CreateV8ArrayBuffer(memory + 4, 8, &release, buffer.put()), S_OK);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->IsObject());
    EXPECT_TRUE(release.released.empty()) << "the page may still use it";
  }
  EXPECT_TRUE(context->Exit());
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context));
  context = nullptr;
  cef_test_driver::CollectV8Garbage();
  EXPECT_EQ(release.released, std::vector<void*>{memory + 4}) << "once, at the address the host gave";
  EXPECT_EQ(release.refs(), 1u) << "and the callback is given back with it";

  service->Shutdown();
  service->Release();
}

}  // namespace
