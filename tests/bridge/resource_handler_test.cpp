// Resource handlers both ways (CEF's through the wrapper, the host's through the adapter), the host's
// scheme handler factory and its response filter, as CEF and the host call them; the counts CEF takes
// back are bounded by the sizes it gave.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/callback.h"
#include "bridge/callback_adapters.h"
#include "bridge/request.h"
#include "bridge/resource.h"
#include "bridge/wrapper_factories.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "network_test_support.h"
#include "test_cef_objects.h"
#include "test_host_objects.h"

namespace {

using nettest::CallRecord;
using nettest::hostWrapper;
using nettest::text;

CallRecord heard;

TEST(ResourceHandlerWrapper, ServesAStreamHandlersResponseAndBodyToTheHost) {
  static char body[] = "hello body";
  CefResponse::HeaderMap headers = {{"X-A", "1"}};
  XJSComPtr<IJSApiCefResourceHandler> handler = hostWrapper(
      wrapCefResourceHandler,
      CefRefPtr<CefResourceHandler>(new CefStreamResourceHandler(203, "Partial", "text/plain", headers,
                                                                 CefStreamReader::CreateForData(body, 10))));
  bool handle = false;
  EXPECT_TRUE(handler->Open(hostWrapper(wrapCefRequest, CefRequest::Create()).get(), &handle, nullptr));
  EXPECT_TRUE(handle) << "CEF's handler wrote the host's flag";

  CefRefPtr<CefResponse> response = CefResponse::Create();
  XJSComPtr<IJSApiCefResponse> hostResponse = hostWrapper(wrapCefResponse, response);
  int64_t length = 0;
  QString redirect = "http://earlier.test/";
  EXPECT_EQ(handler->GetResponseHeaders(hostResponse.get(), &length, &redirect), S_OK);
  EXPECT_EQ(response->GetStatus(), 203);
  EXPECT_EQ(text(response->GetStatusText()), "Partial");
  EXPECT_EQ(text(response->GetMimeType()), "text/plain");
  EXPECT_EQ(text(response->GetHeaderByName("X-A")), "1");
  EXPECT_EQ(length, -1);
  EXPECT_TRUE(redirect.isEmpty()) << "CEF set no redirect: the host's string is cleared";

  TestHostResourceReadCallback later;
  char out[16] = {};
  int32_t read = 0;
  EXPECT_TRUE(handler->Read(out, 5, &read, &later));
  EXPECT_EQ(read, 5);
  EXPECT_EQ(std::string(out, 5), "hello");
  EXPECT_EQ(later.refs(), 1u) << "the adapter made for CEF is gone once CEF let it go";
  EXPECT_FALSE(handler->CanGetCookie(&read));
  EXPECT_FALSE(handler->CanSetCookie(nullptr));
  EXPECT_EQ(handler->Cancel(), S_OK);
}

TEST(ResourceHandlerWrapper, WithoutAResponseToFillOrAPlaceForItsAnswersCefIsNotCalled) {
  CefRefPtr<CefResourceHandler> cef = new CefStreamResourceHandler("text/plain", nullptr);
  XJSComPtr<IJSApiCefResourceHandler> handler = hostWrapper(wrapCefResourceHandler, cef);
  TestHostResponse foreign;
  int64_t length = 42;
  QString redirect = "kept";
  // CEF's handler fills the response it is given, unchecked: none, or the host's own object, would
  // crash it.
  EXPECT_EQ(handler->GetResponseHeaders(nullptr, &length, &redirect), E_INVALIDARG);
  EXPECT_EQ(handler->GetResponseHeaders(&foreign, &length, &redirect), E_INVALIDARG);
  EXPECT_EQ(length, 42);
  EXPECT_EQ(redirect, "kept");
  XJSComPtr<IJSApiCefResponse> response = hostWrapper(wrapCefResponse, CefResponse::Create());
  EXPECT_EQ(handler->GetResponseHeaders(response.get(), nullptr, &redirect), E_POINTER);
  EXPECT_EQ(handler->GetResponseHeaders(response.get(), &length, nullptr), E_POINTER);
  EXPECT_FALSE(handler->Open(nullptr, nullptr, nullptr));
  EXPECT_FALSE(handler->Read(nullptr, 1, nullptr, nullptr));
  EXPECT_FALSE(handler->ReadResponse(nullptr, 1, nullptr, nullptr));
  EXPECT_FALSE(handler->Skip(1, nullptr, nullptr));
}

// A CEF handler that writes down what the wrapper gave it and writes the counts it is asked for.
class HeardCefHandler : public CefResourceHandler {
 public:
  bool Open(CefRefPtr<CefRequest> request, bool& handle, CefRefPtr<CefCallback> callback) override {
    heard.note(QString("open %1 %2").arg(request == expectedRequest).arg(callback == expectedCallback));
    handle = true;
    return true;
  }
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override {
    heard.note(QString("process %1 %2").arg(request == expectedRequest).arg(callback == expectedCallback));
    return false;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse>, int64& length, CefString& redirect) override {
    length = int64(1) << 40;
    redirect = "http://elsewhere.test/";
  }
  bool Skip(int64 toSkip, int64& skipped, CefRefPtr<CefResourceSkipCallback> callback) override {
    heard.note(QString("skip %1 adapter %2").arg(toSkip).arg(bool(dynamic_cast<XJSCefResourceSkipCallback*>(callback.get()))));
    skipped = toSkip - 1;
    callback->Continue(toSkip);
    return true;
  }
  bool Read(void*, int toRead, int& read, CefRefPtr<CefResourceReadCallback> callback) override {
    heard.note(QString("read %1 adapter %2").arg(toRead).arg(bool(dynamic_cast<XJSCefResourceReadCallback*>(callback.get()))));
    read = 0;
    callback->Continue(toRead);
    return true;
  }
  bool ReadResponse(void*, int toRead, int& read, CefRefPtr<CefCallback> callback) override {
    heard.note(QString("read response %1 %2").arg(toRead).arg(callback == expectedCallback));
    read = toRead;
    return true;
  }
  void Cancel() override { heard.note("cancel"); }

