// The message router and the account bridge through the shared library, as a host has them. This
// executable is also the render sub-process: its host application makes the service's render-side
// router and account handler there, hands every new context to both (inside the context) and every
// process message to the router, then to the account handler. The browser side's host client hands
// the service's browser-side router its events, and the host's query handler answers.
//
// Page script in a main frame and a sub-frame calls window.cefQuery and hears the host's answers, a
// persistent query three times and then its failure; a page the URL block policy restricts, and its
// blank child, are answered -1 without the host hearing of them, and get no account object; a
// sub-frame's navigation cancels its own context's queries, a main-frame navigation all of them; with
// "SecureLogin" on and the companion's flag set, page script reads "vrainternalaccountapi" and an
// account message reaches the module in the render process, and with it off nothing is loaded there.
// After each test every browser is closed, and every count is back to its start on both sides: each
// render process writes what it still holds, when its ExecuteProcess returns, to a file of its own in
// the folder the browser side names.
#include <unistd.h>

#include <chrono>
#include <map>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "../bridge/test_render_process_handler.h"
#include "../bridge/test_router_handler.h"
#include "cef_test_host_driver.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_host_client.h"
#include "e2e_render_reports.h"
#include "e2e_service.h"
#include "host_application.h"
#include "suite_install.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

using Lines = std::vector<std::string>;
constexpr char kReportDirVariable[] = "FRAMEPORT_E2E_ROUTER_REPORTS";
constexpr int kWaitMs = 30000;  // generous: the machine may be loaded
constexpr int kRenderer = 1;    // PID_RENDERER
constexpr char kAccountMessage[] = "account";
// To a render process: its router's GetContextCount for the browser, then for the context of each frame
// whose identifier (decimal text) the message names; the answer goes back to the browser side.
constexpr char kCountMessage[] = "router-count";
constexpr char kCountReply[] = "router-count-reply";

JSApiCefMessageRouterConfig defaultRouterConfig() {
  return {QStringLiteral("cefQuery"), QStringLiteral("cefQueryCancel")};
}

// ---- The render process's host.

// Hands each context to the render-side router and the account handler, each process message to the
// router and then, by its name, to the account handler.
class RouterRenderHost : public QuietRenderProcessHandler {
 public:
  explicit RouterRenderHost(IJSApiCefService* const* service) : service_(service) {}

  HRESULT OnBrowserCreated(IJSApiCefBrowser*, IJSApiCefDictionaryValue*) override {
    if (router_) return S_OK;
    const JSApiCefMessageRouterConfig config = defaultRouterConfig();
    HRESULT hr = (*service_)->CreateMessageRouterRendererSide(&config, router_.put());
    if (SUCCEEDED(hr)) hr = (*service_)->CreateAccountRenderHandler(account_.put());
    // Refused while the cloud switch is off.
    if (account_) account_->SetSecureLoginEnabled(true);
    return hr;
  }
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    if (!router_ || !account_ || !context->Enter()) return E_FAIL;
    if (frame) contexts_[frame->GetIdentifier()] = XJSComPtr<IJSApiCefV8Context>::retain(context);
    router_->OnContextCreated(browser, frame, context);
    account_->OnContextCreated(browser, frame, context);
    context->Exit();
    return S_OK;
  }
  HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    if (frame) contexts_.erase(frame->GetIdentifier());
    return router_ ? router_->OnContextReleased(browser, frame, context) : S_OK;
  }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int sourceProcess,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    if (router_ && frame && message->GetName() == QLatin1String(kCountMessage)) {
      *handled = true;
      return replyCounts(browser, frame, message);
    }
    if (router_ && router_->OnProcessMessageReceived(browser, frame, sourceProcess, message)) {
      *handled = true;
    } else if (account_ && message->GetName() == QLatin1String(kAccountMessage)) {
      *handled = account_->OnProcessMessageReceived(browser, frame, sourceProcess, message);
    }
    return S_OK;
  }

  // What the process holds of the service's, let go of before the service goes.
  void release() {
    contexts_.clear();
    router_.reset();
    account_.reset();
  }

 private:
  HRESULT replyCounts(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefProcessMessage* message) {
    XJSComPtr<IJSApiCefListValue> frames;
    XJSComPtr<IJSApiCefProcessMessage> reply;
    XJSComPtr<IJSApiCefListValue> counts;
    message->GetArgumentList(frames.put());
    (*service_)->CreateProcessMessage(QLatin1String(kCountReply), reply.put());
    if (!frames || !reply || FAILED(reply->GetArgumentList(counts.put())) || !counts) return E_FAIL;
    counts->SetInt(0u, router_->GetContextCount(browser, nullptr));
    for (uint32_t i = 0; i < frames->GetSize(); ++i) {
      const auto found = contexts_.find(frames->GetString(i).toLongLong());
      counts->SetInt(i + 1, found == contexts_.end() ? -1 : router_->GetContextCount(browser, found->second.get()));
    }
    return frame->SendProcessMessage(0, reply.get());
  }

  IJSApiCefService* const* service_;
  std::map<int64_t, XJSComPtr<IJSApiCefV8Context>> contexts_;  // each frame's context, while it lives
  XJSComPtr<IJSApiCefMessageRouterRendererSide> router_;
  XJSComPtr<IJSApiCefAccountHandler> account_;
};

