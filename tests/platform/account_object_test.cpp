// The account module's page object: the interceptor CreateJsAccountObject gives, made into a V8 object
// with the build's cef_v8value_create_object_ex and installed as "vrainternalaccountapi", read by page
// script — in a context of this process, and in a real render process where the module binds the CEF
// runtime the process has loaded, as it does beside the library.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QString>

#include "../cef/cef_fixture.h"
#include "../cef/render_main.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "include/cef_v8.h"
#include "suite_install.h"

namespace {

using CreateJsAccountObject = CefV8InterceptorEx* (*)(bool);

constexpr char kModuleSwitch[] = "fp-account-module";
constexpr int kWaitMs = 30000;

// The module's page object as the library makes it: the module's interceptor (whose reference it
// adopts) behind a V8 object; null when the module or its object is not there.
CefRefPtr<CefV8Value> accountObject(const QString& module_path, bool secure_login) {
  HMODULE module = LoadLibraryW(module_path.toStdWString().c_str());  // stays loaded, as the library's
  auto create = reinterpret_cast<CreateJsAccountObject>(
      reinterpret_cast<void (*)()>(module ? GetProcAddress(module, "CreateJsAccountObject") : nullptr));
  CefV8InterceptorEx* made = create ? create(secure_login) : nullptr;
  if (!made) return nullptr;
  CefRefPtr<CefV8InterceptorEx> interceptor(made);
  made->Release();
  return cef_v8value_create_object_ex(interceptor);
}

// "<call> <args...> -> <result>" of each call in the record (and clears it).
std::vector<std::string> takeCalls(const fpsuite::SuiteInstall& install, qint64 pid) {
  std::vector<std::string> out;
  for (const fpsuite::AccountCall& c : install.accountCalls()) {
    std::string line = c.call.toStdString();
    for (const QString& a : c.args) line += " " + a.toStdString();
    line += " -> " + c.result.toStdString();
    if (c.pid != pid || !c.mainThread) line += " (elsewhere)";
    out.push_back(line);
  }
  QFile::remove(install.accountRecordPath());
  return out;
}

// What page script sees of the object, and the record of what reached the module.
class AccountObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    install_.setConfig("account/userInfo/name", "Ann");
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_ && context_->Enter());
    CefRefPtr<CefV8Value> object = accountObject(install_.accountModuleInFrameworks(), false);
    ASSERT_TRUE(object);
    ASSERT_TRUE(context_->GetGlobal()->SetValue("vrainternalaccountapi", object, V8_PROPERTY_ATTRIBUTE_NONE));
  }
  void TearDown() override {
    if (!context_) return;
    EXPECT_TRUE(context_->Exit());
    EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    EXPECT_EQ(invalid_.since(), 0);
  }
  // The completion value as JSON, or "threw: <message>".
  std::string eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    if (!context_->Eval("JSON.stringify(eval(" + quoted(code) + "))", "test.js", 1, result, exception))
      return "threw: " + (exception ? exception->GetMessage().ToString() : std::string());
    return result && result->IsString() ? result->GetStringValue().ToString() : "undefined";
  }
  static std::string quoted(const std::string& code) {
    std::string out = "'";
    for (char c : code) out += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "'";
  }

  fpsuite::SuiteInstall install_;
  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalid_;
};

TEST_F(AccountObjectTest, PageScriptReadsTheModulesAnswersThroughTheInterceptor) {
  struct Case {
    const char* code;
    const char* result;
  } cases[] = {
      {"vrainternalaccountapi.isLoggedIn", "false"},
      {"vrainternalaccountapi.secureLoginEnabled", "false"},
      {"typeof vrainternalaccountapi.getUserInfo", "\"function\""},
      {"vrainternalaccountapi.getUserInfo('name')", "\"Ann\""},
      {"vrainternalaccountapi.getUserInfo('unset')", "null"},
      {"vrainternalaccountapi.getUserInfo(1)", "threw: Uncaught Error: getUserInfo takes one string"},
      {"Object.keys(vrainternalaccountapi)", "[\"isLoggedIn\",\"secureLoginEnabled\",\"getUserInfo\"]"},
      {"'isLoggedIn' in vrainternalaccountapi", "true"},
      {"var d = Object.getOwnPropertyDescriptor(vrainternalaccountapi, 'isLoggedIn');"
       " [d.value, d.writable, d.enumerable, d.configurable]",
       "[false,false,true,false]"},
      {"vrainternalaccountapi.isLoggedIn = true; vrainternalaccountapi.isLoggedIn", "false"},
      {"delete vrainternalaccountapi.secureLoginEnabled", "false"},
      {"vrainternalaccountapi.other = 5; vrainternalaccountapi.other", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.code), c.result) << c.code;
  // The configuration is read on every access.
  install_.setConfig("account/loggedIn", true);
  EXPECT_EQ(eval("vrainternalaccountapi.isLoggedIn"), "true");

  const std::vector<std::string> calls = takeCalls(install_, getpid());
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].substr(0, 31), "CreateJsAccountObject false -> ") << calls[0];
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()),
            (std::vector<std::string>{"getUserInfo name -> Ann", "getUserInfo unset -> null",
                                      "getUserInfo -> exception"}));
}

