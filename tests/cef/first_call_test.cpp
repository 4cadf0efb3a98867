// The library binds the CEF runtime at the service's first CEF call, not before: loading it, creating
// the service and calling what needs no CEF convert no CEF string. (On the home platform an early
// conversion would bind the runtime by its bare name before the plug-in folder is known.) The runtime
// can be found by its bare name here (LD_LIBRARY_PATH), so an early bind would load it rather than
// fail, and the process-wide module list shows it.
#include <dlfcn.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "core/interfaces/jsapi_service.h"
#include "include/internal/cef_string.h"
#include "suite_install.h"

namespace {

using CreateFunction = void (*)(uint32_t, const wchar_t*, bool, bool, IJSApiCefService**);

bool runtimeLoaded() { return GetModuleHandleW(L"libcef.dll") != nullptr; }

TEST(FirstCefCall, NothingBindsTheRuntimeBeforeTheServicesFirstCefCall) {
  ASSERT_FALSE(runtimeLoaded()) << "the test itself made a CEF call";
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();

  void* library = dlopen(FRAMEPORT_MODULE_DIR "/libframeport.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_FALSE(runtimeLoaded()) << "the library's static initialisation bound the runtime";
  auto create = reinterpret_cast<CreateFunction>(dlsym(library, "CreateJSApiCefService"));
  ASSERT_NE(create, nullptr);

  IJSApiCefService* service = nullptr;
  create(0, install.ipcModulePath().toStdWString().c_str(), true, false, &service);
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(runtimeLoaded()) << "creating the service bound the runtime";

  EXPECT_TRUE(service->GetStartupFlag());
  EXPECT_FALSE(runtimeLoaded()) << "reading the startup flag bound the runtime";
  service->Release();
  EXPECT_FALSE(runtimeLoaded()) << "destroying the service bound the runtime";

  // The first conversion of a CEF string is a CEF call: it binds the runtime.
  EXPECT_EQ(CefString("bound").ToString(), "bound");
  EXPECT_TRUE(runtimeLoaded());
}

}  // namespace
