// One host JavaScript function called from page script (arguments wrapped for the host, the host
// called, its result unwrapped for the page, every wrapper released) beside the same function as a
// plain CEF handler of the engine, which crosses no host boundary. Both run in a context the driver
// makes in this process; each iteration is one script loop of kCalls calls.
//   LD_LIBRARY_PATH=build/modules build/bin/v8_function_bench
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bridge/adapter_factories.h"
#include "bridge/v8.h"
#include "bridge/wrapper_factories.h"
#include "include/cef_v8.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_host_object.h"

namespace {

constexpr int kCalls = 1000;

int32 sumOf(const CefRefPtr<CefV8Value>& a, const CefRefPtr<CefV8Value>& b) {
  return (a && a->IsInt() ? a->GetIntValue() : 0) + (b && b->IsInt() ? b->GetIntValue() : 0);
}

// The host's add(a, b).
class HostAdd : public TestHostObject<IJSApiCefV8Handler> {
 public:
  bool Execute(const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>& arguments,
               IJSApiCefV8Value** result, QString* exception) override {
    if (arguments.size() != 2) {
      *exception = QStringLiteral("add wants two numbers");
      return true;
    }
    wrapCefV8Value(CefV8Value::CreateInt(sumOf(unwrapCefV8Value(arguments[0]), unwrapCefV8Value(arguments[1]))),
                   result);
    return true;
  }
};

// The same add(a, b) as the engine's own native handler.
class PlainAdd : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    if (arguments.size() != 2) {
      exception = "add wants two numbers";
      return true;
    }
    retval = CefV8Value::CreateInt(sumOf(arguments[0], arguments[1]));
    return true;
  }
  IMPLEMENT_REFCOUNTING(PlainAdd);
};

void runCalls(benchmark::State& state, CefRefPtr<CefV8Handler> handler) {
  CefRefPtr<CefV8Context> context = cef_test_driver::CreateV8Context();
  if (!context || !context->Enter()) return state.SkipWithError("no V8 context");
  context->GetGlobal()->SetValue("add", CefV8Value::CreateFunction("add", handler), V8_PROPERTY_ATTRIBUTE_NONE);
  const std::string loop =
      "(function () { var s = 0; for (var i = 0; i < " + std::to_string(kCalls) + "; ++i) s = add(s, 1); return s; })()";
  for (auto _ : state) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    if (!context->Eval(loop, "bench.js", 1, result, exception) || !result || result->GetIntValue() != kCalls) {
      state.SkipWithError("the loop did not add up");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
  context->Exit();
  cef_test_driver::ReleaseV8Context(context);
}

void BM_HostV8FunctionFromScript(benchmark::State& state) {
  HostAdd host;
  runCalls(state, wrapHostV8Handler(&host));
}
BENCHMARK(BM_HostV8FunctionFromScript);

void BM_PlainV8HandlerFromScript(benchmark::State& state) { runCalls(state, new PlainAdd); }
BENCHMARK(BM_PlainV8HandlerFromScript);

}  // namespace
