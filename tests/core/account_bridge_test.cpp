// The account bridge against the suite's account module in a simulated install: where the module is
// looked for (and that nothing outside its two folders is), the handler's switch, its object in V8
// contexts of this process and the module's calls. The process loads the module at most once, so the
// whole binary shares one install (its account module in the frameworks folder); each test sets the
// configuration it needs.
#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bridge/wrapper_factories.h"
#include "core/XJSAccountRenderHandler.h"
#include "core/XJSRestrictedFrames.h"
#include "core/account_module.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/interfaces/jsapi_message_router.h"
#include "core/interfaces/jsapi_service.h"
#include "core/interfaces/jsapi_v8.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/v8_context_fixture.h"
#include "tests/core/render_process_frames.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using AccountModule = fpsuite::SuiteInstall::Options::AccountModule;

// The install the whole process uses.
fpsuite::SuiteInstall* g_install = nullptr;

class AccountInstall : public ::testing::Environment {
 public:
  void SetUp() override {
    install_ = std::make_unique<fpsuite::SuiteInstall>();
    ASSERT_TRUE(install_->isValid()) << install_->errorString().toStdString();
    g_install = install_.get();
  }
  void TearDown() override {
    g_install = nullptr;
    install_.reset();
  }

 private:
  std::unique_ptr<fpsuite::SuiteInstall> install_;
};
::testing::Environment* const kAccountInstall = ::testing::AddGlobalTestEnvironment(new AccountInstall);

// "<call> <args...> -> <result>" of each call the module recorded since the last look, each made in this
// process on its main thread by the install's module.
std::vector<std::string> moduleCalls() {
  std::vector<std::string> out;
  for (const fpsuite::AccountCall& c : g_install->accountCalls()) {
    EXPECT_EQ(c.pid, qint64(getpid()));
    EXPECT_TRUE(c.mainThread) << c.call.toStdString();
    EXPECT_EQ(c.module, g_install->accountModuleInFrameworks());
    std::string line = c.call.toStdString();
    for (const QString& a : c.args) line += " " + a.toStdString();
    out.push_back(line + " -> " + c.result.toStdString());
  }
  QFile::remove(g_install->accountRecordPath());
  return out;
}

bool moduleLoaded() {
  void* loaded = dlopen(QFile::encodeName(g_install->accountModuleInFrameworks()).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (loaded) dlclose(loaded);
  return loaded != nullptr;
}

// The number an object of the module was made with: the last word of its CreateJsAccountObject line.
std::string objectNumber(const std::string& line) { return line.substr(line.rfind(' ') + 1); }

class AccountBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_install, nullptr);
    loadedAtStart_ = moduleLoaded();
    moduleCalls();
    CreateJSApiCefService(0, g_install->ipcModulePath().toStdWString().c_str(), false, false, &service_);
    ASSERT_NE(service_, nullptr);
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    JSApiCefSettings settings;
    ASSERT_TRUE(service_->Initialize(&args, &settings, nullptr, nullptr));
    ASSERT_EQ(service_->CreateAccountRenderHandler(handler_.put()), S_OK);
    ASSERT_TRUE(handler_);
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
  }
  void TearDown() override {
    handler_.reset();
    if (context_) EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    context_ = nullptr;
    cef_test_driver::CollectV8Garbage();
    if (service_) {
      service_->Shutdown();
      service_->Release();
    }
    for (const char* key : {"xcmc/switches/SecureLogin", "account/refuseObject", "account/supportSecureLogin",
                            "account/handledMessages", "account/loggedIn"})
      g_install->setConfig(key, QVariant());
    expectNoInvalidV8Calls(invalidCalls_);
  }

  void switchOn(bool on) { g_install->setConfig("xcmc/switches/SecureLogin", on); }

  // The handler's OnContextCreated for the test's context (or another).
  HRESULT contextCreated(CefRefPtr<CefV8Context> context = nullptr, CefRefPtr<CefFrame> frame = nullptr) {
    XJSComPtr<IJSApiCefV8Context> wrapped;
    wrapCefV8Context(context ? context : context_, wrapped.put());
    XJSComPtr<IJSApiCefFrame> hostFrame;
    wrapCefFrame(frame, hostFrame.put());
    return handler_->OnContextCreated(nullptr, hostFrame.get(), wrapped.get());
  }
  // What code completes with in the context, as text; "threw ..." when it throws.
  std::string eval(const std::string& code, CefRefPtr<CefV8Context> context = nullptr) {
    CefRefPtr<CefV8Context> in = context ? context : context_;
    if (!in->Enter()) return "not entered";
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    std::string text;
    if (!in->Eval(code, "account.js", 1, result, exception)) {
      text = "threw " + (exception ? exception->GetMessage().ToString() : std::string("?"));
    } else {
      text = result && result->IsString() ? result->GetStringValue().ToString() : "<not a string>";
    }
    in->Exit();
    return text;
  }
  std::string accountObject(CefRefPtr<CefV8Context> context = nullptr) {
    return eval("typeof vrainternalaccountapi", context);
  }
  // A process message with string arguments, wrapped for the host's call.
  static XJSComPtr<IJSApiCefProcessMessage> message(const std::vector<std::string>& arguments) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("account");
    for (size_t i = 0; i < arguments.size(); ++i) m->GetArgumentList()->SetString(i, arguments[i]);
    XJSComPtr<IJSApiCefProcessMessage> wrapped;
    wrapCefProcessMessage(m, wrapped.put());
    return wrapped;
  }

  bool loadedAtStart_ = false;
  IJSApiCefService* service_ = nullptr;
  XJSComPtr<IJSApiCefAccountHandler> handler_;
  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
};