// The render process's run through the library, with the companion allowing secure login; its report:
// the library's references on the host's objects, then CEF's live objects left (none when clean).
int runRenderProcess() {
  HMODULE library = LoadLibraryW(QStringLiteral(FRAMEPORT_MODULE_DIR "/libframeport.so").toStdWString().c_str());
  if (!library) return 1;
  auto create = procAs<CreateJSApiCefServiceFunction>(GetProcAddress(library, "CreateJSApiCefService"));
  if (!create) return 1;
  IJSApiCefService* service = nullptr;
  create(0, QStringLiteral(FRAMEPORT_MODULE_DIR "/frameportipc.dll").toStdWString().c_str(), false, false, &service);
  if (!service) return 1;
  service->GetServiceEx()->SetSecureLoginFlag(true);
  RouterRenderHost handler(&service);
  RenderHandlerHostApp app(&handler);
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  const int code = service->ExecuteProcess(&args, &app, nullptr);
  handler.release();
  service->Release();

  QStringList lines{QStringLiteral("app %1 handler %2").arg(app.refs() - 1).arg(handler.refs() - 1)};
  for (const auto& kind : driver::LiveObjects())
    lines << QStringLiteral("left %1 %2").arg(QString::fromStdString(kind.first)).arg(kind.second);
  writeRenderReport(kReportDirVariable, lines.join(QLatin1Char('\n')));
  return code < 0 ? 1 : code;
}

// ---- The browser process's host.

// Hands the browser-side router the events CEF's router asks for.
class RouterHostClient : public E2EHostClient {
 public:
  IJSApiCefMessageRouterBrowserSide* router = nullptr;  // the test's, borrowed
  std::vector<int> counts;  // the last answer of a render process to kCountMessage

  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const int* sourceProcess,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    E2EHostClient::OnProcessMessageReceived(browser, frame, sourceProcess, message, handled);
    if (message && message->GetName() == QLatin1String(kCountReply)) {
      XJSComPtr<IJSApiCefListValue> arguments;
      message->GetArgumentList(arguments.put());
      counts.clear();
      for (uint32_t i = 0; arguments && i < arguments->GetSize(); ++i) counts.push_back(arguments->GetInt(i));
      if (handled) *handled = true;
      return S_OK;
    }
    if (router && handled && sourceProcess)
      *handled = router->OnProcessMessageReceived(browser, frame, *sourceProcess, message);
    return S_OK;
  }
  HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                         bool userGesture, bool isRedirect, bool* cancel) override {
    E2EHostClient::OnBeforeBrowse(browser, frame, request, userGesture, isRedirect, cancel);
    if (router && !(cancel && *cancel)) router->OnBeforeBrowse(browser, frame);
    return S_OK;
  }
  HRESULT OnBeforeClose(IJSApiCefBrowser* browser) override {
    if (router) router->OnBeforeClose(browser);
    return E2EHostClient::OnBeforeClose(browser);
  }
  HRESULT OnRenderProcessTerminated(IJSApiCefBrowser* browser, int status) override {
    if (router) router->OnRenderProcessTerminated(browser);
    return E2EHostClient::OnRenderProcessTerminated(browser, status);
  }
};

