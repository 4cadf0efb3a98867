// The host's resource request handler as CEF calls it, in a process with the suite's log and CEF
// ready (the test's thread is CEF's UI thread): its log lines, the main-frame header, the answers and
// objects that go back to CEF, requests without a browser, and the load-complete notice, which always
// reaches the host on the UI thread.
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/browser.h"
#include "bridge/callback.h"
#include "bridge/cookie.h"
#include "bridge/request.h"
#include "bridge/resource.h"
#include "bridge/wrapper_factories.h"
#include "include/cef_app.h"
#include "include/cef_stream.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "network_test_support.h"
#include "ready_service.h"
#include "test_cef_objects.h"
#include "test_host_objects.h"
#include "thread_probe.h"

namespace {

using nettest::hostWrapper;
using nettest::pumpUntil;
using nettest::text;

// A request of a chosen resource type: CEF makes those only for its own loads. Everything else is a
// request of the stand-in's.
class TypedRequest : public CefRequest {
 public:
  TypedRequest(ResourceType type, const std::string& url) : type_(type) { real_->SetURL(url); }
  bool IsReadOnly() override { return real_->IsReadOnly(); }
  CefString GetURL() override { return real_->GetURL(); }
  void SetURL(const CefString& url) override { real_->SetURL(url); }
  CefString GetMethod() override { return real_->GetMethod(); }
  void SetMethod(const CefString& method) override { real_->SetMethod(method); }
  void SetReferrer(const CefString& url, ReferrerPolicy policy) override { real_->SetReferrer(url, policy); }
  CefString GetReferrerURL() override { return real_->GetReferrerURL(); }
  ReferrerPolicy GetReferrerPolicy() override { return real_->GetReferrerPolicy(); }
  CefRefPtr<CefPostData> GetPostData() override { return real_->GetPostData(); }
  void SetPostData(CefRefPtr<CefPostData> data) override { real_->SetPostData(data); }
  void GetHeaderMap(HeaderMap& map) override { real_->GetHeaderMap(map); }
  void SetHeaderMap(const HeaderMap& map) override { real_->SetHeaderMap(map); }
  CefString GetHeaderByName(const CefString& name) override { return real_->GetHeaderByName(name); }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    real_->SetHeaderByName(name, value, overwrite);
  }
  void Set(const CefString& url, const CefString& method, CefRefPtr<CefPostData> data, const HeaderMap& map) override {
    real_->Set(url, method, data, map);
  }
  int GetFlags() override { return real_->GetFlags(); }
  void SetFlags(int flags) override { real_->SetFlags(flags); }
  CefString GetFirstPartyForCookies() override { return real_->GetFirstPartyForCookies(); }
  void SetFirstPartyForCookies(const CefString& url) override { real_->SetFirstPartyForCookies(url); }
  ResourceType GetResourceType() override { return type_; }
  TransitionType GetTransitionType() override { return real_->GetTransitionType(); }
  uint64 GetIdentifier() override { return real_->GetIdentifier(); }
  int64 RequestExtension1() override { return 0; }
  CefString RequestExtension2() override { return {}; }
  int32 RequestExtension3() override { return 0; }

 private:
  const CefRefPtr<CefRequest> real_ = CefRequest::Create();
  const ResourceType type_;
  IMPLEMENT_REFCOUNTING(TypedRequest);
};

class NumberedBrowser : public TestCefBrowser {
 public:
  explicit NumberedBrowser(int id) : id_(id) {}
  int GetIdentifier() override { return id_; }

 private:
  const int id_;
};

// The values of the library's header that a request carries, as the host sees them.
QString headerOf(IJSApiCefRequest* request) {
  std::multimap<QString, QString> headers;
  request->GetHeaderMap(headers);
  QStringList values;
  auto range = headers.equal_range("X-Custom-Support-Local");
  for (auto it = range.first; it != range.second; ++it) values << it->second;
  return values.join(",");
}