TEST_F(AccountBridge, AnswersItsOwnInterfaceOnly) {
  void* out = nullptr;
  ASSERT_EQ(handler_->QueryInterface(IID_IJSApiCefAccountHandler, &out), S_OK);
  EXPECT_EQ(out, handler_.get());
  static_cast<IUnknown*>(out)->Release();
  ASSERT_EQ(handler_->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(handler_.get()));
  static_cast<IUnknown*>(out)->Release();
  out = &out;
  EXPECT_EQ(handler_->QueryInterface(IID_IJSApiCefV8Context, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler_->AddRef(), 2u);
  EXPECT_EQ(handler_->Release(), 1u) << "made with one reference, the caller's";
  EXPECT_EQ(service_->CreateAccountRenderHandler(nullptr), E_POINTER);
}

// With the switch off every slot refuses, and the module is neither called nor loaded: also a process
// message that the module would take.
TEST_F(AccountBridge, WithTheSwitchOffNothingIsLoadedOrCalled) {
  g_install->setConfig("account/handledMessages", "*");
  g_install->setConfig("account/supportSecureLogin", true);
  EXPECT_EQ(handler_->SetSecureLoginEnabled(true), E_FAIL);
  EXPECT_FALSE(handler_->IsSupportSecureLogin());
  EXPECT_EQ(contextCreated(), E_FAIL);
  EXPECT_EQ(accountObject(), "undefined");
  EXPECT_FALSE(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER, message({"login", "{}"}).get()));
  EXPECT_TRUE(moduleCalls().empty());
  if (!loadedAtStart_) {
    EXPECT_FALSE(moduleLoaded()) << "the switch off loads nothing";
  }

  // Secure login was not turned on: with the switch on the object is made without it, and no
  // companion is asked.
  switchOn(true);
  ASSERT_EQ(contextCreated(), S_OK);
  EXPECT_EQ(eval("String(vrainternalaccountapi.secureLoginEnabled)"), "false");
}

TEST_F(AccountBridge, WithTheSwitchOnTheModuleAnswersAndItsObjectIsTheContextsGlobal) {
  switchOn(true);
  EXPECT_FALSE(handler_->IsSupportSecureLogin());
  g_install->setConfig("account/supportSecureLogin", true);
  EXPECT_TRUE(handler_->IsSupportSecureLogin());
  EXPECT_TRUE(moduleLoaded());

  g_install->setConfig("account/loggedIn", true);
  ASSERT_EQ(contextCreated(), S_OK);
  EXPECT_EQ(accountObject(), "object");
  EXPECT_EQ(eval("String(vrainternalaccountapi.isLoggedIn) + ' ' + vrainternalaccountapi.secureLoginEnabled"),
            "true false");
  // Set with no attributes: the page may replace or delete it, and sees it among its globals.
  EXPECT_EQ(eval("var d = Object.getOwnPropertyDescriptor(globalThis, 'vrainternalaccountapi');"
                 "[d.writable, d.enumerable, d.configurable].join()"),
            "true,true,true");
  std::vector<std::string> calls = moduleCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "IsSupportSecureLogin -> false");
  EXPECT_EQ(calls[1], "IsSupportSecureLogin -> true");
  const std::string number = objectNumber(calls[2]);
  EXPECT_EQ(calls[2], "CreateJsAccountObject false -> " + number);

  // The object's one reference is the V8 object's: when the engine lets go of it, the module's object ends.
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(context_));
  context_ = nullptr;
  cef_test_driver::CollectV8Garbage();  // the engine, if another context still keeps it
  EXPECT_EQ(moduleCalls(), (std::vector<std::string>{"AccountObjectDestroyed " + number + " -> "}));
}

