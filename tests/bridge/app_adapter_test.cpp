// The application and browser-process handler adapters, directly and through the runtime's
// initialisation, and the command line wrapper they hand the host.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/dom_menu.h"
#include "bridge/wrapper_factories.h"
#include "core/XJSApiCefApp.h"
#include "core/XJSApiCefBrowserProcessHandler.h"
#include "core/XJSApiCefRenderProcessHandler.h"
#include "include/cef_app.h"
#include "testing/cef_test_driver.h"
#include "test_host_object.h"
#include "test_render_process_handler.h"

namespace {

class HostBrowserProcessHandler : public TestHostObject<IJSApiCefBrowserProcessHandler> {
 public:
  HRESULT OnContextInitialized() override {
    ++contextInitialized;
    return S_OK;
  }
  HRESULT OnBeforeChildProcessLaunch(IJSApiCefCommandLine* commandLine) override {
    commandLine->AppendSwitchWithValue("child-switch", "1");
    childCommandLineRefs = commandLine->AddRef();
    kept = commandLine;
    return S_OK;
  }
  HRESULT OnScheduleMessagePumpWork(int64_t delayMs) override {
    delays.push_back(delayMs);
    return S_OK;
  }

  int contextInitialized = 0;
  ULONG childCommandLineRefs = 0;
  IJSApiCefCommandLine* kept = nullptr;  // AddRef'd during the call
  std::vector<int64_t> delays;
};

using HostRenderProcessHandler = QuietRenderProcessHandler;

class HostApp : public TestHostObject<IJSApiCefApp> {
 public:
  HRESULT OnBeforeCommandLineProcessing(const QString& processType, IJSApiCefCommandLine* commandLine) override {
    processTypes.push_back(processType);
    commandLineValid.push_back(commandLine && commandLine->IsValid());
    if (commandLine) commandLine->AppendSwitchWithValue("host-switch", "on");
    return S_OK;
  }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar* registrar) override {
    for (const char* scheme : {"family", "family", ""}) schemeAnswers.push_back(registrar->AddCustomScheme(scheme, 1));
    return S_OK;
  }
  HRESULT GetResourceBundleHandler(IUnknown** handler) override {
    bundleHandler.AddRef();
    *handler = &bundleHandler;
    return S_OK;
  }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler** handler) override {
    ++browserHandlerRequests;
    if (browserHandler) {
      browserHandler->AddRef();
      *handler = browserHandler;
    }
    return S_OK;
  }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler** handler) override {
    ++renderHandlerRequests;
    if (renderHandler) {
      renderHandler->AddRef();
      *handler = renderHandler;
    }
    return S_OK;
  }

  std::vector<QString> processTypes;
  std::vector<bool> commandLineValid;
  std::vector<bool> schemeAnswers;
  TestHostUnknown bundleHandler;
  IJSApiCefBrowserProcessHandler* browserHandler = nullptr;
  IJSApiCefRenderProcessHandler* renderHandler = nullptr;
  int browserHandlerRequests = 0;
  int renderHandlerRequests = 0;
};

TEST(AppAdapter, InitializationReachesTheHostThroughItsAdapters) {
  HostApp app;
  HostBrowserProcessHandler handler;
  app.browserHandler = &handler;
  {
    CefMainArgs args;
    CefSettings settings;
    ASSERT_TRUE(CefInitialize(args, settings, wrapHostApp(&app), nullptr));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    // The browser process has no process type; what the host did to the command line stays.
    ASSERT_EQ(app.processTypes, std::vector<QString>{QString()});
    EXPECT_EQ(app.commandLineValid, std::vector<bool>{true});
    EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("host-switch").ToString(), "on");
    // CEF's own answers: a new scheme, the same again, an empty name.
    EXPECT_EQ(app.schemeAnswers, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(handler.contextInitialized, 1);
    CefShutdown();
  }
  EXPECT_EQ(app.refs(), 1u) << "CEF released the application adapter and with it the host app";
  EXPECT_EQ(handler.refs(), 1u);
}

TEST(AppAdapter, CommandLineReachesTheHostAsAWrapperReleasedAfterTheCall) {
  HostApp app;
  CefRefPtr<CefApp> adapter = wrapHostApp(&app);
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  adapter->OnBeforeCommandLineProcessing("renderer", line);
  EXPECT_EQ(app.processTypes, std::vector<QString>{"renderer"});
  EXPECT_TRUE(line->HasSwitch("host-switch"));
  EXPECT_TRUE(line->HasOneRef()) << "the wrapper made for the call is gone";

  // A null command line still reaches the host, as a wrapper around nothing.
  adapter->OnBeforeCommandLineProcessing("gpu-process", nullptr);
  EXPECT_EQ(app.processTypes.back(), "gpu-process");
  EXPECT_EQ(app.commandLineValid.back(), false);
}

