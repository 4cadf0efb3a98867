// A browser process for a test: CEF initialised on the test thread (which becomes TID_UI) and
// shut down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "include/cef_app.h"
#include "include/cef_task.h"
#include "testing/cef_test_driver.h"

class CefProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CefMainArgs args;
    ASSERT_TRUE(CefInitialize(args, settings_, app_, nullptr));
    cef_test_driver::ClearPages();
    cef_test_driver::ClearRecords();
    undeleted_ = cef_test_driver::UndeletedObjects();
  }
  void TearDown() override {
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    CefShutdown();
    EXPECT_EQ(cef_test_driver::UndeletedObjects(), undeleted_) << "an object to delete on a thread was left";
  }

  CefSettings settings_;
  CefRefPtr<CefApp> app_;
  int undeleted_ = 0;
};

// A task made from a function.
class LambdaTask : public CefTask {
 public:
  explicit LambdaTask(std::function<void()> f, std::atomic<int>* alive = nullptr) : f_(std::move(f)), alive_(alive) {
    if (alive_) ++*alive_;
  }
  ~LambdaTask() override {
    if (alive_) --*alive_;
  }
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  std::atomic<int>* alive_;
  IMPLEMENT_REFCOUNTING(LambdaTask);
};

// Runs TID_UI (RunUntilIdle) until done holds; false when it did not within timeout_ms.
inline bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (!cef_test_driver::RunUntilIdle(timeout_ms) || std::chrono::steady_clock::now() > deadline) return false;
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