// The host's handler: writes down what each call brought, in order, and answers as it is set.
class HostRequestHandler : public TestHostResourceRequestHandler {
 public:
  HRESULT GetCookieAccessFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                IJSApiCefCookieAccessFilter** filter) override {
    note("cookie filter", browser, frame, request, nullptr);
    give(filterToGive, filter);
    return E_FAIL;
  }
  HRESULT OnBeforeResourceLoad(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                               IJSApiCefRequestCallback* callback, int32_t* result) override {
    note(QString("before load %1 header [%2]").arg(*result).arg(request ? headerOf(request) : "-"), browser,
         frame, request, nullptr);
    keptCallback = XJSComPtr<IJSApiCefRequestCallback>::retain(callback);
    if (resultToGive >= 0) *result = resultToGive;
    return E_FAIL;
  }
  HRESULT GetResourceHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                             IJSApiCefResourceHandler** handler) override {
    note("resource handler", browser, frame, request, nullptr);
    give(handlerToGive, handler);
    return E_FAIL;
  }
  HRESULT OnResourceRedirect(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                             IJSApiCefResponse* response, QString* newUrl) override {
    note("redirect " + *newUrl, browser, frame, request, response);
    *newUrl = "http://host-changed.test/";
    return S_OK;
  }
  HRESULT OnResourceResponse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                             IJSApiCefResponse* response, bool* result) override {
    note(QString("response %1").arg(*result), browser, frame, request, response);
    *result = restart;
    return S_OK;
  }
  HRESULT GetResourceResponseFilter(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                    IJSApiCefResponse* response, IJSApiCefResponseFilter** filter) override {
    note("response filter", browser, frame, request, response);
    give(responseFilterToGive, filter);
    return S_OK;
  }
  HRESULT OnResourceLoadComplete(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                 IJSApiCefResponse* response, int32_t status, int64_t length) override {
    note(QString("complete %1 %2 on UI %3").arg(status).arg(length).arg(CefCurrentlyOn(TID_UI)), browser, frame, request,
         response);
    completed.push_back({unwrapCefBrowser(browser), unwrapCefFrame(frame), unwrapCefRequest(request),
                         unwrapCefResponse(response)});
    return S_OK;
  }
  HRESULT OnProtocolExecution(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                              bool* allow) override {
    note(QString("protocol %1").arg(*allow), browser, frame, request, nullptr);
    if (allowToGive >= 0) *allow = allowToGive != 0;
    return S_OK;
  }

  struct Completed {
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    CefRefPtr<CefRequest> request;
    CefRefPtr<CefResponse> response;
  };
  QStringList calls;
  std::vector<Completed> completed;
  XJSComPtr<IJSApiCefRequestCallback> keptCallback;
  IJSApiCefCookieAccessFilter* filterToGive = nullptr;
  IJSApiCefResourceHandler* handlerToGive = nullptr;
  IJSApiCefResponseFilter* responseFilterToGive = nullptr;
  int32_t resultToGive = -1;
  bool restart = false;
  int allowToGive = -1;

 private:
  template <class I>
  static void give(I* object, I** out) {
    EXPECT_EQ(*out, nullptr) << "an out-slot starts null";
    if (!object) return;
    object->AddRef();
    *out = object;
  }
  void note(const QString& what, IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
            IJSApiCefResponse* response) {
    calls << QString("%1 | %2 %3 %4 %5")
                 .arg(what, browser ? QString("browser %1").arg(browser->GetIdentifier()) : "no browser",
                      frame ? "frame" : "no frame", request ? request->GetURL() : "no request",
                      response ? QString("response %1").arg(response->GetStatus()) : "-");
  }
};


class ResourceRequestHandlerTest : public ReadyServiceTest {
 protected:
  void SetUp() override {
    ReadyServiceTest::SetUp();
    adapter_ = wrapHostResourceRequestHandler(&host_);
    ASSERT_TRUE(adapter_);
  }
  void TearDown() override {
    adapter_ = nullptr;
    ReadyServiceTest::TearDown();
  }

  // Runs call on CEF's IO thread and waits for it.
  static void onIoThread(std::function<void()> call) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(CefPostTask(TID_IO, new thread_probe::FunctionTask([call, ran] {
      call();
      ran->store(true);
    })));
    for (int i = 0; i < 10000 && !ran->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ran->load());
  }

  // The adapter's Info lines, as their text.
  QStringList handlerLines() const {
    QStringList lines;
    for (const fpsuite::LogLine& line : install_.logLines())
      if (line.level == "Info" && line.message.startsWith("[XJSCefResourceRequestHandler::")) lines << line.message;
    return lines;
  }

  HostRequestHandler host_;
  CefRefPtr<CefResourceRequestHandler> adapter_;
};

