// Render init data from CreateBrowserWithRenderInitData to the host's render side, in real render
// processes: this binary's render processes run the application adapter around a host application
// whose render-process handler writes what OnBrowserCreated received into a global of the browser's
// documents, which the browser side reads back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/XJSApiCefApp.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "core/render_init_data.h"
#include "include/cef_parser.h"
#include "include/cef_v8.h"
#include "host_client_service.h"
#include "recording_host_client.h"
#include "render_init_entries.h"
#include "render_init_host_objects.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_render_process_handler.h"
#include "tests/cef/cef_fixture.h"
#include "tests/cef/render_main.h"

namespace {

// Render side: what each browser's OnBrowserCreated received, as "none" or its keys and the entries
// of the init list, set as "initData" on the global of each of its documents.
class InitDataRenderHost : public QuietRenderProcessHandler {
 public:
  HRESULT OnBrowserCreated(IJSApiCefBrowser* browser, IJSApiCefDictionaryValue* extra) override {
    std::string seen = "none";
    if (extra) {
      std::vector<QString> keys;
      extra->GetKeys(&keys);
      seen = "keys";
      for (const QString& key : keys) seen += " " + key.toStdString();
      XJSComPtr<IJSApiCefListValue> list;
      extra->GetList(renderInitKey(), list.put());
      seen += list ? " | list" : " | no list";
      for (const std::string& entry : entriesOf(list.get())) seen += " " + entry;
    }
    seen_[browser->GetIdentifier()] = seen;
    return S_OK;
  }
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame*, IJSApiCefV8Context* context) override {
    CefRefPtr<CefV8Context> cef = unwrapCefV8Context(context);
    if (!cef || !cef->Enter()) return E_FAIL;
    const auto seen = seen_.find(browser->GetIdentifier());
    cef->GetGlobal()->SetValue("initData",
                               CefV8Value::CreateString(seen == seen_.end() ? "not created" : seen->second),
                               V8_PROPERTY_ATTRIBUTE_NONE);
    cef->Exit();
    return S_OK;
  }

 private:
  std::map<int, std::string> seen_;  // render main thread
};

using RenderSideApp = RenderSideHostApp<InitDataRenderHost>;

// The render process lives as long as the host's objects: they are never freed.
const cef_test_render::RenderApp kRenderApp([] { return wrapHostApp(new RenderSideApp); });

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

class RenderInitProcess : public HostClientServiceTest<RecordingHostClient> {
 protected:
  void initialize() {
    HostClientServiceTest::initialize();
    cef_test_driver::DefinePage("http://init.test/", cef_test_driver::Page());
  }

  // Creates a browser through slot 29 and answers what its render side received, or why not.
  std::string seenByRenderSide(const JSApiRenderInitData* data) {
    if (!service_->CreateBrowserWithRenderInitData(&window_, &host_, "http://init.test/", &browserSettings_, data,
                                                   nullptr, 0))
      return "not created";
    if (!cef_test_driver::RunUntilIdle(kWaitMs)) return "CEF did not settle";
    XJSComPtr<IJSApiCefBrowser> browser;
    for (IUnknown* object : host_.takeKept()) {
      if (!browser) object->QueryInterface(IID_IJSApiCefBrowser, reinterpret_cast<void**>(browser.put()));
      object->Release();
    }
    if (!browser) return "no browser";
    std::string json;
    const bool ran = cef_test_driver::EvaluateInFrame(browser->GetIdentifier(), 0, "initData", &json, kWaitMs);
    const int id = browser->GetIdentifier();
    expectNoInvalidV8CallsInRenderProcess(id);
    browser.reset();
    host_.releaseKept();
    CefRefPtr<CefBrowser> cef = static_cast<XFrameport*>(service_)->GetBrowserManager()->Get(id);
    if (cef) cef->GetHost()->CloseBrowser(true);
    cef = nullptr;
    cef_test_driver::RunUntilIdle(kWaitMs);
    host_.releaseKept();
    if (!ran) return "threw " + json;
    CefRefPtr<CefValue> value = CefParseJSON(json, JSON_PARSER_RFC);
    return value && value->GetType() == VTYPE_STRING ? value->GetString().ToString() : "not a string: " + json;
  }

};

TEST_F(RenderInitProcess, TheHostsRenderSideReceivesTheListAsTheOnlyExtraInfo) {
  initialize();
  int pointed = 0;
  HandleHost handle(-2, {4, -1}, &pointed);
  JSApiRenderInitData data;
  data.idText = QStringLiteral("page-7");
  data.secondText = QStringLiteral("two");
  data.thirdText = QString::fromUtf8("a\0b\xF0\x9F\x98\x80", 7);
  data.firstFlag = 1;
  data.firstPointer = reinterpret_cast<void*>(uintptr_t(0x10));
  data.secondPointer = nullptr;
  data.secondFlag = 2;
  JSApiVariant big;
  big.variant.vt = VT_I8;
  big.variant.llVal = 0x0000000500000006ll;
  JSApiVariant real;
  real.variant.vt = VT_R8;
  real.variant.dblVal = 1.5;
  data.extraItems = {big, real, objectItem(handle.unknown())};

  const std::string seen = seenByRenderSide(&data);
  const std::string expected =
      "keys JSAPI_RENDER_INIT_KEY | list 14"      // entry 0: the number of top-level items
      " 3 14 8 'page-7' 11 true 8 'two' 8 'a\\0b\xF0\x9F\x98\x80'"
      " 3 1 3 3 11 true 16384 16 0 16384 0 0 11 true"
      " 20 6 5 5 d:1.5"
      " 32774 -2 -1 3 3 4 20 -1 -1 16384 " +
      low(&pointed) + " " + signOf(&pointed);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(handle.refs(), 2u) << "the host's own item keeps its reference; the library kept none";
}

TEST_F(RenderInitProcess, WithoutDataTheBrowserIsCreatedWithoutExtraInfo) {
  initialize();
  JSApiRenderInitData empty;
  empty.secondText = QStringLiteral("not read without an idText");
  EXPECT_EQ(seenByRenderSide(&empty), "none");
  EXPECT_EQ(seenByRenderSide(nullptr), "none") << "no record reads as no data";
}

TEST_F(RenderInitProcess, BeforeCefIsReadyNoBrowserIsMade) {
  JSApiRenderInitData data;
  data.idText = QStringLiteral("id");
  EXPECT_FALSE(service_->CreateBrowserWithRenderInitData(&window_, &host_, "http://init.test/", &browserSettings_,
                                                         &data, nullptr, 0));
  EXPECT_TRUE(host_.calls().isEmpty()) << host_.calls().join(' ').toStdString();
}

}  // namespace
