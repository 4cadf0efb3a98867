// The service's V8 factories and context queries inside a V8 context the driver makes: refused
// before the service is ready, and afterwards each one makes what script then sees.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/v8_api.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_cef_string.h"
#include "include/cef_v8.h"
#include "suite_install.h"
#include "test_host_objects.h"
#include "testing/cef_test_driver.h"
#include "v8_context_fixture.h"

namespace {

using Value = XJSComPtr<IJSApiCefV8Value>;

template <class I>
I* unwritten() {
  return reinterpret_cast<I*>(static_cast<uintptr_t>(0x5a5a5a5a));
}

int freedStrings = 0;

class ServiceV8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), true, false, &service_);
    ASSERT_NE(service_, nullptr);
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
  }
  void TearDown() override {
    if (context_) endContext();
    if (ready_) service_->Shutdown();
    if (service_) service_->Release();
    expectNoInvalidV8Calls(invalidCalls_);
  }

  // Each handle answers for its own Enters only.
  void endContext() {
    while (context_->Exit()) {
    }
    EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    context_ = nullptr;
    cef_test_driver::CollectV8Garbage();
  }

  void makeReady() {
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    JSApiCefSettings settings;
    ASSERT_TRUE(service_->Initialize(&args, &settings, nullptr, nullptr));
    ready_ = true;
  }

  // Whether script sees value under `name` as probe says ("ok").
  bool scriptSees(IJSApiCefV8Value* value, const std::string& probe) {
    Value wrappedGlobal;
    XJSComPtr<IJSApiCefV8Context> wrapped;
    EXPECT_EQ(service_->GetCurrentV8Context(wrapped.put()), S_OK);
    if (!wrapped) return false;
    EXPECT_EQ(wrapped->GetGlobal(wrappedGlobal.put()), S_OK);
    if (!wrappedGlobal || !wrappedGlobal->SetValue("made", value, 0)) return false;
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    const bool ran = context_->Eval("(" + probe + ") ? 'ok' : 'no'", "", 1, result, exception);
    return ran && result && result->GetStringValue() == "ok";
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
  CefRefPtr<CefV8Context> context_;
  bool ready_ = false;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
};

TEST_F(ServiceV8Test, BeforeReadinessTheGatedSlotsMakeNothingEvenInsideAContext) {
  IJSApiCefV8Value* value = unwritten<IJSApiCefV8Value>();
  IJSApiCefV8Context* context = unwritten<IJSApiCefV8Context>();
  EXPECT_EQ(service_->CreateV8Int(5, &value), E_FAIL);
  EXPECT_EQ(service_->CreateV8String("text", &value), E_FAIL);
  EXPECT_EQ(service_->GetCurrentV8Context(&context), E_FAIL);
  EXPECT_EQ(value, unwritten<IJSApiCefV8Value>());
  EXPECT_EQ(context, unwritten<IJSApiCefV8Context>());
  EXPECT_FALSE(service_->InV8Context());
  // The promise factory has no check.
  Value promise;
  EXPECT_EQ(service_->CreateV8Promise(promise.put()), S_OK);
  ASSERT_TRUE(promise);
  EXPECT_TRUE(promise->IsPromise());
}

struct Made {
  const char* name;
  std::function<HRESULT(IJSApiCefService*, IJSApiCefV8Value**)> make;
  const char* probe;  // script about `made` that must hold
};

TEST_F(ServiceV8Test, OnceReadyEachFactoryMakesAValueThatScriptSees) {
  ASSERT_NO_FATAL_FAILURE(makeReady());
  static char bytes[] = {1, 2, 3};
  TestHostV8ArrayBufferReleaseCallback release;
  const JSApiCefTime date{2021, 3, 0, 4, 5, 6, 7, 8};
  const Made made[] = {
      {"undefined", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Undefined(out); },
       "made === undefined"},
      {"null", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Null(out); }, "made === null"},
      {"bool", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Bool(true, out); },
       "made === true"},
      {"int", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Int(-5, out); }, "made === -5"},
      {"uint", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8UInt(4000000000u, out); },
       "made === 4000000000"},
      {"double", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Double(0.25, out); },
       "made === 0.25"},
      {"date", [&](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Date(&date, out); },
       "made.getUTCFullYear() === 2021 && made.getUTCMonth() === 2 && made.getUTCDate() === 4 && "
       "made.getUTCHours() === 5 && made.getUTCMilliseconds() === 8"},
      {"string", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8String("h\u00e9", out); },
       "made === 'h\\u00e9'"},
      {"object", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Object(nullptr, nullptr, out); },
       "typeof made === 'object' && Object.keys(made).length === 0"},
      {"array", [](IJSApiCefService* s, IJSApiCefV8Value** out) { return s->CreateV8Array(3, out); },
       "Array.isArray(made) && made.length === 3"},
      {"array buffer",
       [&](IJSApiCefService* s, IJSApiCefV8Value** out) {
         return s->CreateV8ArrayBuffer(bytes, sizeof bytes, &release, out);
       },
       "made.byteLength === 3 && new Uint8Array(made)[1] === 2"},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.name);
    Value value;
    EXPECT_EQ(m.make(service_, value.put()), S_OK);
    ASSERT_TRUE(value);
    EXPECT_TRUE(scriptSees(value.get(), m.probe));
  }
  EXPECT_EQ(release.refs(), 2u) << "the array buffer holds its release callback";
  // CEF makes no array buffer without a release callback: its parameter is not optional.
  static char unshared[] = {4, 5};
  IJSApiCefV8Value* none = unwritten<IJSApiCefV8Value>();
  EXPECT_EQ(service_->CreateV8ArrayBuffer(unshared, sizeof unshared, nullptr, &none), S_OK);
  EXPECT_EQ(none, unwritten<IJSApiCefV8Value>());
  endContext();
  EXPECT_EQ(release.refs(), 1u) << "given back once the engine freed the buffer";
}