  CefRefPtr<CefRequest> expectedRequest;
  CefRefPtr<CefCallback> expectedCallback;
  IMPLEMENT_REFCOUNTING(HeardCefHandler);
};

TEST(ResourceHandlerWrapper, UnwrapsRequestsAndCallbacksButAdaptsTheReadAndSkipContinuations) {
  CefRefPtr<HeardCefHandler> cef = new HeardCefHandler;
  cef->expectedRequest = CefRequest::Create();
  cef->expectedCallback = new TestCefCallback;
  XJSComPtr<IJSApiCefResourceHandler> handler = hostWrapper(wrapCefResourceHandler, CefRefPtr<CefResourceHandler>(cef));
  XJSComPtr<IJSApiCefRequest> request = hostWrapper(wrapCefRequest, cef->expectedRequest);
  XJSComPtr<IJSApiCefCallback> callback = hostWrapper(wrapCefCallback, cef->expectedCallback);

  struct HostSkip : TestHostResourceSkipCallback {
    HRESULT Continue(int64_t n) override {
      heard.note(QString("host skip continue %1").arg(n));
      return S_OK;
    }
  } hostSkip;
  struct HostRead : TestHostResourceReadCallback {
    HRESULT Continue(int32_t n) override {
      heard.note(QString("host read continue %1").arg(n));
      return S_OK;
    }
  } hostRead;
  bool handle = false;
  EXPECT_TRUE(handler->Open(request.get(), &handle, callback.get()));
  EXPECT_TRUE(handle);
  EXPECT_FALSE(handler->ProcessRequest(request.get(), callback.get()));
  int64_t length = 0;
  QString redirect;
  EXPECT_EQ(handler->GetResponseHeaders(hostWrapper(wrapCefResponse, CefResponse::Create()).get(), &length, &redirect),
            S_OK);
  EXPECT_EQ(length, int64_t(1) << 40);
  EXPECT_EQ(redirect, "http://elsewhere.test/");
  const int64_t far = (int64_t(1) << 33) + 2;
  int64_t skipped = 0;
  EXPECT_TRUE(handler->Skip(far, &skipped, &hostSkip));
  EXPECT_EQ(skipped, far - 1);
  char out[4];
  int32_t read = 9;
  EXPECT_TRUE(handler->Read(out, 4, &read, &hostRead));
  EXPECT_EQ(read, 0);
  EXPECT_TRUE(handler->ReadResponse(out, 3, &read, callback.get()));
  EXPECT_EQ(read, 3);
  EXPECT_EQ(handler->Cancel(), S_OK);
  EXPECT_EQ(heard.take(), (QStringList{"open 1 1", "process 1 1", QString("skip %1 adapter 1").arg(far),
                                       QString("host skip continue %1").arg(far), "read 4 adapter 1",
                                       "host read continue 4", "read response 3 1", "cancel"}));
  EXPECT_EQ(hostSkip.refs(), 1u);
  EXPECT_EQ(hostRead.refs(), 1u);
  EXPECT_EQ(countOf(request.get()), 1u) << "the arguments stay borrowed";
}

// The host's handler: writes down what CEF's calls brought and answers with the values it is set.
class HostHandler : public TestHostResourceHandler {
 public:
  bool Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) override {
    note("open", request, callback);
    *handleRequest = handle;
    return answer;
  }
  bool ProcessRequest(IJSApiCefRequest* request, IJSApiCefCallback* callback) override {
    note("process", request, callback);
    return answer;
  }
  HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* length, QString* redirectUrl) override {
    heard.note(QString("headers %1 redirect [%2]").arg(response ? response->GetStatus() : -1).arg(*redirectUrl));
    if (response) response->SetStatus(299);
    *length = responseLength;
    if (!newRedirect.isNull()) *redirectUrl = newRedirect;
    return E_FAIL;  // not used
  }
  bool Skip(int64_t toSkip, int64_t* skipped, IJSApiCefResourceSkipCallback* callback) override {
    heard.note(QString("skip %1 %2").arg(toSkip).arg(callback ? "callback" : "no callback"));
    if (writesCount) *skipped = count;
    return answer;
  }
  bool Read(void* data, int32_t toRead, int32_t* read, IJSApiCefResourceReadCallback* callback) override {
    heard.note(QString("read %1 %2").arg(toRead).arg(callback ? "callback" : "no callback"));
    if (data && toRead > 0) std::memset(data, 'r', size_t(toRead));
    if (writesCount) *read = int32_t(count);
    return answer;
  }
  bool ReadResponse(void*, int32_t toRead, int32_t* read, IJSApiCefCallback* callback) override {
    heard.note(QString("read response %1 %2").arg(toRead).arg(callback ? "callback" : "no callback"));
    if (writesCount) *read = int32_t(count);
    return answer;
  }
  HRESULT Cancel() override {
    heard.note("cancel");
    return S_OK;
  }

  bool answer = true;
  bool handle = true;
  int64_t count = 0;
  bool writesCount = true;  // false: the host leaves CEF's count as it found it
  int64_t responseLength = 0;
  QString newRedirect;

 private:
  void note(const char* what, IJSApiCefRequest* request, IJSApiCefCallback* callback) {
    heard.note(QString("%1 %2 %3").arg(what, request ? request->GetURL() : "no request",
                                      callback ? QString("callback %1").arg(countOf(callback)) : "no callback"));
  }
};