// The page's callbacks note what they hear in "log".
constexpr char kPageScript[] =
    "var log = [];\n"
    "function ask(request, persistent) {\n"
    "  return cefQuery({request: request, persistent: !!persistent,\n"
    "    onSuccess: function (r) { log.push('ok ' + r); },\n"
    "    onFailure: function (c, m) { log.push('fail ' + c + ' ' + m); }});\n"
    "}\n";
constexpr char kCanceled[] = "fail -1 The query has been canceled";

class RouterAccountE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    reportDir_ = openRenderReportFolder(install_.tempDir(), kReportDirVariable);
    ASSERT_FALSE(reportDir_.isEmpty());
    // The URL block policy restricts every page (the host's block level 3) but those of free.e2e,
    // which the suite's add-in settings trust.
    install_.setConfig(QStringLiteral("addins/free.e2e"), QStringList{QStringLiteral("*")});
    install_.setConfig(QStringLiteral("account/handledMessages"), QStringLiteral("*"));
    install_.setConfig(QStringLiteral("account/loggedIn"), true);
    host_.answers.number = 3;
    hostApplication();
    ASSERT_NO_FATAL_FAILURE(loadService(install_, false, &library_, &service_));
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    ASSERT_EQ(service_->ExecuteProcess(&args, nullptr, nullptr), -1);
    ASSERT_NO_FATAL_FAILURE(initialiseCef(service_));
    driver::ClearPages();
    driver::ClearRecords();
    liveAtStart_ = driver::LiveObjects();

    const JSApiCefMessageRouterConfig config = defaultRouterConfig();
    ASSERT_EQ(service_->CreateMessageRouterBrowserSide(&config, router_.put()), S_OK);
    ASSERT_TRUE(router_);
    ASSERT_TRUE(router_->AddHandler(&handler_, false));
    host_.router = router_.get();

    driver::Page page;
    page.script = kPageScript;
    page.sub_frames = {{"child", "https://free.e2e/child"}};
    driver::DefinePage("https://free.e2e/", page);
    driver::Page restricted;
    restricted.script = kPageScript;
    restricted.sub_frames = {{"blank", "about:blank"}, {"child", "https://free.e2e/child"}};
    driver::DefinePage("https://restricted.e2e/", restricted);
    driver::Page leaf;
    leaf.script = kPageScript;
    driver::DefinePage("https://free.e2e/child", leaf);
    driver::DefinePage("https://free.e2e/next", leaf);
  }

  void TearDown() override {
    if (!service_) return;
    handler_.releaseKept();
    host_.releaseKept();
    for (HWND window : windows_) DestroyWindow(window);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0) << "the browsers' queries went with them";
    EXPECT_TRUE(router_->RemoveHandler(&handler_));
    host_.router = nullptr;
    router_.reset();
    if (service_->IsReady() == S_OK) {
      EXPECT_EQ(service_->Shutdown(), S_OK);
    }
    EXPECT_EQ(service_->Release(), 0u);
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u);
    EXPECT_EQ(handler_.refs(), 1u) << "the library holds no reference to the host's query handler";
    EXPECT_EQ(driver::LiveBrowserCount(), 0);
    driver::ClearRecords();  // the driver's own copies of the messages sent to render processes
    EXPECT_EQ(driver::LiveObjects(), liveAtStart_) << "CEF's objects, unanswered queries and off-thread router calls";
    // One report per render process, each of a process that let go of everything.
    const QStringList written = reports(renderProcesses_);
    EXPECT_EQ(written.size(), renderProcesses_);
    for (const QString& report : written) EXPECT_EQ(report, QStringLiteral("app 0 handler 0"));
    qunsetenv(kReportDirVariable);
  }

  // A browser with url in a window of the host's; its identifier (0: none).
  int open(const QString& url) {
    HWND window = nullptr;
    const int id = openInHostWindow(service_, &host_, url, &window, [] { EXPECT_TRUE(driver::RunUntilIdle(kWaitMs)); });
    if (window) windows_.push_back(window);
    if (id) ++renderProcesses_;
    return id;
  }
  XJSComPtr<IJSApiCefFrame> frame(int id, const QString& name = QString()) { return frameOf(service_, id, name); }
  int64_t frameId(int id, const QString& name) {
    XJSComPtr<IJSApiCefFrame> found = frame(id, name);
    return found ? found->GetIdentifier() : -1;
  }
  // What code gave in the frame's document, as JSON text, or "threw <message>"; then what it caused runs.
  std::string evaluate(int id, int64_t frameId, const std::string& code) {
    std::string result;
    const bool ok = driver::EvaluateInFrame(id, frameId, code, &result, kWaitMs);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    return ok ? result : "threw " + result;
  }
  // What the page's callbacks heard so far.
  std::string pageLog(int id, int64_t frameId) { return evaluate(id, frameId, "log.join('|')"); }
  // The render process of the browser's page, by its global "processId".
  QString renderProcessOf(int id) { return QString::fromStdString(evaluate(id, 0, "processId")); }
  // Whether that process has the install's account module loaded.
  bool accountModuleLoadedIn(const QString& pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains(QFile::encodeName(QFileInfo(install_.accountModuleInFrameworks()).canonicalFilePath()));
  }
  // Sends the account message (two string arguments) to the browser's main frame in its render process.
  void sendAccountMessage(int id, const QString& first, const QString& second) {
    XJSComPtr<IJSApiCefProcessMessage> message;
    ASSERT_EQ(service_->CreateProcessMessage(QLatin1String(kAccountMessage), message.put()), S_OK);
    XJSComPtr<IJSApiCefListValue> arguments;
    ASSERT_EQ(message->GetArgumentList(arguments.put()), S_OK);
    ASSERT_TRUE(arguments && arguments->SetString(0u, first) && arguments->SetString(1u, second));
    XJSComPtr<IJSApiCefFrame> main = frame(id);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->SendProcessMessage(kRenderer, message.get()), S_OK);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  }
  // The render side's router counts of the browser's pending queries: for the browser, then for the
  // context of each frame named.
  std::vector<int> renderCounts(int id, const std::vector<int64_t>& frames) {
    XJSComPtr<IJSApiCefProcessMessage> message;
    EXPECT_EQ(service_->CreateProcessMessage(QLatin1String(kCountMessage), message.put()), S_OK);
    XJSComPtr<IJSApiCefListValue> arguments;
    if (!message || FAILED(message->GetArgumentList(arguments.put())) || !arguments) return {};
    for (uint32_t i = 0; i < frames.size(); ++i) arguments->SetString(i, QString::number(frames[i]));
    XJSComPtr<IJSApiCefFrame> main = frame(id);
    if (!main) return {};
    host_.counts.clear();
    EXPECT_EQ(main->SendProcessMessage(kRenderer, message.get()), S_OK);
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    return host_.counts;
  }
  // "<call> <args...> -> <result> in <pid>" of each call the account module recorded since the last look.
  Lines accountCalls() {
    Lines out;
    for (const fpsuite::AccountCall& c : install_.accountCalls()) {
      EXPECT_TRUE(c.mainThread) << "the render process's main thread";
      std::string line = c.call.toStdString();
      for (const QString& a : c.args) line += " " + a.toStdString();
      out.push_back(line + " -> " + c.result.toStdString() + " in " + std::to_string(c.pid));
    }
    QFile::remove(install_.accountRecordPath());
    return out;
  }
  int browserBlocks() const {
    int count = 0;
    for (const driver::RenderMessage& message : driver::MessagesToRenderer())
      if (message.name == "CefProcessMessage_BrowserBlock") ++count;
    return count;
  }
  // The render processes' reports, once as many as expected were written.
  QStringList reports(int expected) { return readRenderReports(reportDir_, expected, kWaitMs); }

  fpsuite::SuiteInstall install_;
  QString reportDir_;
  void* library_ = nullptr;
  IJSApiCefService* service_ = nullptr;
  RouterHostClient host_;
  TestRouterHandler handler_;
  XJSComPtr<IJSApiCefMessageRouterBrowserSide> router_;
  std::vector<HWND> windows_;
  int renderProcesses_ = 0;
  driver::ObjectCounts liveAtStart_;
};