TEST_F(ResourceRequestHandlerTest, AMainFrameRequestCarriesTheHeaderBeforeTheHostSeesIt) {
  struct Case {
    cef_resource_type_t type;
    const char* preset;  // the request's own value, or none
    QString hostSees;
  };
  const Case cases[] = {
      {RT_MAIN_FRAME, nullptr, "on"},
      {RT_MAIN_FRAME, "mine", "mine"},
      {RT_SUB_FRAME, nullptr, ""},
      {RT_SUB_RESOURCE, nullptr, ""},
      {RT_XHR, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("type %1 preset %2").arg(c.type).arg(c.preset ? c.preset : "none").toStdString());
    CefRefPtr<CefRequest> request = new TypedRequest(c.type, "http://h.test/");
    if (c.preset) request->SetHeaderByName("X-Custom-Support-Local", c.preset, true);
    EXPECT_EQ(adapter_->OnBeforeResourceLoad(new NumberedBrowser(7), new TestCefFrame, request, new TestCefRequestCallback),
              RV_CONTINUE);
    EXPECT_EQ(host_.calls.takeFirst(), QString("before load 1 header [%1] | browser 7 frame http://h.test/ -").arg(c.hostSees));
    EXPECT_EQ(text(request->GetHeaderByName("X-Custom-Support-Local")), c.hostSees) << "CEF's request keeps it";
  }
}

// A CEF request callback that writes down the host's later answer.
class HeardRequestCallback : public TestCefRequestCallback {
 public:
  void Continue(bool allow) override { answers << QString("continue %1").arg(allow); }
  void Cancel() override { answers << "cancel"; }
  QStringList answers;
};

TEST_F(ResourceRequestHandlerTest, OnBeforeResourceLoadAnswersWhatTheHostLeftThereAndTheHostMayAnswerLater) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  struct Case {
    int32_t hostWrites;  // -1: nothing
    cef_return_value_t cefGets;
  };
  for (const Case& c : {Case{-1, RV_CONTINUE}, Case{0, RV_CANCEL}, Case{1, RV_CONTINUE}, Case{2, RV_CONTINUE_ASYNC}}) {
    SCOPED_TRACE(c.hostWrites);
    host_.resultToGive = c.hostWrites;
    CefRefPtr<HeardRequestCallback> callback = new HeardRequestCallback;
    EXPECT_EQ(adapter_->OnBeforeResourceLoad(nullptr, nullptr, request, callback), c.cefGets);
    ASSERT_TRUE(host_.keptCallback);
    EXPECT_EQ(countOf(host_.keptCallback.get()), 1u) << "the adapter's reference went with the call";
    host_.keptCallback->Continue(true);
    host_.keptCallback.reset();
    EXPECT_EQ(callback->answers, QStringList{"continue 1"});
    EXPECT_TRUE(callback->HasOneRef());
  }
  EXPECT_TRUE(request->HasOneRef());
}

TEST_F(ResourceRequestHandlerTest, WhatTheHostHandsBackReachesCefAdaptedOrAsCefsOwn) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://h.test/r");
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(204);
  EXPECT_FALSE(adapter_->GetCookieAccessFilter(nullptr, nullptr, request));
  EXPECT_FALSE(adapter_->GetResourceHandler(nullptr, nullptr, request));
  EXPECT_FALSE(adapter_->GetResourceResponseFilter(nullptr, nullptr, request, response));

  TestHostCookieAccessFilter filter;
  TestHostResourceHandler handler;
  TestHostResponseFilter responseFilter;
  host_.filterToGive = &filter;
  host_.handlerToGive = &handler;
  host_.responseFilterToGive = &responseFilter;
  {
    CefRefPtr<CefCookieAccessFilter> gotFilter = adapter_->GetCookieAccessFilter(nullptr, nullptr, request);
    CefRefPtr<CefResourceHandler> gotHandler = adapter_->GetResourceHandler(nullptr, nullptr, request);
    CefRefPtr<CefResponseFilter> gotResponseFilter = adapter_->GetResourceResponseFilter(nullptr, nullptr, request, response);
    EXPECT_TRUE(dynamic_cast<XJSCefCookieAccessFilter*>(gotFilter.get()));
    EXPECT_TRUE(dynamic_cast<XJSCefResourceHandler*>(gotHandler.get()));
    EXPECT_TRUE(dynamic_cast<XJSCefResponseFilter*>(gotResponseFilter.get()));
    for (ULONG refs : {filter.refs(), handler.refs(), responseFilter.refs()})
      EXPECT_EQ(refs, 2u) << "the adapter's; the reference the host handed over is gone";
  }
  for (ULONG refs : {filter.refs(), handler.refs(), responseFilter.refs()}) EXPECT_EQ(refs, 1u);

  // The service's stream handler, handed back: CEF serves the request with its own handler.
  static char body[] = "x";
  CefRefPtr<CefResourceHandler> stream = new CefStreamResourceHandler("text/plain", CefStreamReader::CreateForData(body, 1));
  XJSComPtr<IJSApiCefResourceHandler> wrapper = hostWrapper(wrapCefResourceHandler, stream);
  host_.handlerToGive = wrapper.get();
  EXPECT_EQ(adapter_->GetResourceHandler(nullptr, nullptr, request), stream);
  EXPECT_EQ(countOf(wrapper.get()), 1u);

  const QString askedFilter = "cookie filter | no browser no frame http://h.test/r -";
  const QString askedHandler = "resource handler | no browser no frame http://h.test/r -";
  const QString askedResponseFilter = "response filter | no browser no frame http://h.test/r response 204";
  EXPECT_EQ(host_.calls, (QStringList{askedFilter, askedHandler, askedResponseFilter, askedFilter, askedHandler,
                                      askedResponseFilter, askedHandler}))
      << "each asked with CEF's request, and the response filter with CEF's response";
  EXPECT_TRUE(request->HasOneRef());
  EXPECT_TRUE(response->HasOneRef());
}

