// The start every end-to-end test makes as a host: the shared library loaded by path, its service
// made around the install's IPC module, CEF initialised through it.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <windows.h>

#include "core/interfaces/jsapi_host.h"
#include "suite_install.h"

// Loads the library and makes the service into *service; with policyOff the URL block policy is
// switched off first (SetIntranet), for tests whose pages it would not let load.
inline void loadService(const fpsuite::SuiteInstall& install, bool policyOff, void** library,
                        IJSApiCefService** service) {
  *library = dlopen(FRAMEPORT_MODULE_DIR "/libframeport.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(*library, nullptr) << dlerror();
  auto create = reinterpret_cast<CreateJSApiCefServiceFunction>(dlsym(*library, "CreateJSApiCefService"));
  ASSERT_NE(create, nullptr);
  if (policyOff) {
    auto setIntranet = reinterpret_cast<SetIntranetFunction>(dlsym(*library, "SetIntranet"));
    ASSERT_NE(setIntranet, nullptr);
    setIntranet(true);
  }
  create(0, install.ipcModulePath().toStdWString().c_str(), false, false, service);
  ASSERT_NE(*service, nullptr);
}

// Initialises CEF through the service with default settings: no sub-process path, so render processes
// run the test's own executable.
inline void initialiseCef(IJSApiCefService* service) {
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  JSApiCefSettings settings;
  ASSERT_TRUE(service->Initialize(&args, &settings, nullptr, nullptr));
}
