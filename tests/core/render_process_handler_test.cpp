// The render-process handler adapter: every event reaches the host with wrappers released after the
// call, the render process's registry and the IPC manager's notice, the kept load handler, and the
// library's globals installed after the host's OnContextCreated (in contexts the driver makes in this
// process).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/browser_api.h"
#include "bridge/dom_menu_api.h"
#include "bridge/message_router_api.h"
#include "bridge/v8_api.h"
#include "bridge/values_api.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/interfaces/jsapi_client.h"
#include "core/XJSApiCefRenderProcessHandler.h"
#include "include/cef_process_message.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/core/render_process_frames.h"
#include "tests/bridge/test_host_object.h"
#include "tests/bridge/test_v8_objects.h"
#include "tests/bridge/v8_context_fixture.h"

namespace {

// A browser of the render process under an identifier of the test's choice; each object is its own
// browser (IsSame only with itself).
class IdBrowser : public TestCefBrowser {
 public:
  explicit IdBrowser(int id) : id_(id) {}
  bool IsValid() override { return true; }
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }

 private:
  const int id_;
};

class IdFrame : public TestCefFrame {
 public:
  explicit IdFrame(int64 id) : id_(id) {}
  bool IsValid() override { return true; }
  int64 GetIdentifier() override { return id_; }

 private:
  const int64 id_;
};

class HostLoadHandler : public TestHostObject<IJSApiCefLoadHandler> {
 public:
  HRESULT OnLoadingStateChange(IJSApiCefBrowser*, bool, bool, bool) override { return S_OK; }
  HRESULT OnLoadStart(IJSApiCefBrowser*, IJSApiCefFrame*, int) override { return S_OK; }
  HRESULT OnLoadEnd(IJSApiCefBrowser*, IJSApiCefFrame*, int) override { return S_OK; }
  HRESULT OnLoadError(IJSApiCefBrowser*, IJSApiCefFrame*, int, const QString&, const QString&) override {
    return S_OK;
  }
};

// Records each event as a line and keeps a reference of its own to every wrapper it gets, so the test
// can see that the adapter gave back exactly one of each (the kept reference is then the last).
class RecordingHost : public TestHostObject<IJSApiCefRenderProcessHandler> {
 public:
  HRESULT Unused3() override { return record("unused3"); }
  HRESULT OnWebKitInitialized() override { return record("webkit"); }
  HRESULT OnBrowserCreated(IJSApiCefBrowser* browser, IJSApiCefDictionaryValue* extraInfo) override {
    if (onBrowserCreated) onBrowserCreated(browser);
    return record("created " + of(browser), {browser, extraInfo});
  }
  HRESULT OnBrowserDestroyed(IJSApiCefBrowser* browser) override {
    return record("destroyed " + of(browser), {browser});
  }
  HRESULT GetLoadHandler(IJSApiCefLoadHandler** handler) override {
    ++loadHandlerRequests;
    if (loadHandler) {
      loadHandler->AddRef();
      *handler = loadHandler;
    }
    return S_OK;
  }
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    if (onContextCreated) onContextCreated(context);
    record("context created " + of(browser) + " " + of(frame), {browser, frame, context});
    return contextCreatedAnswer;
  }
  HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    return record("context released " + of(browser) + " " + of(frame), {browser, frame, context});
  }
  HRESULT OnUncaughtException(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context,
                              IJSApiCefV8Exception* exception, IJSApiCefV8StackTrace* stackTrace) override {
    return record("exception " + of(browser) + " " + of(frame), {browser, frame, context, exception, stackTrace});
  }
  HRESULT OnFocusedNodeChanged(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefDOMNode* node) override {
    return record("focus " + of(browser) + " " + of(frame), {browser, frame, node});
  }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int sourceProcess,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    EXPECT_FALSE(*handled) << "handled starts false";
    if (handleMessages) *handled = true;
    const std::string name = message ? unwrapCefProcessMessage(message)->GetName().ToString() : "-";
    return record("message " + of(browser) + " " + of(frame) + " " + std::to_string(sourceProcess) + " " + name,
                  {browser, frame, message});
  }
  HRESULT OnCustomFrameNotify(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) override {
    return record("notify " + of(browser) + " " + of(frame), {browser, frame});
  }
  HRESULT OnCustomFrameEvent(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) override {
    return record("event " + of(browser) + " " + of(frame), {browser, frame});
  }
  HRESULT Unused15() override { return record("unused15"); }
  HRESULT OnCustomFrameMessage(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& message) override {
    return record("frame message " + of(browser) + " " + of(frame) + " " + message.toStdString(), {browser, frame});
  }

  // Gives back the references kept; true when each was the last.
  bool releaseKept() {
    bool last = true;
    for (IUnknown* wrapper : kept) last = wrapper->Release() == 0 && last;
    kept.clear();
    return last;
  }

  std::vector<std::string> log;
  std::vector<IUnknown*> kept;
  bool handleMessages = false;
  HRESULT contextCreatedAnswer = S_OK;
  IJSApiCefLoadHandler* loadHandler = nullptr;
  int loadHandlerRequests = 0;
  std::function<void(IJSApiCefBrowser*)> onBrowserCreated;
  std::function<void(IJSApiCefV8Context*)> onContextCreated;

 private:
  static std::string of(IJSApiCefBrowser* browser) { return browser ? std::to_string(browser->GetIdentifier()) : "-"; }
  static std::string of(IJSApiCefFrame* frame) { return frame ? std::to_string(frame->GetIdentifier()) : "-"; }
  HRESULT record(const std::string& line, std::initializer_list<IUnknown*> wrappers = {}) {
    log.push_back(line);
    for (IUnknown* wrapper : wrappers)
      if (wrapper) {
        wrapper->AddRef();
        kept.push_back(wrapper);
      }
    return S_OK;
  }
};