TEST_F(ResourceRequestHandlerTest, RedirectResponseAndProtocolAnswers) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://h.test/");
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(302);

  CefString newUrl = "http://new.test/";
  adapter_->OnResourceRedirect(nullptr, nullptr, request, response, newUrl);
  EXPECT_EQ(text(newUrl), "http://new.test/") << "the host's copy is not read back";

  EXPECT_FALSE(adapter_->OnResourceResponse(nullptr, nullptr, request, response));
  host_.restart = true;
  EXPECT_TRUE(adapter_->OnResourceResponse(nullptr, nullptr, request, response));

  struct Case {
    bool cefHas;
    int hostWrites;
    bool cefGets;
  };
  for (const Case& c : {Case{true, -1, true}, Case{false, -1, false}, Case{true, 0, false}, Case{false, 1, true}}) {
    host_.allowToGive = c.hostWrites;
    bool allow = c.cefHas;
    adapter_->OnProtocolExecution(nullptr, nullptr, request, allow);
    EXPECT_EQ(allow, c.cefGets);
  }
  EXPECT_EQ(host_.calls,
            (QStringList{"redirect http://new.test/ | no browser no frame http://h.test/ response 302",
                         "response 0 | no browser no frame http://h.test/ response 302",
                         "response 0 | no browser no frame http://h.test/ response 302",
                         "protocol 1 | no browser no frame http://h.test/ -", "protocol 0 | no browser no frame http://h.test/ -",
                         "protocol 1 | no browser no frame http://h.test/ -", "protocol 0 | no browser no frame http://h.test/ -"}));
  EXPECT_TRUE(request->HasOneRef());
  EXPECT_TRUE(response->HasOneRef());
}

TEST_F(ResourceRequestHandlerTest, TheLoadCompleteNoticeReachesTheHostOnTheUiThreadOnly) {
  CefRefPtr<CefBrowser> browser = new NumberedBrowser(3);
  CefRefPtr<CefFrame> frame = new TestCefFrame;
  CefRefPtr<CefRequest> request = new TypedRequest(RT_IMAGE, "http://h.test/a.png");
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(200);

  adapter_->OnResourceLoadComplete(browser, frame, request, response, UR_SUCCESS, 1234);
  EXPECT_EQ(host_.calls, QStringList{QString("complete %1 1234 on UI 1 | browser 3 frame http://h.test/a.png response 200").arg(UR_SUCCESS)})
      << "on the UI thread: at once";
  EXPECT_TRUE(handlerLines().isEmpty()) << "and without a line";
  host_.calls.clear();
  host_.completed.clear();

  const int64_t far = (int64_t(1) << 40) + 1;
  onIoThread([&] {
    adapter_->OnResourceLoadComplete(browser, frame, request, response, UR_FAILED, far);
    adapter_->OnResourceLoadComplete(nullptr, nullptr, request, nullptr, UR_CANCELED, 0);
  });
  EXPECT_TRUE(host_.calls.isEmpty()) << "not on the IO thread";
  ASSERT_TRUE(pumpUntil([&] { return host_.calls.size() == 2; }));
  EXPECT_EQ(host_.calls, (QStringList{QString("complete %1 %2 on UI 1 | browser 3 frame http://h.test/a.png response 200")
                                          .arg(UR_FAILED)
                                          .arg(far),
                                      QString("complete %1 0 on UI 1 | no browser no frame http://h.test/a.png -").arg(UR_CANCELED)}))
      << "in the order CEF raised them";
  ASSERT_EQ(host_.completed.size(), 2u);
  EXPECT_EQ(host_.completed[0].browser, browser) << "the very objects CEF gave";
  EXPECT_EQ(host_.completed[0].frame, frame);
  EXPECT_EQ(host_.completed[0].request, request);
  EXPECT_EQ(host_.completed[0].response, response);
  EXPECT_EQ(handlerLines(),
            (QStringList{QString("[XJSCefResourceRequestHandler::OnResourceLoadComplete]browser: 3, ResourceType: %1, url: "
                                 "http://h.test/a.png, status: %2")
                             .arg(RT_IMAGE)
                             .arg(UR_FAILED),
                         QString("[XJSCefResourceRequestHandler::OnResourceLoadComplete]browser: 0, ResourceType: %1, url: "
                                 "http://h.test/a.png, status: %2")
                             .arg(RT_IMAGE)
                             .arg(UR_CANCELED)}));
  host_.completed.clear();
  EXPECT_TRUE(request->HasOneRef()) << "the posted notices gave their references back";
  EXPECT_TRUE(response->HasOneRef());
  EXPECT_TRUE(browser->HasOneRef());
}