TEST_F(AccountBridge, NoObjectWhenTheModuleRefusesOrThereIsNoContext) {
  switchOn(true);
  g_install->setConfig("account/refuseObject", true);
  EXPECT_EQ(contextCreated(), E_FAIL);
  EXPECT_EQ(accountObject(), "undefined");
  EXPECT_EQ(moduleCalls(), (std::vector<std::string>{"CreateJsAccountObject false -> null"}));
  g_install->setConfig("account/refuseObject", QVariant());
  EXPECT_EQ(handler_->OnContextCreated(nullptr, nullptr, nullptr), E_FAIL);
  XJSComPtr<IJSApiCefV8Context> released;
  wrapCefV8Context(cef_test_driver::CreateV8Context(), released.put());
  ASSERT_TRUE(released);
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(unwrapCefV8Context(released.get())));
  EXPECT_EQ(handler_->OnContextCreated(nullptr, nullptr, released.get()), E_FAIL) << "a context no longer valid";
  EXPECT_TRUE(moduleCalls().empty());

  // A global that refuses the property (its setter throws): CEF's refusal is the handler's.
  eval("Object.defineProperty(globalThis, 'vrainternalaccountapi', {set: function (v) { throw new Error('no'); }})");
  EXPECT_EQ(contextCreated(), E_FAIL);
  EXPECT_EQ(accountObject(), "undefined");
  const std::vector<std::string> calls = moduleCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("CreateJsAccountObject false -> ", 0), 0u) << calls[0];
}

// Secure login on the handler needs the companion's flag as well; without a companion (the service
// gone while the host keeps the handler) nothing allows it.
TEST_F(AccountBridge, SecureLoginNeedsTheCompanionsFlag) {
  switchOn(true);
  ASSERT_EQ(handler_->SetSecureLoginEnabled(true), S_OK);
  EXPECT_EQ(contextCreated(), E_FAIL);
  EXPECT_EQ(accountObject(), "undefined");
  EXPECT_TRUE(moduleCalls().empty()) << "refused before the module is asked";

  IJSApiCefServiceEx* companion = service_->GetServiceEx();
  ASSERT_NE(companion, nullptr);
  ASSERT_EQ(companion->SetSecureLoginFlag(true), S_OK);
  ASSERT_EQ(contextCreated(), S_OK);
  EXPECT_EQ(eval("String(vrainternalaccountapi.secureLoginEnabled)"), "true");
  ASSERT_EQ(moduleCalls().size(), 1u);

  service_->Shutdown();
  EXPECT_EQ(service_->Release(), 0u);
  service_ = nullptr;
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  EXPECT_EQ(contextCreated(other), E_FAIL) << "no companion: secure login is not allowed";
  EXPECT_EQ(accountObject(other), "undefined");
  EXPECT_TRUE(moduleCalls().empty());
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));

  // Turned off again, the handler needs no companion.
  ASSERT_EQ(handler_->SetSecureLoginEnabled(false), S_OK);
  other = cef_test_driver::CreateV8Context();
  EXPECT_EQ(contextCreated(other), S_OK);
  EXPECT_EQ(accountObject(other), "object");
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));
}

// A document the browser side restricted, and a host-less child of it, get no object; the record is
// the render process's, which its render-process handler keeps.
TEST_F(AccountBridge, ARestrictedDocumentAndItsHostlessChildrenGetNoObject) {
  switchOn(true);
  CefRefPtr<XJSRestrictedFrames> restricted = renderRestrictedFrames();
  CefRefPtr<PageBrowser> browser = new PageBrowser(41);
  CefRefPtr<PageFrame> main = new PageFrame(browser, 1, "https://restricted.test/");
  CefRefPtr<PageFrame> blank = new PageFrame(browser, 2, "about:blank", main);
  CefRefPtr<PageFrame> free = new PageFrame(browser, 3, "https://free.test/", main);
  restricted->MarkNextDocument(41, 1, true);
  restricted->OnDocumentCreated(main.get());
  for (CefRefPtr<PageFrame> frame : {blank, free}) restricted->OnDocumentCreated(frame.get());
  ASSERT_TRUE(restricted->IsFrameRestricted(main.get()));

  struct Case {
    const char* what;
    CefRefPtr<PageFrame> document;  // the context's own
    CefRefPtr<PageFrame> named;     // the frame the host names
    HRESULT result;
  } cases[] = {
      {"the restricted page", main, main, E_FAIL},
      {"about:blank in it", blank, blank, E_FAIL},
      {"a free child with a host", free, free, S_OK},
      {"the restricted page named with another frame", main, free, E_FAIL},
      {"a free document named as the restricted page", free, main, E_FAIL},
  };
  for (const Case& c : cases) {
    CefRefPtr<CefV8Context> context = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context);
    ASSERT_TRUE(cef_test_driver::AttachV8Document(context, browser.get(), c.document.get()));
    EXPECT_EQ(contextCreated(context, c.named.get()), c.result) << c.what;
    EXPECT_EQ(accountObject(context), c.result == S_OK ? "object" : "undefined") << c.what;
    EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context));
  }
  // One object, for the free child, which went with its context.
  std::vector<std::string> calls = moduleCalls();
  ASSERT_EQ(calls.size(), 2u);
  const std::string number = objectNumber(calls[0]);
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateJsAccountObject false -> " + number,
                                             "AccountObjectDestroyed " + number + " -> "}));
  restricted->RemoveBrowser(41);
}