TEST_F(RouterAccountE2E, PageQueriesReachTheHostAndItsAnswersRunInThePage) {
  const int id = open(QStringLiteral("https://free.e2e/"));
  ASSERT_GT(id, 0);
  const int64_t child = frameId(id, QStringLiteral("child"));
  ASSERT_GT(child, 0);
  EXPECT_EQ(evaluate(id, 0, "typeof ask('echo:from main')"), "\"number\"");
  EXPECT_EQ(evaluate(id, child, "typeof ask('fail:from child')"), "\"number\"");
  EXPECT_EQ(evaluate(id, 0, "typeof ask('declined')"), "\"number\"");
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 1 echo:from main main", "query 2 fail:from child sub 'child'",
                                       "query 3 declined main"}));
  EXPECT_EQ(handler_.browsers, (std::vector<int>(3, id)));
  EXPECT_EQ(pageLog(id, 0), "\"ok from main|" + std::string(kCanceled) + "\"");
  EXPECT_EQ(pageLog(id, child), "\"fail 7 from child\"");

  // A persistent query: three answers, then its failure ends it.
  EXPECT_EQ(evaluate(id, child, "log = []; typeof ask('keep', true)"), "\"number\"");
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 4 keep persistent sub 'child'"}));
  IJSApiCefMessageRouterBrowserSideCallback* callback = handler_.callbackOf(4);
  ASSERT_NE(callback, nullptr);
  for (const char* text : {"one", "two", "three"}) EXPECT_EQ(callback->Success(QString::fromLatin1(text)), S_OK);
  EXPECT_EQ(callback->Failure(-9, QStringLiteral("no more")), S_OK);
  EXPECT_EQ(callback->Success(QStringLiteral("after the end")), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(pageLog(id, child), "\"ok one|ok two|ok three|fail -9 no more\"");
  handler_.release(4);
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 0);
}