TEST(HostResourceHandler, CefsCallsReachTheHostWithWrappersAndCefsOwnVariables) {
  HostHandler host;
  CefRefPtr<CefResourceHandler> handler = wrapHostResourceHandler(&host);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://h.test/r");
  CefRefPtr<CefCallback> callback = new TestCefCallback;

  bool handle = false;
  host.handle = true;
  EXPECT_TRUE(handler->Open(request, handle, callback));
  EXPECT_TRUE(handle);
  host.answer = false;
  EXPECT_FALSE(handler->ProcessRequest(request, nullptr));
  host.answer = true;
  EXPECT_TRUE(handler->ProcessRequest(request, callback));

  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(200);
  int64 length = 0;
  CefString redirect = "http://cef.test/";
  host.responseLength = int64_t(1) << 36;
  handler->GetResponseHeaders(response, length, redirect);
  EXPECT_EQ(length, int64(1) << 36);
  EXPECT_EQ(response->GetStatus(), 299);
  EXPECT_EQ(text(redirect), "http://cef.test/") << "untouched by the host: CEF's own value";
  host.newRedirect = "http://host.test/";
  handler->GetResponseHeaders(response, length, redirect);
  EXPECT_EQ(text(redirect), "http://host.test/");

  host.answer = true;
  host.count = (int64_t(1) << 34) + 1;
  int64 skipped = 0;
  EXPECT_TRUE(handler->Skip(int64(1) << 35, skipped, new TestCefResourceSkipCallback));
  EXPECT_EQ(skipped, (int64(1) << 34) + 1) << "all 64 bits of the host's count";
  handler->Cancel();

  EXPECT_EQ(heard.take(), (QStringList{"open http://h.test/r callback 1", "process http://h.test/r no callback",
                                       "process http://h.test/r callback 1",
                                       "headers 200 redirect [http://cef.test/]",
                                       "headers 299 redirect [http://cef.test/]",
                                       QString("skip %1 callback").arg(int64_t(1) << 35), "cancel"}));
  EXPECT_TRUE(request->HasOneRef()) << "the wrappers of each call were released";
  EXPECT_TRUE(callback->HasOneRef());
  EXPECT_TRUE(response->HasOneRef());
}