TEST_F(ServiceV8Test, OnceReadyACefStringIsTakenOverAndFreedThroughItsOwnDestructor) {
  ASSERT_NO_FATAL_FAILURE(makeReady());
  static JSApiChar16 text[] = {u'o', u'w', u'n'};
  freedStrings = 0;
  JSApiCefStringUtf16 value{text, 3, [](JSApiChar16* freed) {
                              EXPECT_EQ(freed, text);
                              ++freedStrings;
                            }};
  Value made;
  EXPECT_EQ(service_->CreateV8CefString(value, made.put()), S_OK);
  EXPECT_EQ(freedStrings, 1);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetStringValue(), "own") << "the value holds a copy made before the string was freed";
}

TEST_F(ServiceV8Test, OnceReadyHostObjectsAreHeldByWhatTheFactoriesMake) {
  ASSERT_NO_FATAL_FAILURE(makeReady());
  TestHostV8Handler handler;
  TestHostV8InterceptorEx interceptor;
  TestHostUnknown unused;
  {
    Value function;
    EXPECT_EQ(service_->CreateV8Function("hostFn", &handler, function.put()), S_OK);
    ASSERT_TRUE(function);
    EXPECT_TRUE(function->IsFunction());
    EXPECT_EQ(function->GetFunctionName(), "hostFn");
    EXPECT_EQ(handler.refs(), 2u) << "the function's handler holds the host's";

    Value intercepted;
    EXPECT_EQ(service_->CreateV8ObjectEx(&interceptor, intercepted.put()), S_OK);
    ASSERT_TRUE(intercepted);
    EXPECT_TRUE(intercepted->IsObject());
    EXPECT_EQ(interceptor.refs(), 2u);

    IJSApiCefV8Value* none = unwritten<IJSApiCefV8Value>();
    EXPECT_EQ(service_->CreateV8ObjectEx(nullptr, &none), S_OK);
    EXPECT_EQ(none, unwritten<IJSApiCefV8Value>()) << "no interceptor, no object";

    Value plain;
    EXPECT_EQ(service_->CreateV8Object(&unused, &unused, plain.put()), S_OK);
    EXPECT_TRUE(plain);
    EXPECT_EQ(unused.refs(), 1u) << "the accessor and interceptor arguments are not used";
  }
  cef_test_driver::CollectV8Garbage();
  EXPECT_EQ(handler.refs(), 1u);
  EXPECT_EQ(interceptor.refs(), 1u);
}

TEST_F(ServiceV8Test, OnceReadyTheContextQueriesFollowEnterAndExit) {
  ASSERT_NO_FATAL_FAILURE(makeReady());
  EXPECT_TRUE(service_->InV8Context());
  XJSComPtr<IJSApiCefV8Context> current, entered;
  EXPECT_EQ(service_->GetCurrentV8Context(current.put()), S_OK);
  EXPECT_EQ(service_->GetEnteredV8Context(entered.put()), S_OK);
  ASSERT_TRUE(current && entered);
  EXPECT_TRUE(current->IsSame(entered.get()));
  Value global;
  ASSERT_EQ(current->GetGlobal(global.put()), S_OK);
  ASSERT_TRUE(global);
  Value expected;
  wrapCefV8Value(context_->GetGlobal(), expected.put());
  EXPECT_TRUE(global->IsSame(expected.get()));

  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other->Enter());
  XJSComPtr<IJSApiCefV8Context> inner;
  EXPECT_EQ(service_->GetEnteredV8Context(inner.put()), S_OK);
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->IsSame(current.get()));
  ASSERT_TRUE(other->Exit());
  inner.reset();
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));

  ASSERT_TRUE(context_->Exit());
  EXPECT_FALSE(service_->InV8Context());
  IJSApiCefV8Context* none = unwritten<IJSApiCefV8Context>();
  EXPECT_EQ(service_->GetCurrentV8Context(&none), S_OK);
  EXPECT_EQ(service_->GetEnteredV8Context(&none), S_OK);
  EXPECT_EQ(none, unwritten<IJSApiCefV8Context>());
  IJSApiCefV8Value* value = unwritten<IJSApiCefV8Value>();
  EXPECT_EQ(service_->CreateV8Int(1, &value), S_OK);
  EXPECT_EQ(value, unwritten<IJSApiCefV8Value>()) << "outside a context CEF makes nothing";
}

}  // namespace