// A page the policy restricts and its blank child: their queries are answered -1 without the host
// hearing of them, and they get no account object; the free child with a host of its own gets both.
TEST_F(RouterAccountE2E, ARestrictedPageAndItsBlankChildNeverReachTheHostNorTheAccountModule) {
  install_.setConfig(QStringLiteral("xcmc/switches/SecureLogin"), true);
  const int id = open(QStringLiteral("https://restricted.e2e/"));
  ASSERT_GT(id, 0);
  ASSERT_GE(browserBlocks(), 1) << "the browser side restricted the page";
  const int64_t blank = frameId(id, QStringLiteral("blank"));
  const int64_t child = frameId(id, QStringLiteral("child"));
  ASSERT_GT(blank, 0);
  ASSERT_GT(child, 0);
  // about:blank has no content of its own: the script a parent would give its blank child runs there.
  evaluate(id, blank, kPageScript);
  for (const int64_t frame : {int64_t(0), blank, child})
    EXPECT_EQ(evaluate(id, frame, "typeof ask('echo:x')"), "\"number\"") << frame;
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 3 echo:x sub 'child'"}));
  EXPECT_EQ(pageLog(id, 0), "\"" + std::string(kCanceled) + "\"");
  EXPECT_EQ(pageLog(id, blank), "\"" + std::string(kCanceled) + "\"");
  EXPECT_EQ(pageLog(id, child), "\"ok x\"");

  EXPECT_EQ(evaluate(id, 0, "typeof vrainternalaccountapi"), "\"undefined\"");
  EXPECT_EQ(evaluate(id, blank, "typeof vrainternalaccountapi"), "\"undefined\"");
  EXPECT_EQ(evaluate(id, child, "typeof vrainternalaccountapi"), "\"object\"");
  const Lines calls = accountCalls();
  ASSERT_EQ(calls.size(), 1u) << "one object, for the free child";
  EXPECT_EQ(calls[0].rfind("CreateJsAccountObject true -> ", 0), 0u) << calls[0];
}