TEST_F(AccountBridge, AProcessMessagesFirstTwoArgumentsGoToTheModule) {
  switchOn(true);
  g_install->setConfig("account/handledMessages", QStringList{"login"});
  EXPECT_FALSE(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER, message({"login"}).get()));
  EXPECT_FALSE(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER, nullptr));
  EXPECT_TRUE(moduleCalls().empty()) << "fewer than two arguments: the module is not asked";
  EXPECT_TRUE(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER,
                                                 message({"login", "{\"token\":1}", "third"}).get()));
  EXPECT_FALSE(handler_->OnProcessMessageReceived(nullptr, nullptr, PID_BROWSER, message({"other", ""}).get()));
  EXPECT_EQ(moduleCalls(), (std::vector<std::string>{"HandleProcessMessage login {\"token\":1} -> true",
                                                     "HandleProcessMessage other  -> false"}));
}

// The module's file: the account SDK plug-in's folder when the module is there, else the frameworks
// folder, built with the native separator; a folder not given in full names no file, so nothing
// outside the two folders is loaded from wherever the process runs.
TEST(AccountModulePath, IsTheModuleInThePluginOrFrameworksFolderAndNothingElse) {
  QTemporaryDir cwd;
  ASSERT_TRUE(cwd.isValid());
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(cwd.path()));
  // A module in a relative folder of the working directory, which a relative path would load.
  ASSERT_TRUE(QDir().mkpath("relative/plugin"));
  for (const char* file : {"relative/plugin/jsaccountapi.dll", "relative/jsaccountapi.dll"}) {
    QFile module(file);
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
  }
  const QString name = "jsaccountapi.dll";
  struct Case {
    const char* what;
    AccountModule module;
    const char* plugin;      // the plug-in's folder in the configuration; null: the install's
    const char* frameworks;  // the frameworks folder; null: the install's
    const char* expected;    // "plugin", "frameworks", "frameworks/" (configured with a trailing separator), ""
  } cases[] = {
      {"the plug-in's", AccountModule::kAccountPlugin, nullptr, nullptr, "plugin"},
      {"the plug-in's over the frameworks'", AccountModule::kBoth, nullptr, nullptr, "plugin"},
      {"the frameworks' without the plug-in", AccountModule::kFrameworks, nullptr, nullptr, "frameworks"},
      {"the frameworks' when the plug-in lacks it", AccountModule::kNone, "", nullptr, "frameworks"},
      {"a separator once", AccountModule::kFrameworks, nullptr, "/", "frameworks/"},
      {"a relative plug-in folder", AccountModule::kFrameworks, "relative/plugin", nullptr, "frameworks"},
      {"a relative frameworks folder", AccountModule::kNone, nullptr, "relative", ""},
      {"no frameworks folder", AccountModule::kNone, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    fpsuite::SuiteInstall::Options options;
    options.accountModule = c.module;
    options.accountPlugin = c.plugin && !*c.plugin;
    fpsuite::SuiteInstall install(options);
    ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
    if (c.plugin && *c.plugin) install.setConfig("plugins/xnivoaccountsdk", c.plugin);
    const QString frameworks = QDir::cleanPath(install.root());
    if (c.frameworks) install.setConfig("dirs/frameworks", std::string(c.frameworks) == "/" ? frameworks + "/" : c.frameworks);
    const std::string expected = c.expected;
    const QString path = expected == "plugin"       ? install.accountPluginDir() + "/" + name
                         : expected.empty()          ? QString()
                                                     : frameworks + "/" + name;
    EXPECT_EQ(accountModulePath(), QDir::toNativeSeparators(path)) << c.what;
  }
  ASSERT_TRUE(QDir::setCurrent(here));
}

}  // namespace
