// One load event forwarded by the browser client (the browser and frame wrapped, the host method
// called, the wrappers released) beside its floor: the same two allocations, the same atomic count
// operations and one virtual call, done directly. No log module is loaded here, so the event's log
// line is neither formatted nor its arguments evaluated; with a log module the line is the cost.
#include <benchmark/benchmark.h>

#include "core/XCefClient.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/support/recording_host_client.h"

namespace {

// A host that does nothing with the event.
class QuietHost : public RecordingHostClient {
 public:
  HRESULT OnLoadStart(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int transitionType) override {
    benchmark::DoNotOptimize(browser);
    benchmark::DoNotOptimize(frame);
    benchmark::DoNotOptimize(transitionType);
    return S_OK;
  }
};

void BM_ClientLoadStart(benchmark::State& state) {
  QuietHost host;
  CefRefPtr<XCefClient> client = new XCefClient(&host, nullptr);
  CefRefPtr<CefBrowser> browser = new TestCefBrowser;
  CefRefPtr<CefFrame> frame = new TestCefFrame;
  for (auto _ : state) client->OnLoadStart(browser, frame, TT_LINK);
}
BENCHMARK(BM_ClientLoadStart);

// The floor: two counted objects made and released around one virtual call of the host.
struct CountedView : IUnknown {
  explicit CountedView(CefRefPtr<CefBaseRefCounted> held) : held_(std::move(held)) {}
  virtual ~CountedView() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  CefRefPtr<CefBaseRefCounted> held_;
};

void BM_FloorLoadStart(benchmark::State& state) {
  QuietHost host;
  CefRefPtr<CefBrowser> browser = new TestCefBrowser;
  CefRefPtr<CefFrame> frame = new TestCefFrame;
  IJSApiCefClient* target = &host;
  benchmark::DoNotOptimize(target);
  for (auto _ : state) {
    IUnknown* b = new XJCXS_RefCountWarp<CountedView>(browser.get());
    IUnknown* f = new XJCXS_RefCountWarp<CountedView>(frame.get());
    target->OnLoadStart(reinterpret_cast<IJSApiCefBrowser*>(b), reinterpret_cast<IJSApiCefFrame*>(f), TT_LINK);
    b->Release();
    f->Release();
  }
}
BENCHMARK(BM_FloorLoadStart);

}  // namespace