class IpcManager : public TestHostObject<IJSApiIpcBrowserServiceMgr> {
 public:
  HRESULT Call(int32_t) override { return S_OK; }
  HRESULT Notify(int32_t) override { return S_OK; }
  HRESULT NotifyEx(int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT OnBrowserDestroyed(int browserId) override {
    destroyed.push_back(browserId);
    if (duringNotice) duringNotice();
    return S_OK;
  }
  int32_t Query(int32_t) override { return 0; }
  HRESULT CallEx(int32_t) override { return S_OK; }
  int32_t Get() override { return 0; }
  HRESULT SetStartupFlag(bool) override { return S_OK; }
  std::vector<int> destroyed;
  std::function<void()> duringNotice;
};

class RenderProcessHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = new XJCXS_RefCountWarp<XFrameport>;
    xframeport_detail::setServiceInstance(service_);
    ASSERT_EQ(service_->SetIpcBrowserServiceMgr(&ipc_), S_OK);
    adapter_ = wrapHostRenderProcessHandler(&host_);
    ASSERT_TRUE(adapter_);
  }
  void TearDown() override {
    adapter_ = nullptr;
    EXPECT_EQ(host_.refs(), 1u) << "the adapter gave back its reference to the host";
    if (service_) service_->Release();
  }

  IpcManager ipc_;
  RecordingHost host_;
  XJCXS_RefCountWarp<XFrameport>* service_ = nullptr;
  CefRefPtr<CefRenderProcessHandler> adapter_;
};

TEST_F(RenderProcessHandler, NullHostGivesNoAdapter) { EXPECT_FALSE(wrapHostRenderProcessHandler(nullptr)); }

