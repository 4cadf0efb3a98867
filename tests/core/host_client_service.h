// A test with the process's service made around a simulated install, with the URL block policy
// switched off (these tests' pages are not its business), and a recording host client that must get
// every reference the library took back. CEF starts when the test calls initialize().
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "core/frameport_entry.h"
#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_service.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"

template <class Host>
class HostClientServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    configure(install_);
    SetIntranet(true);
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), false, false, &service_);
    ASSERT_NE(service_, nullptr);
    args_.instance = GetModuleHandleW(nullptr);
  }
  void TearDown() override {
    host_.releaseKept();
    if (service_) {
      if (service_->IsReady() == S_OK) service_->Shutdown();
      service_->Release();
    }
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u) << "the library gave every reference to the host client back";
    SetIntranet(false);
  }
  // The install's settings before the service exists.
  virtual void configure(fpsuite::SuiteInstall&) {}
  void initialize() {
    ASSERT_TRUE(service_->Initialize(&args_, &settings_, nullptr, nullptr));
    cef_test_driver::ClearPages();
    cef_test_driver::ClearRecords();
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
  JSApiCefMainArgs args_;
  JSApiCefSettings settings_;
  JSApiCefWindowInfo window_;
  JSApiCefBrowserSettings browserSettings_;
  Host host_;
};
