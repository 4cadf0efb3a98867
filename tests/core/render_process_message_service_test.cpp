// The render message service through the service, in real render processes: this binary's render
// processes run the application adapter around a host application whose render-process handler notes
// every message it receives, with its arguments and source, on the global of the frame it arrived in.
// A message to a registered browser's frame reaches that frame's document and no other; a frame or a
// browser that is not there fails and sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/wrapper_factories.h"
#include "core/XJSApiCefApp.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/interfaces/jsapi_message_router.h"
#include "core/interfaces/jsapi_values.h"
#include "host_client_service.h"
#include "include/cef_frame.h"
#include "include/cef_parser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"
#include "recording_host_client.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_render_process_handler.h"
#include "tests/cef/render_main.h"

namespace {

// Render side: each message as "name(arguments) from source", appended to "received" on the global of
// the frame's document.
class MessageRenderHost : public QuietRenderProcessHandler {
 public:
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser*, IJSApiCefFrame* frame, int sourceProcess,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    CefRefPtr<CefProcessMessage> cef = unwrapCefProcessMessage(message);
    CefRefPtr<CefFrame> cefFrame = unwrapCefFrame(frame);
    CefRefPtr<CefV8Context> context = cefFrame ? cefFrame->GetV8Context() : nullptr;
    if (!cef || !context || !context->Enter()) return E_FAIL;
    std::string line = cef->GetName().ToString() + "(";
    CefRefPtr<CefListValue> arguments = cef->GetArgumentList();
    for (size_t i = 0; arguments && i < arguments->GetSize(); ++i) {
      if (i) line += ", ";
      switch (arguments->GetType(i)) {
        case VTYPE_INT: line += std::to_string(arguments->GetInt(i)); break;
        case VTYPE_STRING: line += "'" + arguments->GetString(i).ToString() + "'"; break;
        case VTYPE_BOOL: line += arguments->GetBool(i) ? "true" : "false"; break;
        default: line += "type " + std::to_string(arguments->GetType(i));
      }
    }
    line += ") from " + std::to_string(sourceProcess);
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    CefRefPtr<CefV8Value> before = global->GetValue("received");
    const std::string all = (before && before->IsString() ? before->GetStringValue().ToString() + "; " : "") + line;
    global->SetValue("received", CefV8Value::CreateString(all), V8_PROPERTY_ATTRIBUTE_NONE);
    context->Exit();
    *handled = true;
    return S_OK;
  }
};

using RenderSideApp = RenderSideHostApp<MessageRenderHost>;

// The render process lives as long as the host's objects: they are never freed.
const cef_test_render::RenderApp kRenderApp([] { return wrapHostApp(new RenderSideApp); });

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

class RenderMessageService : public HostClientServiceTest<RecordingHostClient> {
 protected:
  void SetUp() override {
    HostClientServiceTest::SetUp();
    initialize();
    cef_test_driver::Page page;
    page.sub_frames = {{"child", "http://message.test/child"}};
    cef_test_driver::DefinePage("http://message.test/", page);
    cef_test_driver::DefinePage("http://message.test/child", cef_test_driver::Page());
    XJSComPtr<IJSApiCefBrowser> browser;
    ASSERT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://message.test/", &browserSettings_, nullptr,
                                          nullptr, browser.put()),
              S_OK);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    browserId_ = browser->GetIdentifier();
    XJSComPtr<IJSApiCefFrame> main, child;
    browser->GetMainFrame(main.put());
    browser->GetFrame(QStringLiteral("child"), child.put());
    ASSERT_TRUE(main && child);
    mainId_ = main->GetIdentifier();
    childId_ = child->GetIdentifier();
    host_.releaseKept();
  }
  void TearDown() override {
    XJSComPtr<IJSApiCefBrowser> browser;
    if (browserId_ && SUCCEEDED(service_->GetBrowser(browserId_, browser.put())) && browser) {
      XJSComPtr<IJSApiCefBrowserHost> browserHost;
      browser->GetHost(browserHost.put());
      if (browserHost) browserHost->CloseBrowser(true);
      browser.reset();
      browserHost.reset();
      EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    }
    HostClientServiceTest::TearDown();
  }
  // A message named name with an int, a string and a bool, made through the service.
  XJSComPtr<IJSApiCefProcessMessage> message(const QString& name) {
    XJSComPtr<IJSApiCefProcessMessage> made;
    service_->CreateProcessMessage(name, made.put());
    XJSComPtr<IJSApiCefListValue> arguments;
    if (made) made->GetArgumentList(arguments.put());
    if (arguments) {
      arguments->SetInt(0, -7);
      arguments->SetString(1, QStringLiteral("two"));
      arguments->SetBool(2, true);
    }
    return made;
  }
  // What the frame's document received so far, or why that cannot be read.
  std::string receivedIn(int64 frameId) {
    std::string json;
    if (!cef_test_driver::EvaluateInFrame(browserId_, frameId, "typeof received === 'string' ? received : 'nothing'",
                                          &json, kWaitMs))
      return "threw " + json;
    CefRefPtr<CefValue> value = CefParseJSON(json, JSON_PARSER_RFC);
    return value && value->GetType() == VTYPE_STRING ? value->GetString().ToString() : "not a string: " + json;
  }
  IJSApiRenderMessageService* messages() { return service_->GetRenderMessageService(); }

  int browserId_ = 0;
  int64 mainId_ = 0;
  int64 childId_ = 0;
};

TEST_F(RenderMessageService, AMessageReachesTheFrameOfARegisteredBrowserInItsRenderProcess) {
  XJSComPtr<IJSApiCefProcessMessage> toChild = message(QStringLiteral("to-child"));
  ASSERT_TRUE(toChild);
  EXPECT_EQ(messages()->SendProcessMessage(browserId_, childId_, toChild.get()), S_OK);
  EXPECT_FALSE(toChild->IsValid()) << "sent: CEF took its contents";
  XJSComPtr<IJSApiCefProcessMessage> toMain = message(QStringLiteral("to-main"));
  EXPECT_EQ(messages()->SendProcessMessage(browserId_, mainId_, toMain.get()), S_OK);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));

  EXPECT_EQ(receivedIn(childId_), "to-child(-7, 'two', true) from 0") << "from the browser process";
  EXPECT_EQ(receivedIn(mainId_), "to-main(-7, 'two', true) from 0");
  const std::vector<cef_test_driver::RenderMessage> sent = cef_test_driver::MessagesToRenderer();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].browser_id, browserId_);
  EXPECT_EQ(sent[0].frame_id, childId_);
  EXPECT_EQ(sent[0].message->GetName().ToString(), "to-child");
  EXPECT_EQ(sent[1].frame_id, mainId_);
}

TEST_F(RenderMessageService, AFrameOrBrowserThatIsNotThereFailsAndSendsNothing) {
  const struct {
    const char* what;
    int browserId;
    int64 frameId;
  } cases[] = {
      {"a frame the browser does not have", browserId_, childId_ + mainId_ + 100},
      {"a browser that is not registered", browserId_ + 100, mainId_},
  };
  for (const auto& c : cases) {
    XJSComPtr<IJSApiCefProcessMessage> lost = message(QStringLiteral("lost"));
    EXPECT_EQ(messages()->SendProcessMessage(c.browserId, c.frameId, lost.get()), E_FAIL) << c.what;
    EXPECT_TRUE(lost->IsValid()) << c.what << ": not sent";
  }
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(cef_test_driver::MessagesToRenderer().empty());
  EXPECT_EQ(receivedIn(mainId_), "nothing");
  EXPECT_EQ(receivedIn(childId_), "nothing");
}

}  // namespace