TEST_F(RenderProcessHandler, EveryEventReachesTheHostWithWrappersReleasedAfterTheCall) {
  CefRefPtr<CefBrowser> browser = new IdBrowser(7);
  CefRefPtr<CefFrame> frame = new IdFrame(70);
  CefRefPtr<CefV8Context> context = new TestV8Context;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ping");
  ASSERT_TRUE(message);
  const struct {
    const char* what;
    std::function<void(CefRenderProcessHandler*)> event;
    std::string line;
    size_t wrappers;
  } cases[] = {
      {"webkit", [](CefRenderProcessHandler* a) { a->OnWebKitInitialized(); }, "webkit", 0},
      {"context released", [&](CefRenderProcessHandler* a) { a->OnContextReleased(browser, frame, context); },
       "context released 7 70", 3},
      {"context released of nothing", [](CefRenderProcessHandler* a) { a->OnContextReleased(nullptr, nullptr, nullptr); },
       "context released - -", 0},
      {"exception",
       [&](CefRenderProcessHandler* a) {
         a->OnUncaughtException(browser, frame, context, new TestV8Exception, new TestV8StackTrace);
       },
       "exception 7 70", 5},
      {"focus", [&](CefRenderProcessHandler* a) { a->OnFocusedNodeChanged(browser, frame, new TestCefDOMNode); },
       "focus 7 70", 3},
      {"focus on nothing", [&](CefRenderProcessHandler* a) { a->OnFocusedNodeChanged(browser, frame, nullptr); },
       "focus 7 70", 2},
      {"message",
       [&](CefRenderProcessHandler* a) { EXPECT_FALSE(a->OnProcessMessageReceived(browser, frame, PID_BROWSER, message)); },
       "message 7 70 0 ping", 3},
      {"notify", [&](CefRenderProcessHandler* a) { a->OnCustomFrameNotify(browser, frame); }, "notify 7 70", 2},
      {"event", [&](CefRenderProcessHandler* a) { a->OnCustomFrameEvent(browser, frame); }, "event 7 70", 2},
      {"frame message",
       [&](CefRenderProcessHandler* a) { a->OnCustomFrameMessage(browser, frame, "h\xc3\xa9llo"); },
       "frame message 7 70 h\xc3\xa9llo", 2},
  };
  for (const auto& c : cases) {
    host_.log.clear();
    c.event(adapter_.get());
    EXPECT_EQ(host_.log, std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(host_.kept.size(), c.wrappers) << c.what;
    EXPECT_TRUE(host_.releaseKept()) << c.what << ": a wrapper was not released once by the adapter";
  }
  EXPECT_TRUE(browser->HasOneRef());
  EXPECT_TRUE(frame->HasOneRef());
  EXPECT_TRUE(context->HasOneRef());
  EXPECT_TRUE(message->HasOneRef());
}

TEST_F(RenderProcessHandler, ProcessMessageIsHandledOnlyWhenTheHostSaysSo) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("ping");
  CefRefPtr<CefBrowser> browser = new IdBrowser(7);
  EXPECT_FALSE(adapter_->OnProcessMessageReceived(browser, nullptr, PID_BROWSER, message)) << "handled left untouched";
  host_.handleMessages = true;
  EXPECT_TRUE(adapter_->OnProcessMessageReceived(browser, nullptr, PID_RENDERER, message));
  EXPECT_EQ(host_.log, (std::vector<std::string>{"message 7 - 0 ping", "message 7 - 1 ping"}));
  EXPECT_TRUE(host_.releaseKept());
}