// A sub-frame's navigation cancels the queries of its context only; a main-frame navigation cancels
// every query of the browser. The host hears of each; the pages that asked are gone.
TEST_F(RouterAccountE2E, NavigationsCancelTheQueriesOfTheContextsThatGo) {
  const int id = open(QStringLiteral("https://free.e2e/"));
  ASSERT_GT(id, 0);
  const int64_t child = frameId(id, QStringLiteral("child"));
  ASSERT_GT(child, 0);
  EXPECT_EQ(evaluate(id, 0, "typeof ask('keep main')"), "\"number\"");
  EXPECT_EQ(evaluate(id, child, "typeof ask('keep child')"), "\"number\"");
  EXPECT_EQ(evaluate(id, child, "typeof ask('keep child again', true)"), "\"number\"");
  EXPECT_EQ(handler_.takeLog().size(), 3u);
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 3);
  const int64_t main = frameId(id, QString());
  EXPECT_EQ(renderCounts(id, {main, child}), (std::vector<int>{3, 1, 2})) << "the render side counts per context";

  ASSERT_TRUE(driver::NavigateFrame(id, child, "https://free.e2e/next", true));
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  const Lines childCancels = handler_.takeLog();
  EXPECT_EQ(std::set<std::string>(childCancels.begin(), childCancels.end()),
            (std::set<std::string>{"canceled 2 sub 'child'", "canceled 3 sub 'child'"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 1) << "the main frame's query is still pending";
  EXPECT_EQ(renderCounts(id, {main}), (std::vector<int>{1, 1}));
  EXPECT_EQ(handler_.kept.size(), 1u);

  XJSComPtr<IJSApiCefFrame> mainFrame = frame(id);
  ASSERT_TRUE(mainFrame);
  EXPECT_EQ(mainFrame->LoadURL(QStringLiteral("https://free.e2e/next")), S_OK);
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 1 main"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_TRUE(handler_.kept.empty());
  EXPECT_EQ(pageLog(id, 0), "\"\"") << "the new page heard nothing";
}

// With the switch on and the companion's flag set, page script reads the module's object and an
// account message reaches the module in the render process; with the switch off, a new render process
// neither gets the object nor loads the module.
TEST_F(RouterAccountE2E, TheAccountObjectAndMessagesOnlyWithTheSwitchOn) {
  install_.setConfig(QStringLiteral("xcmc/switches/SecureLogin"), true);
  const int on = open(QStringLiteral("https://free.e2e/"));
  ASSERT_GT(on, 0);
  const QString pid = renderProcessOf(on);
  ASSERT_NE(pid.toLongLong(), qint64(getpid())) << "the page runs in a process of its own";
  EXPECT_EQ(evaluate(on, 0,
                     "typeof vrainternalaccountapi + ' ' + vrainternalaccountapi.isLoggedIn + ' ' + "
                     "vrainternalaccountapi.secureLoginEnabled"),
            "\"object true true\"");
  EXPECT_EQ(evaluate(on, frameId(on, QStringLiteral("child")), "typeof vrainternalaccountapi"), "\"object\"");
  ASSERT_NO_FATAL_FAILURE(sendAccountMessage(on, QStringLiteral("login"), QStringLiteral("{\"user\":1}")));
  EXPECT_TRUE(accountModuleLoadedIn(pid));
  // An object for each frame's context, then the message, all in the page's render process.
  const Lines calls = accountCalls();
  ASSERT_EQ(calls.size(), 3u);
  const std::string in = " in " + pid.toStdString();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[i].rfind("CreateJsAccountObject true -> ", 0), 0u) << calls[i];
    EXPECT_EQ(calls[i].substr(calls[i].size() - in.size()), in) << calls[i];
  }
  EXPECT_EQ(calls[2], "HandleProcessMessage login {\"user\":1} -> true" + in);

  install_.setConfig(QStringLiteral("xcmc/switches/SecureLogin"), false);
  const int off = open(QStringLiteral("https://free.e2e/"));
  ASSERT_GT(off, 0);
  const QString otherPid = renderProcessOf(off);
  ASSERT_NE(otherPid, pid) << "a render process of its own";
  EXPECT_EQ(evaluate(off, 0, "typeof vrainternalaccountapi"), "\"undefined\"");
  ASSERT_NO_FATAL_FAILURE(sendAccountMessage(off, QStringLiteral("login"), QStringLiteral("{}")));
  EXPECT_TRUE(accountCalls().empty());
  EXPECT_FALSE(accountModuleLoadedIn(otherPid)) << "nothing loads with the switch off";
  EXPECT_EQ(evaluate(off, 0, "typeof ask('echo:still')"), "\"number\"");
  EXPECT_EQ(pageLog(off, 0), "\"ok still\"") << "the router does not depend on the switch";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--type=", 7) == 0) return runRenderProcess();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
