// One sub-resource served by a host resource handler through the library (the adapter CEF is given,
// the request, response and callback wrappers the host is given, the read continuations) beside the
// same handler written directly as a CEF resource handler. Both are driven as the CEF runtime's
// resource path drives a handler, on one thread: a new handler for the request, Open with its
// callback, GetResponseHeaders into a new response, then Read with a new callback into a 4096-byte
// buffer until the handler says the body has ended. The requests and responses are the runtime's.
// The argument is the body's size.
//   LD_LIBRARY_PATH=build/modules build/bin/network_bench
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bridge/adapter_factories.h"
#include "core/interfaces/jsapi_host.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"

namespace {

constexpr int kReadSize = 4096;  // what the runtime offers each Read

// The body of the sub-resource: the same bytes for both handlers.
std::string bodyOf(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
  return body;
}

// The runtime's callbacks: each remembers that it was answered.
class RuntimeCallback : public CefCallback {
 public:
  void Continue() override { answered = true; }
  void Cancel() override { answered = true; }
  bool answered = false;
  IMPLEMENT_REFCOUNTING(RuntimeCallback);
};

class RuntimeReadCallback : public CefResourceReadCallback {
 public:
  void Continue(int bytes_read) override { answered = bytes_read; }
  int answered = 0;
  IMPLEMENT_REFCOUNTING(RuntimeReadCallback);
};

// The handler as the host writes it: it serves its body at once, in reads as large as CEF asks for.
// It deletes itself with its last reference.
class HostBodyHandler : public IJSApiCefResourceHandler {
 public:
  explicit HostBodyHandler(const std::string& body) : body_(body) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  bool ProcessRequest(IJSApiCefRequest*, IJSApiCefCallback*) override { return false; }
  HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength, QString*) override {
    static const QString kStatusText = QStringLiteral("OK");
    static const QString kMimeType = QStringLiteral("text/plain");
    response->SetStatus(200);
    response->SetStatusText(kStatusText);
    response->SetMimeType(kMimeType);
    *responseLength = static_cast<int64_t>(body_.size());
    return S_OK;
  }
  bool ReadResponse(void*, int32_t, int32_t*, IJSApiCefCallback*) override { return false; }
  bool CanGetCookie(const void*) override { return false; }
  bool CanSetCookie(const void*) override { return false; }
  HRESULT Cancel() override { return S_OK; }
  bool Open(IJSApiCefRequest*, bool* handleRequest, IJSApiCefCallback*) override {
    *handleRequest = true;
    return true;
  }
  bool Skip(int64_t, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback*) override {
    *bytesSkipped = -2;
    return false;
  }
  bool Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefResourceReadCallback*) override {
    const size_t n = std::min(body_.size() - position_, static_cast<size_t>(bytesToRead));
    std::memcpy(dataOut, body_.data() + position_, n);
    position_ += n;
    *bytesRead = static_cast<int32_t>(n);
    return n > 0;
  }

 private:
  virtual ~HostBodyHandler() = default;
  LONG refs_ = 1;
  const std::string& body_;
  size_t position_ = 0;
};

// The same handler as CEF's.
class CefBodyHandler : public CefResourceHandler {
 public:
  explicit CefBodyHandler(const std::string& body) : body_(body) {}
  bool Open(CefRefPtr<CefRequest>, bool& handle_request, CefRefPtr<CefCallback>) override {
    handle_request = true;
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString&) override {
    static const CefString kStatusText("OK");
    static const CefString kMimeType("text/plain");
    response->SetStatus(200);
    response->SetStatusText(kStatusText);
    response->SetMimeType(kMimeType);
    response_length = static_cast<int64>(body_.size());
  }
  bool Read(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefResourceReadCallback>) override {
    const size_t n = std::min(body_.size() - position_, static_cast<size_t>(bytes_to_read));
    std::memcpy(data_out, body_.data() + position_, n);
    position_ += n;
    bytes_read = static_cast<int>(n);
    return n > 0;
  }
  void Cancel() override {}

 private:
  const std::string& body_;
  size_t position_ = 0;
  IMPLEMENT_REFCOUNTING(CefBodyHandler);
};

// One request served by the handler make() gives, as the runtime serves it; the bytes received.
template <class Make>
int64 serve(const Make& make, std::vector<char>* buffer) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://bench.test/resource.txt");
  CefRefPtr<CefResourceHandler> handler = make();
  bool handle = false;
  if (!handler->Open(request, handle, new RuntimeCallback) || !handle) return -1;
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64 length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  if (response->GetStatus() != 200 || !redirect.empty()) return -1;
  int64 received = 0;
  for (;;) {
    const int size = length < 0 ? kReadSize : static_cast<int>(std::min<int64>(kReadSize, length - received));
    if (size <= 0) break;
    int n = 0;
    if (!handler->Read(buffer->data(), size, n, new RuntimeReadCallback)) break;
    received += n;
  }
  return received;
}

template <class Make>
void runServe(benchmark::State& state, const Make& make) {
  const size_t size = static_cast<size_t>(state.range(0));
  std::vector<char> buffer(kReadSize);
  for (auto _ : state) {
    if (serve(make, &buffer) != static_cast<int64>(size)) {
      state.SkipWithError("the body did not arrive whole");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_HostResourceHandler(benchmark::State& state) {
  const std::string body = bodyOf(static_cast<size_t>(state.range(0)));
  runServe(state, [&body] {
    // What the library gives CEF for the host's answer: the adapter holds the host's reference.
    HostBodyHandler* host = new HostBodyHandler(body);
    CefRefPtr<CefResourceHandler> adapter = wrapHostResourceHandler(host);
    host->Release();
    return adapter;
  });
}
BENCHMARK(BM_HostResourceHandler)->Arg(1024)->Arg(16384)->Arg(65536);

void BM_CefResourceHandler(benchmark::State& state) {
  const std::string body = bodyOf(static_cast<size_t>(state.range(0)));
  runServe(state, [&body] { return CefRefPtr<CefResourceHandler>(new CefBodyHandler(body)); });
}
BENCHMARK(BM_CefResourceHandler)->Arg(1024)->Arg(16384)->Arg(65536);

}  // namespace
