// The start and the end of an end-to-end test as a host has them. At the start: the host's Qt
// application (the suite's host has one before it loads the library), the library loaded by path, its
// service made around the install's IPC module and CEF initialised through it, with the driver's pages
// and records cleared. At the end: the host's window destroyed, the service shut down and released to
// its last reference, and the library holding no reference to the host client.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "cef_test_host_driver.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_host_client.h"
#include "e2e_service.h"
#include "host_application.h"
#include "suite_install.h"

class E2EHostTest : public ::testing::Test {
 protected:
  // policyOff as loadService's. A test sets up install_ before; the two halves are for a host that
  // does something between loading the library and initialising CEF.
  void startHost(bool policyOff) {
    ASSERT_NO_FATAL_FAILURE(loadHost(policyOff));
    ASSERT_NO_FATAL_FAILURE(initialiseHost());
  }
  void loadHost(bool policyOff) {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    hostApplication();
    ASSERT_NO_FATAL_FAILURE(loadService(install_, policyOff, &library_, &service_));
  }
  void initialiseHost() {
    ASSERT_NO_FATAL_FAILURE(initialiseCef(service_));
    cef_test_host_driver::ClearPages();
    cef_test_host_driver::ClearRecords();
    liveAtStart_ = cef_test_host_driver::LiveObjects();
  }

  void TearDown() override {
    if (!service_) return;
    host_.releaseKept();
    if (window_) DestroyWindow(window_);
    if (service_->IsReady() == S_OK) {
      EXPECT_EQ(service_->Shutdown(), S_OK);
    }
    EXPECT_EQ(service_->Release(), 0u);
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u);
  }

  fpsuite::SuiteInstall install_;
  void* library_ = nullptr;
  IJSApiCefService* service_ = nullptr;
  E2EHostClient host_;
  HWND window_ = nullptr;  // the host's window around its browser, when the test made one
  cef_test_host_driver::ObjectCounts liveAtStart_;  // CEF's objects once CEF was initialised
};