TEST_F(RenderProcessHandler, BrowsersAreRegisteredBeforeTheHostHearsAndTheLastRegistrationIsAnnounced) {
  CefRefPtr<CefBrowser> first = new IdBrowser(7);
  CefRefPtr<CefBrowser> second = new IdBrowser(7);  // another browser under the same identifier
  CefRefPtr<CefBrowser> stranger = new IdBrowser(9);
  std::vector<bool> registeredWhenTold;
  host_.onBrowserCreated = [&](IJSApiCefBrowser* browser) {
    registeredWhenTold.push_back(service_->GetBrowserManager()->Get(browser->GetIdentifier()) != nullptr);
  };
  CefRefPtr<CefDictionaryValue> extra = CefDictionaryValue::Create();
  adapter_->OnBrowserCreated(first, extra);
  adapter_->OnBrowserCreated(second, nullptr);
  EXPECT_EQ(registeredWhenTold, (std::vector<bool>{true, true}));
  EXPECT_EQ(host_.kept.size(), 3u) << "two browsers and the extra-info dictionary";
  EXPECT_TRUE(host_.releaseKept());

  adapter_->OnBrowserDestroyed(stranger);
  EXPECT_TRUE(ipc_.destroyed.empty()) << "a browser never registered";
  adapter_->OnBrowserDestroyed(first);
  EXPECT_TRUE(ipc_.destroyed.empty()) << "another registration of the identifier remains";
  adapter_->OnBrowserDestroyed(second);
  EXPECT_EQ(ipc_.destroyed, std::vector<int>{7});
  EXPECT_EQ(host_.log, (std::vector<std::string>{"created 7", "created 7", "destroyed 7"}));
  EXPECT_EQ(service_->GetBrowserManager()->Get(7), nullptr);
  EXPECT_TRUE(host_.releaseKept());
  EXPECT_TRUE(first->HasOneRef());
  EXPECT_TRUE(extra->HasOneRef());
  EXPECT_EQ(ipc_.refs(), 2u) << "the service's reference only";
}

// The host replaces the manager while it hears of a destroyed browser (as a host thread could at any
// moment): the manager in use holds a reference of the handler's own to the end of the call.
TEST_F(RenderProcessHandler, TheManagerIsToldOnAReferenceOfTheHandlersOwn) {
  ULONG refsAfterReplacement = 0;
  ipc_.duringNotice = [&] {
    service_->SetIpcBrowserServiceMgr(nullptr);
    refsAfterReplacement = ipc_.refs();
  };
  CefRefPtr<CefBrowser> browser = new IdBrowser(4);
  adapter_->OnBrowserCreated(browser, nullptr);
  adapter_->OnBrowserDestroyed(browser);
  EXPECT_EQ(ipc_.destroyed, std::vector<int>{4});
  EXPECT_EQ(refsAfterReplacement, 2u) << "the test's and the handler's, the companion's gone";
  EXPECT_EQ(ipc_.refs(), 1u) << "the handler gave its own back";
  EXPECT_TRUE(host_.releaseKept());
}

TEST_F(RenderProcessHandler, WithoutAnIpcManagerTheHostStillHearsOfTheLastRegistration) {
  ASSERT_EQ(service_->SetIpcBrowserServiceMgr(nullptr), S_OK);
  CefRefPtr<CefBrowser> browser = new IdBrowser(4);
  adapter_->OnBrowserCreated(browser, nullptr);
  adapter_->OnBrowserDestroyed(browser);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"created 4", "destroyed 4"}));
  EXPECT_TRUE(ipc_.destroyed.empty());
  EXPECT_TRUE(host_.releaseKept());
}

TEST_F(RenderProcessHandler, WithoutAServiceNothingIsRegisteredOrAnnounced) {
  service_->Release();
  service_ = nullptr;
  ASSERT_EQ(serviceInstance(), nullptr);
  CefRefPtr<CefBrowser> browser = new IdBrowser(4);
  adapter_->OnBrowserCreated(browser, nullptr);
  adapter_->OnBrowserDestroyed(browser);
  EXPECT_EQ(host_.log, std::vector<std::string>{"created 4"});
  EXPECT_TRUE(host_.releaseKept());
  EXPECT_TRUE(browser->HasOneRef());
}

