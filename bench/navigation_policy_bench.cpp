// The URL block policy's share of one navigation on CEF's UI thread: XCefClient::OnBeforeBrowse with
// the decision, the "common_cef_url_block" event (through the suite install's data-collection module),
// the log line and the host's answer, beside the same navigation with the policy switched off by the
// intranet switch, which leaves only the event, the log line and the host. The online check's wait is
// left out: the page's host is in the install's signed rules file, so the decision never asks online.
// Each run checks that it timed that decision: the rules settle the host, the navigation goes on, and
// no block is recorded for the frame (a host the rules missed would wait for the online answer and be
// denied).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>

#include <windows.h>

#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/interfaces/jsapi_entry.h"
#include "include/cef_request.h"
#include "suite_install.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/support/recording_host_client.h"
#include "urlblock/XJSCefUrlBlockManager.h"

namespace {

// A host that answers the block level and lets every page load, keeping nothing.
class QuietHost : public RecordingHostClient {
 public:
  HRESULT GetUrlBlockLevel(int* level) override {
    *level = 1;
    return S_OK;
  }
  HRESULT GetAppId(QString* appId) override {
    *appId = QStringLiteral("bench");
    return S_OK;
  }
  HRESULT OnBeforeBrowse(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, bool, bool, bool*) override {
    return S_OK;
  }
};

constexpr int kBrowserId = 3;
constexpr int64 kFrameId = 17;

class BenchBrowser : public TestCefBrowser {
 public:
  int GetIdentifier() override { return kBrowserId; }
};

class BenchFrame : public TestCefFrame {
 public:
  int64 GetIdentifier() override { return kFrameId; }
  bool IsMain() override { return false; }
};

// The rules file of the install, signed with the development key by the build's signing tool.
bool writeSignedRules(const fpsuite::SuiteInstall& install) {
  const QString plain = install.tempDir() + QStringLiteral("/rules.ini");
  QFile file(plain);
  if (!file.open(QIODevice::WriteOnly) || file.write("[level1]\n.bench.test=1\n") <= 0) return false;
  file.close();
  QProcess tool;
  tool.start(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_rules_sign"),
             {QStringLiteral("sign"), QStringLiteral(FRAMEPORT_SOURCE_DIR "/tests/fixtures/urlblock/xblockhost_dev_private.pem"),
              plain, install.xblockhostDir() + QStringLiteral("/xblockhost.ini")});
  return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A suite install with its rules and its data-collection module loaded, a service for the client's policy and one
// sub-frame navigation, the same every time.
class Navigation {
 public:
  Navigation() {
    if (!install_.isValid() || !writeSignedRules(install_)) return;
    module_ = LoadLibraryW(install_.dataCollectionModulePath().toStdWString().c_str());
    service_ = new XJCXS_RefCountWarp<XFrameport>;
    xframeport_detail::setServiceInstance(service_);
    client_ = new XCefClient(&host_, nullptr);
    request_ = CefRequest::Create();
    request_->SetURL("https://page.bench.test/path?q=1");
  }
  ~Navigation() {
    // The block manager lives as long as the process: what this run recorded goes with it.
    if (service_) service_->GetUrlBlockManager()->RemoveBrowser(kBrowserId);
    client_ = nullptr;
    if (service_) service_->Release();
  }
  bool ready() const { return module_ && service_; }
  // True when the navigation was decided as expected: not cancelled, and (while the policy is on) no
  // block recorded.
  bool navigate(bool policyOn) {
    const bool cancelled = client_->OnBeforeBrowse(browser_, frame_, request_, false, false);
    return !cancelled && (!policyOn || service_->GetUrlBlockManager()->GetFrameBlockReason(kBrowserId, kFrameId) == 0);
  }
  // The install's rules hold the page's host, at the low-risk level.
  bool rulesSettleThePage() const {
    int level = -1;
    return service_->GetUrlBlockManager()->MatchHostRule(QStringLiteral("page.bench.test"), &level) && level == 1;
  }

 private:
  fpsuite::SuiteInstall install_;
  HMODULE module_ = nullptr;
  XJCXS_RefCountWarp<XFrameport>* service_ = nullptr;
  QuietHost host_;
  CefRefPtr<XCefClient> client_;
  CefRefPtr<CefBrowser> browser_ = new BenchBrowser;
  CefRefPtr<CefFrame> frame_ = new BenchFrame;
  CefRefPtr<CefRequest> request_;
};

void runNavigations(benchmark::State& state, bool intranet) {
  Navigation navigation;
  if (!navigation.ready()) {
    state.SkipWithError("no suite install, rules file or data-collection module");
    return;
  }
  SetIntranet(intranet);
  // The rules file, the module's entry points and the device value, once.
  const bool decided = navigation.navigate(!intranet);
  if (!intranet && !navigation.rulesSettleThePage()) {
    SetIntranet(false);
    state.SkipWithError("the install's rules do not settle the page's host: it would wait for the online check");
    return;
  }
  int unexpected = decided ? 0 : 1;
  for (auto _ : state) {
    if (!navigation.navigate(!intranet)) ++unexpected;
  }
  SetIntranet(false);
  if (unexpected > 0) state.SkipWithError("a navigation was not decided as the rules say (cancelled or blocked)");
}

void BM_NavigationWithPolicy(benchmark::State& state) { runNavigations(state, false); }
BENCHMARK(BM_NavigationWithPolicy);

void BM_NavigationPolicyOffByIntranet(benchmark::State& state) { runNavigations(state, true); }
BENCHMARK(BM_NavigationPolicyOffByIntranet);

}  // namespace
