// A test whose process has the service, made around a simulated install (with the preloaded account
// module) and with CEF initialised through it, as a host has it once ready. CEF is shut down and the
// service released after the test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "core/frameport_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_service.h"
#include "suite_install.h"

class ReadyServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), true, false, &service_);
    ASSERT_NE(service_, nullptr);
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    JSApiCefSettings settings;
    ASSERT_TRUE(service_->Initialize(&args, &settings, nullptr, nullptr));
  }
  void TearDown() override {
    if (!service_) return;
    if (service_->IsReady() == S_OK) service_->Shutdown();
    service_->Release();
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
};