TEST_F(RenderProcessHandler, TheFirstLoadHandlerTheHostGivesIsKept) {
  EXPECT_FALSE(adapter_->GetLoadHandler());
  EXPECT_FALSE(adapter_->GetLoadHandler());
  EXPECT_EQ(host_.loadHandlerRequests, 2) << "no answer: asked again";
  HostLoadHandler handler;
  host_.loadHandler = &handler;
  CefRefPtr<CefLoadHandler> first = adapter_->GetLoadHandler();
  ASSERT_TRUE(first);
  EXPECT_EQ(adapter_->GetLoadHandler().get(), first.get());
  EXPECT_EQ(host_.loadHandlerRequests, 3) << "asked once after a handler came";
  EXPECT_EQ(handler.refs(), 2u) << "the host's out-reference is released; the kept adapter holds one";
  first = nullptr;
  adapter_ = nullptr;
  EXPECT_EQ(handler.refs(), 1u);
}

// The globals of the library, each of which the host must not see yet.
const char* const kGlobals[] = {"processId", "map2ArrayBuffer", "commitArrayBuffer", "cefPagePerf"};

class RenderProcessHandlerContexts : public RenderProcessHandler {
 protected:
  void TearDown() override {
    for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it) {
      EXPECT_TRUE((*it)->Exit());
      EXPECT_TRUE(cef_test_driver::ReleaseV8Context(*it));
    }
    RenderProcessHandler::TearDown();
    expectNoInvalidV8Calls(invalidCalls_);
  }
  CefRefPtr<CefV8Context> newContext() {
    CefRefPtr<CefV8Context> context = cef_test_driver::CreateV8Context();
    EXPECT_TRUE(context && context->Enter());
    if (context) contexts_.push_back(context);
    return context;
  }
  static std::string descriptors(CefRefPtr<CefV8Context> context) {
    std::string all;
    for (const char* name : kGlobals) {
      CefRefPtr<CefV8Value> result;
      CefRefPtr<CefV8Exception> exception;
      const std::string code = std::string("(function (d) { return d ? typeof d.value + ' ' + d.writable + ' ' + "
                                           "d.enumerable + ' ' + d.configurable : 'none'; })"
                                           "(Object.getOwnPropertyDescriptor(this, '") + name + "'))";
      if (!context->Eval(code, "globals.js", 1, result, exception)) return "threw";
      all += std::string(name) + ": " + result->GetStringValue().ToString() + "\n";
    }
    return all;
  }
  std::vector<CefRefPtr<CefV8Context>> contexts_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
};