TEST(AppAdapter, NeverHandsCefAResourceBundleHandler) {
  HostApp app;
  CefRefPtr<CefApp> adapter = wrapHostApp(&app);
  EXPECT_FALSE(adapter->GetResourceBundleHandler());
  EXPECT_EQ(app.bundleHandler.refs(), 1u) << "the host's answer is released";
}

TEST(AppAdapter, EachBrowserProcessHandlerRequestGetsANewAdapter) {
  HostApp app;
  HostBrowserProcessHandler handler;
  CefRefPtr<CefApp> adapter = wrapHostApp(&app);
  EXPECT_FALSE(adapter->GetBrowserProcessHandler()) << "the host has none";
  app.browserHandler = &handler;
  CefRefPtr<CefBrowserProcessHandler> first = adapter->GetBrowserProcessHandler();
  CefRefPtr<CefBrowserProcessHandler> second = adapter->GetBrowserProcessHandler();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(app.browserHandlerRequests, 3);
  EXPECT_EQ(handler.refs(), 3u) << "one reference per adapter; the host's out-reference is released";
  first = nullptr;
  second = nullptr;
  EXPECT_EQ(handler.refs(), 1u);
}

// Render-process handler adapters made by the test, to see which the application keeps.
std::vector<IJSApiCefRenderProcessHandler*> renderHandlersMade;
CefRefPtr<CefRenderProcessHandler> makeTestRenderHandler(IJSApiCefRenderProcessHandler* host) {
  renderHandlersMade.push_back(host);
  class Adapter : public CefRenderProcessHandler {
    IMPLEMENT_REFCOUNTING(Adapter);
  };
  return new Adapter;
}

TEST(AppAdapter, KeepsTheFirstRenderProcessHandlerAdapter) {
  renderHandlersMade.clear();
  HostApp app;
  HostRenderProcessHandler handler;
  CefRefPtr<CefApp> adapter = new XJSApiCefApp(&app, &makeTestRenderHandler);
  EXPECT_FALSE(adapter->GetRenderProcessHandler());
  EXPECT_FALSE(adapter->GetRenderProcessHandler());
  EXPECT_EQ(app.renderHandlerRequests, 2) << "no answer: asked again";
  app.renderHandler = &handler;
  CefRefPtr<CefRenderProcessHandler> first = adapter->GetRenderProcessHandler();
  CefRefPtr<CefRenderProcessHandler> second = adapter->GetRenderProcessHandler();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(app.renderHandlerRequests, 3);
  EXPECT_EQ(renderHandlersMade, std::vector<IJSApiCefRenderProcessHandler*>{&handler});
  EXPECT_EQ(handler.refs(), 1u) << "the host's out-reference is released";
}

TEST(AppAdapter, HandsCefTheRenderProcessHandlerAdapterAroundTheHostsHandler) {
  HostApp app;
  HostRenderProcessHandler handler;
  app.renderHandler = &handler;
  CefRefPtr<CefApp> adapter = wrapHostApp(&app);
  CefRefPtr<CefRenderProcessHandler> first = adapter->GetRenderProcessHandler();
  ASSERT_TRUE(first);
  EXPECT_NE(dynamic_cast<XJSApiCefRenderProcessHandler*>(first.get()), nullptr);
  EXPECT_EQ(adapter->GetRenderProcessHandler().get(), first.get());
  EXPECT_EQ(app.renderHandlerRequests, 1);
  EXPECT_EQ(handler.refs(), 2u) << "the kept adapter holds the host's handler";
  first = nullptr;
  adapter = nullptr;
  EXPECT_EQ(handler.refs(), 1u);
}

TEST(AppAdapter, NullHostAppGivesNoAdapter) { EXPECT_FALSE(wrapHostApp(nullptr)); }

// A registrar that records what reaches CEF.
class RecordingRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    added.emplace_back(scheme_name.ToString(), options);
    return scheme_name.ToString() != "refused";
  }
  std::vector<std::pair<std::string, int>> added;
};

TEST(SchemeRegistrar, PassesNameAndOptionsAndAnswersCefsResult) {
  RecordingRegistrar cef;
  XJSCefSchemeRegistrar registrar(&cef);
  IJSApiCefSchemeRegistrar& host = registrar;
  EXPECT_TRUE(host.AddCustomScheme("app", 0x25));
  EXPECT_FALSE(host.AddCustomScheme("refused", 1));
  EXPECT_TRUE(host.AddCustomScheme(QString(), 0));
  EXPECT_TRUE(host.AddCustomScheme(QString::fromUtf8("sch\xC3\xA9ma"), 2));
  using Added = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(cef.added, (Added{{"app", 0x25}, {"refused", 1}, {"", 0}, {"sch\xC3\xA9ma", 2}}));
}

