// A test that runs inside one V8 context the driver makes in this process, entered for the test's
// whole length; the context is released at the end, and the engine with it lets go of what it held.
// The test fails when a V8 method was called on an invalid object (CEF: "Do not call any other
// methods if this method returns false") and the test did not say so.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "include/cef_v8.h"
#include "testing/cef_test_driver.h"

// In a fixture's TearDown: no call on an invalid V8 object since the last look.
inline void expectNoInvalidV8Calls(cef_test_driver::InvalidV8CallCount& count) {
  EXPECT_EQ(count.since(), 0) << "a V8 method was called on an object whose IsValid answers false";
}

class InV8Context : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
  }
  void TearDown() override {
    if (context_) endContext();
    expectNoInvalidV8Calls(invalidCalls_);
  }

  // Ends the context now (it must be the one entered last).
  void endContext() {
    ASSERT_TRUE(context_->Exit());
    ASSERT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    context_ = nullptr;
  }

  // What code completes with, in the test's context or in: a string as it stands, "<not a string>"
  // for any other value, "threw " and the message when it throws.
  std::string eval(const std::string& code, CefRefPtr<CefV8Context> in = nullptr) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    if (!(in ? in : context_)->Eval(code, "test.js", 1, result, exception))
      return "threw " + (exception ? exception->GetMessage().ToString() : std::string("?"));
    return result && result->IsString() ? result->GetStringValue().ToString() : "<not a string>";
  }

  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;  // since() takes those a test makes on purpose
};
