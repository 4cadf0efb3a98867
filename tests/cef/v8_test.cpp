// V8 from the browser process, which is never inside a V8 context: each entry binds and answers as
// CEF does there, with CEF initialised or not.
#include <gtest/gtest.h>

#include "include/cef_app.h"
#include "include/cef_v8.h"

namespace {

void expectOutsideAContext(const char* when) {
  EXPECT_FALSE(CefV8Context::InContext()) << when;
  EXPECT_EQ(CefV8Context::GetCurrentContext(), nullptr) << when;
  EXPECT_EQ(CefV8Context::GetEnteredContext(), nullptr) << when;
  EXPECT_EQ(CefV8Value::CreatePromise(), nullptr) << when;
}

TEST(V8BrowserProcess, NoContextAndNoPromiseOutsideAV8Context) {
  expectOutsideAContext("before CefInitialize");
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  expectOutsideAContext("on TID_UI of the browser process");
  CefShutdown();
}

}  // namespace