TEST_F(RenderProcessHandlerContexts, GlobalsComeAfterTheHostsOnContextCreatedInEveryContext) {
  std::vector<std::string> seenByHost;
  host_.onContextCreated = [&](IJSApiCefV8Context* context) {
    CefRefPtr<CefV8Value> global = unwrapCefV8Context(context)->GetGlobal();
    std::string present;
    for (const char* name : kGlobals)
      if (global->HasValue(name)) present += name;
    seenByHost.push_back(present);
  };
  const std::string installed =
      "processId: number false false false\n"
      "map2ArrayBuffer: function false false false\n"
      "commitArrayBuffer: function false false false\n"
      "cefPagePerf: function false false false\n";
  CefRefPtr<CefBrowser> browser = new IdBrowser(3);
  CefRefPtr<CefV8Context> main = newContext();
  CefRefPtr<CefV8Context> child = newContext();  // another frame's
  ASSERT_TRUE(main && child);
  adapter_->OnContextCreated(browser, new IdFrame(30), main);
  host_.contextCreatedAnswer = E_FAIL;  // a failing host does not keep the globals out
  adapter_->OnContextCreated(browser, new IdFrame(31), child);
  EXPECT_EQ(seenByHost, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(descriptors(main), installed);
  EXPECT_EQ(descriptors(child), installed);
  EXPECT_EQ(host_.log, (std::vector<std::string>{"context created 3 30", "context created 3 31"}));
  EXPECT_TRUE(host_.releaseKept());
}

// The browser side's "CefProcessMessage_BrowserBlock" marks the frame's next document: the host still
// gets the message, the record knows the document is restricted before the host's OnContextCreated,
// the document's map2ArrayBuffer maps nothing, and the frame's next document without a mark works.
TEST_F(RenderProcessHandlerContexts, ABrowserBlockRestrictsTheFramesNextDocumentAndStillReachesTheHost) {
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
  ASSERT_NE(section, nullptr);
  const std::string map = "typeof map2ArrayBuffer(" + std::to_string(reinterpret_cast<uintptr_t>(section)) +
                          ", 4096, false)";
  CefRefPtr<XJSRestrictedFrames> record = new XJSRestrictedFrames;
  CefRefPtr<CefRenderProcessHandler> adapter =
      new XJSApiCefRenderProcessHandler(&host_, XJSContextGlobals::library(), record);
  CefRefPtr<PageBrowser> browser = new PageBrowser(7);
  CefRefPtr<PageFrame> main = new PageFrame(browser, 1, "https://page.test/");
  std::vector<bool> restrictedWhenHostSaw;
  host_.onContextCreated = [&](IJSApiCefV8Context*) {
    restrictedWhenHostSaw.push_back(record->IsFrameRestricted(main.get()));
  };
  const auto browserBlock = [] {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("CefProcessMessage_BrowserBlock");
    message->GetArgumentList()->SetInt(0, 7);
    message->GetArgumentList()->SetString(1, "1");
    return message;
  };
  // A document commits in the frame; what map2ArrayBuffer answers there.
  const auto commit = [&](const std::string& url) {
    main->navigate(url);
    CefRefPtr<CefV8Context> context = newContext();
    adapter->OnContextCreated(browser.get(), main.get(), context);
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    return context->Eval(map, "page.js", 1, result, exception) ? result->GetStringValue().ToString() : "threw";
  };

  EXPECT_FALSE(adapter->OnProcessMessageReceived(browser.get(), main.get(), PID_BROWSER, browserBlock()));
  EXPECT_EQ(host_.log, std::vector<std::string>{"message 7 1 0 CefProcessMessage_BrowserBlock"});
  EXPECT_EQ(commit("https://restricted.test/"), "undefined");
  EXPECT_EQ(commit("https://free.test/"), "object");
  EXPECT_EQ(restrictedWhenHostSaw, (std::vector<bool>{true, false}));

  adapter->OnProcessMessageReceived(browser.get(), main.get(), PID_RENDERER, browserBlock());
  EXPECT_EQ(commit("https://restricted.test/"), "object") << "only the browser process marks";
  adapter->OnBrowserCreated(browser.get(), nullptr);
  adapter->OnProcessMessageReceived(browser.get(), main.get(), PID_BROWSER, browserBlock());
  adapter->OnBrowserDestroyed(browser.get());
  EXPECT_EQ(commit("https://restricted.test/"), "object") << "the destroyed browser's mark went with it";
  EXPECT_TRUE(host_.releaseKept());
  adapter = nullptr;
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_TRUE(CloseHandle(section));
}

// Installers that say when they ran.
std::vector<std::string>* installLog = nullptr;
void recordArrayBuffers(CefRefPtr<CefV8Context>, CefRefPtr<CefFrame>, CefRefPtr<XJSRestrictedFrames>) {
  installLog->push_back("array buffers");
}
void recordPageTiming(CefRefPtr<CefV8Context>) { installLog->push_back("page timing"); }

TEST_F(RenderProcessHandler, InstallersRunAfterTheHostInTheirOrder) {
  std::vector<std::string> log;
  installLog = &log;
  RecordingHost host;
  host.onContextCreated = [&](IJSApiCefV8Context*) { log.push_back("host"); };
  CefRefPtr<CefRenderProcessHandler> adapter =
      new XJSApiCefRenderProcessHandler(&host, {&recordArrayBuffers, &recordPageTiming});
  adapter->OnContextCreated(nullptr, nullptr, new TestV8Context);
  EXPECT_EQ(log, (std::vector<std::string>{"host", "array buffers", "page timing"}));
  EXPECT_TRUE(host.releaseKept());
  installLog = nullptr;
}

}  // namespace