TEST_F(ResourceRequestHandlerTest, ARequestWithoutABrowserIsLoggedAsBrowserZeroAndStillReachesTheHost) {
  CefRefPtr<CefRequest> request = new TypedRequest(RT_SERVICE_WORKER, "https://sw.test/worker.js");
  EXPECT_EQ(adapter_->OnBeforeResourceLoad(nullptr, nullptr, request, nullptr), RV_CONTINUE);
  EXPECT_FALSE(adapter_->GetResourceHandler(nullptr, nullptr, request));
  onIoThread([&] { adapter_->OnResourceLoadComplete(nullptr, nullptr, request, nullptr, UR_SUCCESS, 5); });
  ASSERT_TRUE(pumpUntil([&] { return host_.calls.size() == 3; }));
  EXPECT_EQ(host_.calls, (QStringList{"before load 1 header [] | no browser no frame https://sw.test/worker.js -",
                                      "resource handler | no browser no frame https://sw.test/worker.js -",
                                      QString("complete %1 5 on UI 1 | no browser no frame https://sw.test/worker.js -").arg(UR_SUCCESS)}));
  EXPECT_EQ(handlerLines(),
            (QStringList{QString("[XJSCefResourceRequestHandler::OnBeforeResourceLoad]browser: 0,  ResourceType: %1, url: "
                                 "https://sw.test/worker.js")
                             .arg(RT_SERVICE_WORKER),
                         QString("[XJSCefResourceRequestHandler::GetResourceHandler]browser: 0; ResourceType: %1, url: "
                                 "https://sw.test/worker.js")
                             .arg(RT_SERVICE_WORKER),
                         QString("[XJSCefResourceRequestHandler::OnResourceLoadComplete]browser: 0, ResourceType: %1, url: "
                                 "https://sw.test/worker.js, status: %2")
                             .arg(RT_SERVICE_WORKER)
                             .arg(UR_SUCCESS)}));

  // Nor does a missing request stop the call.
  EXPECT_EQ(adapter_->OnBeforeResourceLoad(nullptr, nullptr, nullptr, nullptr), RV_CONTINUE);
  EXPECT_FALSE(adapter_->GetResourceHandler(nullptr, nullptr, nullptr));
  EXPECT_EQ(host_.calls.mid(3), (QStringList{"before load 1 header [-] | no browser no frame no request -",
                                             "resource handler | no browser no frame no request -"}));
}

TEST_F(ResourceRequestHandlerTest, LogLinesShowNoCredentialsOfTheUrl) {
  const std::string url = "http://user:s3cret@h.test/p?q=1";
  CefRefPtr<CefBrowser> browser = new NumberedBrowser(9);
  CefRefPtr<CefRequest> request = new TypedRequest(RT_MAIN_FRAME, url);
  adapter_->OnBeforeResourceLoad(browser, nullptr, request, nullptr);
  adapter_->GetResourceHandler(browser, nullptr, request);
  onIoThread([&] { adapter_->OnResourceLoadComplete(browser, nullptr, request, nullptr, UR_SUCCESS, 0); });
  ASSERT_TRUE(pumpUntil([&] { return host_.calls.size() == 3; }));
  EXPECT_EQ(handlerLines(),
            (QStringList{"[XJSCefResourceRequestHandler::OnBeforeResourceLoad]browser: 9,  ResourceType: 0, url: "
                         "http://h.test/p?q=1",
                         "[XJSCefResourceRequestHandler::GetResourceHandler]browser: 9; ResourceType: 0, url: "
                         "http://h.test/p?q=1",
                         QString("[XJSCefResourceRequestHandler::OnResourceLoadComplete]browser: 9, ResourceType: 0, url: "
                                 "http://h.test/p?q=1, status: %1")
                             .arg(UR_SUCCESS)}));
  EXPECT_TRUE(host_.calls.first().contains(QString::fromStdString(url))) << "the host still gets the whole URL";
}

}  // namespace