TEST_F(AccountObjectTest, TheObjectEndsWithItsContext) {
  const std::vector<std::string> made = takeCalls(install_, getpid());
  ASSERT_EQ(made.size(), 1u);
  const std::string number = made[0].substr(made[0].rfind(' ') + 1);
  EXPECT_TRUE(context_->Exit());
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
  context_ = nullptr;
  EXPECT_EQ(takeCalls(install_, getpid()), (std::vector<std::string>{"AccountObjectDestroyed " + number + " -> "}))
      << "the library's adopted reference and the engine's were all";
}

// The render side: the object installed at context creation from the module named on the command line.
class AccountRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override {
    const CefString path = CefCommandLine::GetGlobalCommandLine()->GetSwitchValue(kModuleSwitch);
    if (path.empty()) return;
    if (CefRefPtr<CefV8Value> object = accountObject(QString::fromStdU16String(path.ToString16()), true))
      context->GetGlobal()->SetValue("vrainternalaccountapi", object, V8_PROPERTY_ATTRIBUTE_NONE);
  }
  IMPLEMENT_REFCOUNTING(AccountRenderApp);
};
const cef_test_render::RenderApp kRenderApp([] { return CefRefPtr<CefApp>(new AccountRenderApp()); });

class ModuleNamingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  explicit ModuleNamingApp(const QString& path) : path_(path.toStdString()) {}
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override {
    command_line->AppendSwitchWithValue(kModuleSwitch, path_);
  }

 private:
  const std::string path_;
  IMPLEMENT_REFCOUNTING(ModuleNamingApp);
};

class Client : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
  CefRefPtr<CefBrowser> browser;
  IMPLEMENT_REFCOUNTING(Client);
};

class AccountRenderTest : public CefProcessTest {
 protected:
  AccountRenderTest() { app_ = new ModuleNamingApp(install_.accountModuleInPlugin()); }
  static fpsuite::SuiteInstall::Options options() {
    fpsuite::SuiteInstall::Options o;
    o.accountModule = fpsuite::SuiteInstall::Options::AccountModule::kBoth;
    return o;
  }
  std::string eval(const std::string& code) {
    std::string result;
    const bool ok = cef_test_driver::EvaluateInFrame(client_->browser->GetIdentifier(), 0, code, &result, kWaitMs);
    return (ok ? "" : "threw: ") + result;
  }
  fpsuite::SuiteInstall install_{options()};
  CefRefPtr<Client> client_ = new Client();
};

TEST_F(AccountRenderTest, TheModuleRunsInTheRenderProcessOnItsMainThreadWithTheRuntimeThere) {
  ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
  install_.setConfig("account/loggedIn", true);
  install_.setConfig("account/userInfo/name", "Bo");
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  CefWindowInfo info;
  CefBrowserSettings settings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "http://a.test/", settings, nullptr, nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  ASSERT_TRUE(client_->browser);
  const int pid = cef_test_driver::RenderProcessId(client_->browser->GetIdentifier());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(eval("[vrainternalaccountapi.isLoggedIn, vrainternalaccountapi.secureLoginEnabled,"
                 " vrainternalaccountapi.getUserInfo('name')]"),
            "[true,true,\"Bo\"]");

  // A new document releases the old context, and the object with it.
  client_->browser->GetMainFrame()->LoadURL("http://a.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  for (const fpsuite::AccountCall& c : install_.accountCalls()) EXPECT_EQ(c.module, install_.accountModuleInPlugin());
  std::vector<std::string> calls = takeCalls(install_, pid);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "CreateJsAccountObject true -> 1");
  EXPECT_EQ(calls[1], "getUserInfo name -> Bo");
  std::sort(calls.begin() + 2, calls.end());  // the old object may go before or after the new one comes
  EXPECT_EQ(calls[2], "AccountObjectDestroyed 1 -> ");
  EXPECT_EQ(calls[3], "CreateJsAccountObject true -> 2") << "the new document's object";
  expectNoInvalidV8CallsInRenderProcess(client_->browser->GetIdentifier());
  client_->browser->GetHost()->CloseBrowser(true);
}

}  // namespace