// A host count that stands for none: the host leaves CEF's own variable as it found it.
const int64_t kUntouched = std::numeric_limits<int64_t>::min();

TEST(HostResourceHandler, AReadCountBeyondWhatCefAskedForIsAnError) {
  HostHandler host;
  CefRefPtr<CefResourceHandler> handler = wrapHostResourceHandler(&host);
  struct Case {
    int64_t hostCount;
    bool hostAnswer;
    int cefCount;
    bool cefAnswer;
    int cefPreset = 12345;
  };
  const Case cases[] = {
      {0, true, 0, true},          {8, true, 8, true},  {3, false, 3, false},
      {ERR_IO_PENDING, false, ERR_IO_PENDING, false},  // an error code of the host's own
      {9, true, ERR_FAILED, false}, {INT32_MAX, true, ERR_FAILED, false},
      {kUntouched, true, 6, true, 6},  // the host gets CEF's own count and leaves it
  };
  for (bool response : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(QString("%1 host counts %2").arg(response ? "ReadResponse" : "Read").arg(c.hostCount).toStdString());
      host.count = c.hostCount;
      host.writesCount = c.hostCount != kUntouched;
      host.answer = c.hostAnswer;
      char buffer[8];
      int read = c.cefPreset;
      const bool answered = response ? handler->ReadResponse(buffer, 8, read, new TestCefCallback)
                                     : handler->Read(buffer, 8, read, new TestCefResourceReadCallback);
      EXPECT_EQ(answered, c.cefAnswer);
      EXPECT_EQ(read, c.cefCount);
    }
  }
  heard.take();
}

// A continuation of CEF's that writes down the count it is given.
template <class CefCallbackType, class Count>
class CountingContinuation : public CefCallbackType {
 public:
  void Continue(Count count) override { counts.push_back(count); }
  std::vector<Count> counts;
  IMPLEMENT_REFCOUNTING(CountingContinuation);
};

// A skip count, and a count the host gives later through its continuation, beyond what CEF asked for
// are errors too: CEF would take them as bytes its buffer holds or the stream went past.
TEST(HostResourceHandler, ASkipOrALaterCountBeyondWhatCefAskedForIsAnError) {
  HostHandler host;
  CefRefPtr<CefResourceHandler> handler = wrapHostResourceHandler(&host);
  struct Case {
    int64_t hostCount;
    int64 cefCount;
    int64 cefPreset = 12345;
  };
  for (const Case& c : {Case{0, 0}, Case{8, 8}, Case{9, ERR_FAILED}, Case{ERR_IO_PENDING, ERR_IO_PENDING},
                        Case{kUntouched, 5, 5}}) {
    SCOPED_TRACE(c.hostCount);
    host.count = c.hostCount;
    host.writesCount = c.hostCount != kUntouched;
    host.answer = true;
    int64 skipped = c.cefPreset;
    EXPECT_EQ(handler->Skip(8, skipped, new TestCefResourceSkipCallback), c.cefCount != ERR_FAILED);
    EXPECT_EQ(skipped, c.cefCount);
  }

  // The host keeps the continuation and answers later.
  struct LaterHost : HostHandler {
    bool Read(void*, int32_t, int32_t* read, IJSApiCefResourceReadCallback* callback) override {
      readLater.reset(callback);
      callback->AddRef();
      *read = 0;
      return true;
    }
    bool Skip(int64_t, int64_t* skipped, IJSApiCefResourceSkipCallback* callback) override {
      skipLater.reset(callback);
      callback->AddRef();
      *skipped = 0;
      return true;
    }
    XJSComPtr<IJSApiCefResourceReadCallback> readLater;
    XJSComPtr<IJSApiCefResourceSkipCallback> skipLater;
  } later;
  CefRefPtr<CefResourceHandler> laterHandler = wrapHostResourceHandler(&later);
  CefRefPtr<CountingContinuation<CefResourceReadCallback, int>> readContinuation =
      new CountingContinuation<CefResourceReadCallback, int>;
  CefRefPtr<CountingContinuation<CefResourceSkipCallback, int64>> skipContinuation =
      new CountingContinuation<CefResourceSkipCallback, int64>;
  char buffer[8];
  int read = 0;
  EXPECT_TRUE(laterHandler->Read(buffer, 8, read, readContinuation));
  int64 skipped = 0;
  EXPECT_TRUE(laterHandler->Skip(100, skipped, skipContinuation));
  ASSERT_TRUE(later.readLater);
  ASSERT_TRUE(later.skipLater);
  for (int32_t count : {8, 9, ERR_FAILED - 1}) later.readLater->Continue(count);
  for (int64_t count : {int64_t(100), int64_t(101)}) later.skipLater->Continue(count);
  EXPECT_EQ(readContinuation->counts, (std::vector<int>{8, ERR_FAILED, ERR_FAILED - 1}))
      << "the host's own error codes pass; a count past the buffer is an error";
  EXPECT_EQ(skipContinuation->counts, (std::vector<int64>{100, ERR_FAILED}));
  later.readLater.reset();
  later.skipLater.reset();
  EXPECT_TRUE(readContinuation->HasOneRef()) << "the host's continuation held CEF's, and let it go";
  EXPECT_TRUE(skipContinuation->HasOneRef());
  heard.take();
}

