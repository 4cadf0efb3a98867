// The service's network slots called through the interface as a host calls them, with CEF ready:
// cookie managers, stream resource handlers, requests, request contexts, streams, the time
// conversions and MIME types.
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>

#include <windows.h>

#include "bridge/wrapper_factories.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_cookie.h"
#include "core/interfaces/jsapi_request.h"
#include "core/interfaces/jsapi_resource.h"
#include "core/interfaces/jsapi_service.h"
#include "include/cef_app.h"
#include "include/cef_response.h"
#include "network_test_support.h"
#include "ready_service.h"
#include "test_host_objects.h"
#include "testing/cef_test_driver.h"

namespace {

using nettest::pumpUntil;

class NetworkService : public ReadyServiceTest {
 protected:
  XJSComPtr<IJSApiCefStreamReader> readerOf(const char* text) {
    XJSComPtr<IJSApiCefStreamReader> reader;
    EXPECT_EQ(service_->CreateStreamReaderForData(const_cast<char*>(text), std::strlen(text), reader.put()), S_OK);
    return reader;
  }

};

struct Completion : TestHostCompletionCallback {
  HRESULT OnComplete() override {
    ++calls;
    return S_OK;
  }
  int calls = 0;
};

TEST_F(NetworkService, TheGlobalCookieManagerKeepsCookiesAndReportsItsReadiness) {
  Completion ready;
  XJSComPtr<IJSApiCefCookieManager> manager;
  EXPECT_EQ(service_->GetGlobalCookieManager(&ready, manager.put()), S_OK);
  ASSERT_TRUE(manager);
  JSApiCefCookie cookie;
  cookie.name = "global";
  cookie.value = "1";
  cookie.same_site = 3;
  EXPECT_TRUE(manager->SetCookie("http://n.test/", cookie, nullptr));
  struct Seen : TestHostCookieVisitor {
    bool Visit(const JSApiCefCookie& c, int32_t, int32_t, bool*) override {
      seen << QString("%1=%2 %3").arg(c.name, c.value).arg(c.same_site);
      return true;
    }
    QStringList seen;
  } visitor;
  EXPECT_TRUE(manager->VisitAllCookies(&visitor));
  ASSERT_TRUE(pumpUntil([&] { return ready.calls == 1 && !visitor.seen.isEmpty(); }));
  EXPECT_EQ(visitor.seen, QStringList{"global=1 3"});
  EXPECT_EQ(ready.refs(), 1u);
}

// The response a resource handler gives: status, text, MIME type and its X-One headers.
QString responseOf(IJSApiCefResourceHandler* handler) {
  XJSComPtr<IJSApiCefResponse> response;
  wrapCefResponse(CefResponse::Create(), response.put());
  int64_t length = 0;
  QString redirect;
  EXPECT_EQ(handler->GetResponseHeaders(response.get(), &length, &redirect), S_OK);
  std::multimap<QString, QString> headers;
  response->GetHeaderMap(headers);
  QStringList ones;
  auto range = headers.equal_range("X-One");
  for (auto it = range.first; it != range.second; ++it) ones << it->second;
  return QString("%1 %2 %3 [%4] %5").arg(response->GetStatus()).arg(response->GetStatusText(), response->GetMimeType(),
                                                                     ones.join(",")).arg(length);
}

TEST_F(NetworkService, StreamResourceHandlersServeTheHostsReaderItself) {
  XJSComPtr<IJSApiCefStreamReader> reader = readerOf("body text");
  std::multimap<QString, QString> headers = {{"X-One", "1"}, {"X-One", "2"}};
  XJSComPtr<IJSApiCefResourceHandler> withHeaders, plain;
  EXPECT_EQ(service_->CreateStreamResourceHandlerEx(404, "Gone", "text/plain", headers, reader.get(), withHeaders.put()),
            S_OK);
  EXPECT_EQ(service_->CreateStreamResourceHandler("text/html", reader.get(), plain.put()), S_OK);
  ASSERT_TRUE(withHeaders && plain);
  EXPECT_EQ(countOf(reader.get()), 1u) << "the reader stays the host's";
  EXPECT_EQ(responseOf(withHeaders.get()), "404 Gone text/plain [1,2] -1");
  EXPECT_EQ(responseOf(plain.get()), "200 OK text/html [] -1");

  XJSComPtr<IJSApiCefRequest> request;
  service_->CreateRequest(request.put());
  bool handle = false;
  EXPECT_TRUE(withHeaders->Open(request.get(), &handle, nullptr));
  EXPECT_TRUE(handle);
  char out[4] = {};
  int32_t read = 0;
  EXPECT_TRUE(withHeaders->Read(out, 4, &read, nullptr));
  EXPECT_EQ(std::string(out, size_t(read)), "body");
  EXPECT_EQ(reader->Tell(), 4) << "the handler reads the host's reader, not a copy";
  EXPECT_TRUE(plain->Read(out, 4, &read, nullptr));
  EXPECT_EQ(std::string(out, size_t(read)), " tex") << "both handlers share the one reader";
}

TEST_F(NetworkService, NoStreamResourceHandlerIsMadeWithoutAReaderOfTheLibrarys) {
  TestHostStreamReader foreign;
  for (IJSApiCefStreamReader* stream : {static_cast<IJSApiCefStreamReader*>(nullptr),
                                        static_cast<IJSApiCefStreamReader*>(&foreign)}) {
    IJSApiCefResourceHandler* handler = untouched<IJSApiCefResourceHandler>();
    EXPECT_EQ(service_->CreateStreamResourceHandlerEx(200, "OK", "text/plain", {}, stream, &handler), S_OK);
    EXPECT_EQ(service_->CreateStreamResourceHandler("text/plain", stream, &handler), S_OK);
    EXPECT_EQ(handler, untouched<IJSApiCefResourceHandler>()) << "a handler that would read no stream";
  }
  EXPECT_EQ(foreign.refs(), 1u);
}

TEST_F(NetworkService, RequestsAndPostDataAreNewAndTheHostsToFill) {
  XJSComPtr<IJSApiCefRequest> request;
  XJSComPtr<IJSApiCefPostData> body;
  XJSComPtr<IJSApiCefPostDataElement> element;
  EXPECT_EQ(service_->CreateRequest(request.put()), S_OK);
  EXPECT_EQ(service_->CreatePostData(body.put()), S_OK);
  EXPECT_EQ(service_->CreatePostDataElement(element.put()), S_OK);
  ASSERT_TRUE(request && body && element);
  EXPECT_FALSE(request->IsReadOnly());
  EXPECT_EQ(request->GetMethod(), "GET");
  element->SetToBytes(3, "abc");
  EXPECT_TRUE(body->AddElement(element.get()));
  request->SetPostData(body.get());
  EXPECT_EQ(request->GetMethod(), "POST");
  XJSComPtr<IJSApiCefRequest> another;
  service_->CreateRequest(another.put());
  XJSComPtr<IJSApiCefPostData> none;
  EXPECT_EQ(another->GetPostData(none.put()), S_OK);
  EXPECT_FALSE(none) << "every request is new";
}

struct ContextHandler : TestHostRequestContextHandler {
  HRESULT OnRequestContextInitialized(IJSApiCefRequestContext* context) override {
    paths << context->GetCachePath();
    return S_OK;
  }
  QStringList paths;
};

TEST_F(NetworkService, RequestContextsAreTheGlobalOneSharedOnesAndNewOnes) {
  XJSComPtr<IJSApiCefRequestContext> global;
  EXPECT_EQ(service_->GetGlobalRequestContext(global.put()), S_OK);
  ASSERT_TRUE(global);
  EXPECT_TRUE(global->IsGlobal());

  ContextHandler handler, sharedHandler;  // outlive the contexts that hold them
  JSApiCefRequestContextSettings settings;
  settings.cache_path = "/cache/net";
  XJSComPtr<IJSApiCefRequestContext> own, shared;
  EXPECT_EQ(service_->CreateRequestContext(&settings, &handler, own.put()), S_OK);
  ASSERT_TRUE(own);
  EXPECT_FALSE(own->IsGlobal());
  EXPECT_EQ(own->GetCachePath(), "/cache/net");
  EXPECT_EQ(service_->CreateContextShared(own.get(), &sharedHandler, shared.put()), S_OK);
  ASSERT_TRUE(shared);
  EXPECT_TRUE(shared->IsSharingWith(own.get()));
  EXPECT_FALSE(shared->IsSame(own.get()));
  ASSERT_TRUE(pumpUntil([&] { return handler.paths.size() == 1 && sharedHandler.paths.size() == 1; }));
  EXPECT_EQ(handler.paths, QStringList{"/cache/net"});
  for (auto [context, expected] : {std::make_pair(own.get(), &handler), std::make_pair(shared.get(), &sharedHandler)}) {
    IJSApiCefRequestContextHandler* got = nullptr;
    context->GetHandler(&got);
    EXPECT_EQ(got, expected) << "each context has the handler the host made it with";
    if (got) got->Release();
  }

  TestHostRequestContext foreign;
  IJSApiCefRequestContext* none = untouched<IJSApiCefRequestContext>();
  EXPECT_EQ(service_->CreateContextShared(&foreign, nullptr, &none), S_OK);
  EXPECT_EQ(service_->CreateContextShared(nullptr, nullptr, &none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefRequestContext>()) << "CEF shares nothing with no context";
  EXPECT_EQ(service_->CreateRequestContext(nullptr, nullptr, &none), E_POINTER);
}

std::vector<int> fields(const JSApiCefTime& t) {
  return {t.year, t.month, t.day_of_week, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}

TEST_F(NetworkService, TimeConversionsAnswerCefsResultAndWriteOnlyWhatCefConverted) {
  const JSApiCefTime secondDay = {1970, 1, 5, 2, 0, 0, 1, 500};  // a Friday, 86401.5 s after the epoch
  int64_t timet = -7;
  double doublet = -7;
  EXPECT_EQ(service_->TimeToTimet(&secondDay, &timet), 1);
  EXPECT_EQ(timet, 86401);
  EXPECT_EQ(service_->TimeToDoublet(&secondDay, &doublet), 1);
  EXPECT_DOUBLE_EQ(doublet, 86401.5);

  JSApiCefTime back;
  EXPECT_EQ(service_->TimeFromTimet(86401, &back), 1);
  EXPECT_EQ(fields(back), (std::vector<int>{1970, 1, 5, 2, 0, 0, 1, 0}));
  EXPECT_EQ(service_->TimeFromDoublet(86401.5, &back), 1);
  EXPECT_EQ(fields(back), fields(secondDay));
  const int64_t farFuture = int64_t(1) << 34;  // beyond 32-bit seconds
  EXPECT_EQ(service_->TimeFromTimet(farFuture, &back), 1);
  EXPECT_EQ(service_->TimeToTimet(&back, &timet), 1);
  EXPECT_EQ(timet, farFuture);

  JSApiCefTime later = secondDay;
  later.second = 3;
  int64_t delta = 0;
  EXPECT_EQ(service_->TimeDelta(&secondDay, &later, &delta), 1);
  EXPECT_EQ(delta, 2000);
  JSApiCefTime now;
  EXPECT_EQ(service_->TimeNow(&now), 1);
  EXPECT_GE(now.year, 2024);

  // What CEF does not convert gives its 0 and writes nothing; so does no place to write.
  JSApiCefTime invalid = secondDay;
  invalid.month = 13;
  timet = -7;
  delta = -7;
  doublet = -7;
  EXPECT_EQ(service_->TimeToTimet(&invalid, &timet), 0);
  EXPECT_EQ(service_->TimeToDoublet(&invalid, &doublet), 0);
  EXPECT_EQ(service_->TimeDelta(&invalid, &later, &delta), 0);
  EXPECT_EQ(timet, -7);
  EXPECT_EQ(doublet, -7);
  EXPECT_EQ(delta, -7);
  back = secondDay;
  EXPECT_EQ(service_->TimeFromDoublet(std::numeric_limits<double>::infinity(), &back), 0);
  EXPECT_EQ(fields(back), fields(secondDay));
  EXPECT_EQ(service_->TimeToTimet(nullptr, &timet), 0);
  EXPECT_EQ(service_->TimeToTimet(&secondDay, nullptr), 0);
  EXPECT_EQ(service_->TimeFromTimet(0, nullptr), 0);
  EXPECT_EQ(service_->TimeNow(nullptr), 0);
  EXPECT_EQ(service_->TimeDelta(&secondDay, nullptr, &delta), 0);
}

TEST_F(NetworkService, StreamsOverFilesDataAndTheHostsHandlers) {
  const QString path = install_.tempDir() + "/stream.bin";
  {
    XJSComPtr<IJSApiCefStreamWriter> writer;
    EXPECT_EQ(service_->CreateStreamWriterForFile(path, writer.put()), S_OK);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->Write("written", 1, 7), 7u);
    EXPECT_EQ(writer->Flush(), 0);
  }
  XJSComPtr<IJSApiCefStreamReader> fileReader;
  EXPECT_EQ(service_->CreateStreamReaderForFile(path, fileReader.put()), S_OK);
  ASSERT_TRUE(fileReader);
  char out[8] = {};
  EXPECT_EQ(fileReader->Read(out, 1, 8), 7u);
  EXPECT_EQ(std::string(out, 7), "written");

  IJSApiCefStreamReader* noReader = untouched<IJSApiCefStreamReader>();
  IJSApiCefStreamWriter* noWriter = untouched<IJSApiCefStreamWriter>();
  EXPECT_EQ(service_->CreateStreamReaderForFile(install_.tempDir() + "/missing.bin", &noReader), S_OK);
  EXPECT_EQ(service_->CreateStreamWriterForFile(install_.tempDir() + "/no/folder/x.bin", &noWriter), S_OK);
  EXPECT_EQ(service_->CreateStreamReaderForHandler(nullptr, &noReader), S_OK);
  EXPECT_EQ(service_->CreateStreamWriterForHandler(nullptr, &noWriter), S_OK);
  EXPECT_EQ(noReader, untouched<IJSApiCefStreamReader>());
  EXPECT_EQ(noWriter, untouched<IJSApiCefStreamWriter>());

  char data[] = "copied";
  XJSComPtr<IJSApiCefStreamReader> dataReader;
  EXPECT_EQ(service_->CreateStreamReaderForData(data, 6, dataReader.put()), S_OK);
  std::memcpy(data, "XXXXXX", 6);
  EXPECT_EQ(dataReader->Read(out, 1, 6), 6u);
  EXPECT_EQ(std::string(out, 6), "copied") << "CEF copied the bytes";

  struct Source : TestHostReadHandler {
    uint32_t Read(void* ptr, uint32_t size, uint32_t n) override {
      std::memset(ptr, 's', size_t(size) * n);
      return n;
    }
  } source;
  struct Sink : TestHostWriteHandler {
    uint32_t Write(const void* ptr, uint32_t size, uint32_t n) override {
      got.append(static_cast<const char*>(ptr), size_t(size) * n);
      return n;
    }
    std::string got;
  } sink;
  {
    XJSComPtr<IJSApiCefStreamReader> reader;
    XJSComPtr<IJSApiCefStreamWriter> writer;
    EXPECT_EQ(service_->CreateStreamReaderForHandler(&source, reader.put()), S_OK);
    EXPECT_EQ(service_->CreateStreamWriterForHandler(&sink, writer.put()), S_OK);
    ASSERT_TRUE(reader && writer);
    EXPECT_EQ(reader->Read(out, 2, 2), 2u);
    EXPECT_EQ(std::string(out, 4), "ssss");
    EXPECT_EQ(writer->Write("ab", 1, 2), 2u);
    EXPECT_EQ(sink.got, "ab");
    EXPECT_EQ(source.refs(), 2u);
  }
  EXPECT_EQ(source.refs(), 1u);
  EXPECT_EQ(sink.refs(), 1u);
}

// The user agent is the readiness table's: the agent its Initialize gives CEF.
TEST_F(NetworkService, MimeTypesAndTheInjectionList) {
  EXPECT_EQ(service_->GetMimeType("html"), "text/html");
  EXPECT_EQ(service_->GetMimeType("PNG"), "image/png");
  EXPECT_TRUE(service_->GetMimeType("no-such-extension").isEmpty());
  // Each call reaches the suite build's list as it came and answers S_OK, an empty text included.
  cef_test_driver::ClearRecords();
  EXPECT_EQ(service_->AddJsInjectInfo("key", "main", "http://i.test/", "1;", "start"), S_OK);
  EXPECT_EQ(service_->AddJsInjectInfo("other", "", "", "", ""), S_OK);
  EXPECT_EQ(service_->SyncJsInjectInfo(), S_OK);
  EXPECT_EQ(cef_test_driver::ScriptInjections(true),
            (std::vector<std::vector<std::string>>{{"key", "main", "http://i.test/", "1;", "start"}}));
  EXPECT_EQ(service_->RemoveJsInjectInfo("key"), S_OK);
  EXPECT_EQ(service_->RemoveJsInjectInfo(""), S_OK);
  EXPECT_EQ(service_->ClearAllJsInjectInfo(), S_OK);
  QStringList calls;
  for (const cef_test_driver::ScriptInjectionCall& call : cef_test_driver::ScriptInjectionCalls()) {
    QStringList arguments;
    for (const std::string& argument : call.arguments) arguments << QString::fromStdString(argument);
    calls << QString("%1(%2)").arg(QString::fromStdString(call.function), arguments.join(","));
  }
  EXPECT_EQ(calls, (QStringList{"add(key,main,http://i.test/,1;,start)", "add(other,,,,)", "sync()", "remove(key)",
                                "remove()", "clear()"}));
}

}  // namespace
