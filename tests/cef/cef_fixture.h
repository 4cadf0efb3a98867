// A browser process for a test: CEF initialised on the test thread (which becomes TID_UI) and
// shut down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "include/cef_app.h"
#include "include/cef_browser.h"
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

// Asked of a browser's render process in a TearDown, before the browser closes: no V8 method was
// called there on an object whose IsValid answers false, except those a test made on purpose
// (nothing to ask when it has none running).
inline void expectNoInvalidV8CallsInRenderProcess(int browser_id, int on_purpose = 0) {
  cef_test_driver::ObjectCounts counts;
  if (cef_test_driver::RenderLiveObjects(browser_id, &counts, 30000))
    EXPECT_EQ(cef_test_driver::InvalidV8Calls(counts), on_purpose)
        << "a V8 method was called on an invalid object in the render process of browser " << browser_id;
}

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

// Creates a browser of client for url and runs TID_UI until idle: the browser the client's
// OnAfterCreated added last to its browsers, null when none was added.
template <class Client>
CefRefPtr<CefBrowser> OpenBrowser(Client* client, const std::string& url, int timeout_ms) {
  CefWindowInfo info;
  CefBrowserSettings settings;
  const size_t before = client->browsers.size();
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client, url, settings, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(timeout_ms));
  return client->browsers.size() > before ? client->browsers.back() : nullptr;
}

// Runs TID_UI (RunUntilIdle) until done holds; false when it did not within timeout_ms.
inline bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (!cef_test_driver::RunUntilIdle(timeout_ms) || std::chrono::steady_clock::now() > deadline) return false;
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