// Answers a scheme request with whatever handler it is given, writing down what it was asked.
class HostFactory : public TestHostSchemeHandlerFactory {
 public:
  HRESULT Create(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& scheme, IJSApiCefRequest* request,
                 IJSApiCefResourceHandler** handler) override {
    heard.note(QString("create %1 %2 %3 %4 %5")
                   .arg(browser ? "browser" : "no browser", frame ? "frame" : "no frame", scheme, request->GetURL(),
                        *handler ? "preset" : "null"));
    if (give) {
      give->AddRef();
      *handler = give;
    }
    return S_OK;
  }
  IJSApiCefResourceHandler* give = nullptr;
};

TEST(SchemeHandlerFactory, CefGetsTheHostsHandlerAdaptedCefsOwnUnwrappedOrNone) {
  HostFactory host;
  CefRefPtr<CefSchemeHandlerFactory> factory = wrapHostSchemeHandlerFactory(&host);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("app://one.test/index.html");

  EXPECT_FALSE(factory->Create(nullptr, nullptr, "app", request)) << "no handler: CEF's default";

  HostHandler hostHandler;
  host.give = &hostHandler;
  CefRefPtr<CefResourceHandler> adapted = factory->Create(new TestCefBrowser, new TestCefFrame, "app", request);
  EXPECT_TRUE(dynamic_cast<XJSCefResourceHandler*>(adapted.get()));
  EXPECT_EQ(hostHandler.refs(), 2u) << "the adapter's; the reference the host handed over is gone";
  adapted = nullptr;
  EXPECT_EQ(hostHandler.refs(), 1u);

  // A stream handler the host had from the service goes back as CEF's own handler.
  static char body[] = "b";
  CefRefPtr<CefResourceHandler> stream = new CefStreamResourceHandler("text/plain", CefStreamReader::CreateForData(body, 1));
  XJSComPtr<IJSApiCefResourceHandler> wrapper = hostWrapper(wrapCefResourceHandler, stream);
  host.give = wrapper.get();
  EXPECT_EQ(factory->Create(nullptr, nullptr, "app", request), stream);
  EXPECT_EQ(countOf(wrapper.get()), 1u);

  EXPECT_EQ(heard.take(), (QStringList{"create no browser no frame app app://one.test/index.html null",
                                       "create browser frame app app://one.test/index.html null",
                                       "create no browser no frame app app://one.test/index.html null"}));
  EXPECT_TRUE(request->HasOneRef());
}

// A filter that reports the counts and status it is set, writing down what it was given.
class HostFilter : public TestHostResponseFilter {
 public:
  bool InitFilter() override { return init; }
  int32_t Filter(void* in, uint32_t inSize, uint32_t* inRead, void* out, uint32_t outSize,
                 uint32_t* outWritten) override {
    heard.note(QString("filter %1 %2 %3").arg(in ? "data" : "no data").arg(inSize).arg(outSize));
    if (out && outWritten && outSize) static_cast<char*>(out)[0] = 'f';
    found = {*inRead, *outWritten};
    if (writesCounts) {
      *inRead = read;
      *outWritten = written;
    }
    return status;
  }
  bool init = true;
  bool writesCounts = true;
  std::pair<uint32_t, uint32_t> found;  // the counts the host found on its last call
  uint32_t read = 0, written = 0;
  int32_t status = RESPONSE_FILTER_NEED_MORE_DATA;
};