TEST(BrowserProcessHandlerAdapter, ForwardsCefsEvents) {
  HostBrowserProcessHandler host;
  CefRefPtr<CefBrowserProcessHandler> adapter = wrapHostBrowserProcessHandler(&host);
  ASSERT_TRUE(adapter);
  EXPECT_EQ(host.refs(), 2u);

  adapter->OnContextInitialized();
  EXPECT_EQ(host.contextInitialized, 1);

  for (int64_t delay : {int64_t(0), int64_t(30), int64_t(1) << 40}) adapter->OnScheduleMessagePumpWork(delay);
  EXPECT_EQ(host.delays, (std::vector<int64_t>{0, 30, int64_t(1) << 40}));

  CefRefPtr<CefCommandLine> child = CefCommandLine::CreateCommandLine();
  adapter->OnBeforeChildProcessLaunch(child);
  EXPECT_EQ(child->GetSwitchValue("child-switch").ToString(), "1") << "the host changed the child's command line";
  EXPECT_EQ(host.childCommandLineRefs, 2u) << "the wrapper's own reference and the host's";
  ASSERT_NE(host.kept, nullptr);
  EXPECT_EQ(host.kept->Release(), 0u) << "the adapter released its wrapper after the call";
  EXPECT_TRUE(child->HasOneRef());

  adapter = nullptr;
  EXPECT_EQ(host.refs(), 1u);
  EXPECT_FALSE(wrapHostBrowserProcessHandler(nullptr));
}

// The command line wrapper around a command line and around nothing.
TEST(CommandLineWrapper, ReachesCefsCommandLine) {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  line->InitFromString("prog --a=1 --b x");
  IJSApiCefCommandLine* wrapper = nullptr;
  ASSERT_EQ(wrapCefCommandLine(line, &wrapper), S_OK);
  EXPECT_TRUE(wrapper->IsValid());
  EXPECT_TRUE(wrapper->HasSwitch("a"));
  EXPECT_EQ(wrapper->GetSwitchValue("a"), "1");
  std::map<QString, QString> switches{{"a", "old"}, {"z", "kept"}};
  EXPECT_EQ(wrapper->GetSwitches(switches), S_OK);
  EXPECT_EQ(switches, (std::map<QString, QString>{{"a", "1"}, {"b", ""}, {"z", "kept"}}));
  std::vector<QString> arguments{"first"};
  EXPECT_EQ(wrapper->GetArguments(arguments), S_OK);
  EXPECT_EQ(arguments, (std::vector<QString>{"first", "x"})) << "appended, not cleared";
  EXPECT_EQ(wrapper->AppendSwitchWithValue("c", QString::fromUtf8("\xF0\x9F\x98\x80")), S_OK);
  EXPECT_EQ(line->GetSwitchValue("c").ToString(), "\xF0\x9F\x98\x80") << "text outside the BMP crosses";
  IJSApiCefCommandLine* copy = nullptr;
  EXPECT_EQ(wrapper->Copy(&copy), S_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->HasSwitch("c"));
  copy->Release();
  EXPECT_EQ(wrapper->Release(), 0u);
  EXPECT_TRUE(line->HasOneRef());
}

TEST(CommandLineWrapper, AroundNothingAnswersEmpty) {
  IJSApiCefCommandLine* wrapper = nullptr;
  ASSERT_EQ(wrapCefCommandLine(nullptr, &wrapper), S_OK);
  ASSERT_NE(wrapper, nullptr);
  const char* argv[] = {"prog", "--x"};
  // Every answer is false, S_OK or empty, and the host's containers keep what they held.
  std::vector<QString> list{"kept"};
  std::map<QString, QString> map{{"k", "v"}};
  const std::vector<bool> bools = {wrapper->IsValid(), wrapper->IsReadOnly(), wrapper->HasSwitches(),
                                   wrapper->HasSwitch("x"), wrapper->HasArguments()};
  EXPECT_EQ(bools, std::vector<bool>(5, false));
  const std::vector<HRESULT> results = {wrapper->InitFromArgv(2, argv),
                                        wrapper->InitFromString("prog --x"),
                                        wrapper->Reset(),
                                        wrapper->GetArgv(list),
                                        wrapper->SetProgram("p"),
                                        wrapper->GetSwitches(map),
                                        wrapper->AppendSwitch("x"),
                                        wrapper->AppendSwitchWithValue("x", "1"),
                                        wrapper->GetArguments(list),
                                        wrapper->AppendArgument("a"),
                                        wrapper->PrependWrapper("w")};
  EXPECT_EQ(results, std::vector<HRESULT>(results.size(), S_OK));
  const std::vector<QString> texts = {wrapper->GetCommandLineString(), wrapper->GetProgram(),
                                      wrapper->GetSwitchValue("x")};
  EXPECT_EQ(texts, std::vector<QString>(3));
  EXPECT_EQ(list, std::vector<QString>{"kept"});
  EXPECT_EQ(map, (std::map<QString, QString>{{"k", "v"}}));
  IJSApiCefCommandLine* copy = nullptr;
  EXPECT_EQ(wrapper->Copy(&copy), S_OK);
  ASSERT_NE(copy, nullptr) << "Copy always writes a wrapper";
  EXPECT_FALSE(copy->IsValid());
  copy->Release();
  wrapper->Release();
}

}  // namespace