TEST(ResponseFilter, InitAndStatusesAreTheHostsCountsBoundedBySizes) {
  HostFilter host;
  CefRefPtr<CefResponseFilter> filter = wrapHostResponseFilter(&host);
  EXPECT_TRUE(filter->InitFilter());
  host.init = false;
  EXPECT_FALSE(filter->InitFilter()) << "CEF does not install the filter";

  struct Case {
    uint32_t read, written;
    int32_t status;
    size_t cefRead, cefWritten;
    cef_response_filter_status_t cefStatus;
  };
  const Case cases[] = {
      {4, 2, RESPONSE_FILTER_NEED_MORE_DATA, 4, 2, RESPONSE_FILTER_NEED_MORE_DATA},
      {8, 16, RESPONSE_FILTER_DONE, 8, 16, RESPONSE_FILTER_DONE},
      {0, 0, RESPONSE_FILTER_ERROR, 0, 0, RESPONSE_FILTER_ERROR},
      // Beyond the sizes CEF gave: an error, with CEF's counts inside its buffers.
      {9, 0, RESPONSE_FILTER_NEED_MORE_DATA, 8, 0, RESPONSE_FILTER_ERROR},
      {0, 17, RESPONSE_FILTER_DONE, 0, 16, RESPONSE_FILTER_ERROR},
      {UINT32_MAX, UINT32_MAX, RESPONSE_FILTER_DONE, 8, 16, RESPONSE_FILTER_ERROR},
      // Not one of CEF's statuses.
      {1, 1, 7, 1, 1, RESPONSE_FILTER_ERROR},
      {1, 1, RESPONSE_FILTER_ERROR + 1, 1, 1, RESPONSE_FILTER_ERROR},
      {1, 1, -1, 1, 1, RESPONSE_FILTER_ERROR},
  };
  char in[8] = {}, out[16] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(c.read).arg(c.written).arg(c.status).toStdString());
    host.read = c.read;
    host.written = c.written;
    host.status = c.status;
    size_t read = 99, written = 99;
    EXPECT_EQ(filter->Filter(in, sizeof in, read, out, sizeof out, written), c.cefStatus);
    EXPECT_EQ(read, c.cefRead);
    EXPECT_EQ(written, c.cefWritten);
  }
  heard.take();

  // The host finds CEF's own counts, within CEF's sizes; left alone, they go back as they were.
  host.writesCounts = false;
  host.status = RESPONSE_FILTER_NEED_MORE_DATA;
  for (size_t preset : {size_t(3), size_t(99)}) {
    SCOPED_TRACE(preset);
    size_t read = preset, written = preset;
    EXPECT_EQ(filter->Filter(in, sizeof in, read, out, sizeof out, written), RESPONSE_FILTER_NEED_MORE_DATA);
    EXPECT_EQ(host.found, std::make_pair(uint32_t(std::min(preset, sizeof in)), uint32_t(std::min(preset, sizeof out))));
    EXPECT_EQ(read, std::min(preset, sizeof in));
    EXPECT_EQ(written, std::min(preset, sizeof out));
  }
  host.writesCounts = true;
  heard.take();

  // The end of the body: no data in.
  host.read = 0;
  host.written = 1;
  host.status = RESPONSE_FILTER_DONE;
  size_t read = 0, written = 0;
  EXPECT_EQ(filter->Filter(nullptr, 0, read, out, sizeof out, written), RESPONSE_FILTER_DONE);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(heard.take(), QStringList{"filter no data 0 16"});
}

TEST(ResponseFilter, CefsSizesBeyond32BitsReachTheHostClamped) {
  if (sizeof(size_t) <= sizeof(uint32_t)) GTEST_SKIP() << "size_t is the host's width here";
  HostFilter host;
  host.read = 3;
  host.written = 5;
  host.status = RESPONSE_FILTER_NEED_MORE_DATA;
  CefRefPtr<CefResponseFilter> filter = wrapHostResponseFilter(&host);
  char in[1] = {}, out[1] = {};
  const size_t huge = (size_t(1) << 32) + 3;
  size_t read = 0, written = 0;
  EXPECT_EQ(filter->Filter(in, huge, read, out, huge, written), RESPONSE_FILTER_NEED_MORE_DATA);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(written, 5u) << "counts within the clamped sizes pass unchanged";
  EXPECT_EQ(heard.take(), QStringList{QString("filter data %1 %1").arg(UINT32_MAX)}) << "not cut to 3";
}

}  // namespace
