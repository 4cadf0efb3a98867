// The readiness gate over every slot of IJSApiCefService, called through the interface as a host calls
// it: before CEF is ready each gated slot gives its answer, writes no out-parameter and calls nothing on
// its arguments; the slots without a check work; after Initialize the built gated slots reach CEF; after
// Shutdown the gated slots answer as before readiness again.
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>

#include <windows.h>

#include "core/XFrameport.h"
#include "core/interfaces/jsapi_account.h"
#include "core/interfaces/jsapi_callbacks.h"
#include "core/interfaces/jsapi_cookie.h"
#include "core/interfaces/jsapi_dom_menu.h"
#include "core/interfaces/jsapi_cef_string.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/interfaces/jsapi_message_router.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_request.h"
#include "core/interfaces/jsapi_resource.h"
#include "core/interfaces/jsapi_render_init.h"
#include "core/interfaces/jsapi_task.h"
#include "core/interfaces/jsapi_v8.h"
#include "core/interfaces/jsapi_values.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "suite_install.h"
#include "thread_probe.h"

namespace {

// What a slot answered, kept with its result type so that an int answer never passes for an HRESULT
// or a bool.
struct Answer {
  enum Type { kHresult, kInt, kBool, kString, kPointer } type;
  int64_t value = 0;
  QString text;
  bool operator==(const Answer& o) const { return type == o.type && value == o.value && text == o.text; }
};

void PrintTo(const Answer& a, std::ostream* os) {
  static const char* const kTypes[] = {"HRESULT", "int", "bool", "QString", "pointer"};
  *os << kTypes[a.type] << " " << a.value;
  if (a.type == Answer::kString) *os << " \"" << a.text.toStdString() << "\"";
}

Answer of(HRESULT v) { return {Answer::kHresult, v, {}}; }
Answer of(int32_t v) { return {Answer::kInt, v, {}}; }
Answer of(bool v) { return {Answer::kBool, v ? 1 : 0, {}}; }
Answer of(const QString& v) { return {Answer::kString, v.isNull() ? 0 : 1, v}; }
Answer of(const void* v) { return {Answer::kPointer, v ? 1 : 0, {}}; }

const Answer kFail = of(E_FAIL);
const Answer kIntFail = of(static_cast<int32_t>(E_FAIL));
const Answer kFalse = of(false);
const Answer kTrue = of(true);
const Answer kEmpty = of(QString());
const Answer kOk = of(S_OK);
const Answer kSomePointer = {Answer::kPointer, 1, {}};

// Stands in for an argument of any host interface: every slot of its virtual table counts a call.
// Nothing may call it, so its slots need no real signature.
class Tripwire {
 public:
  Tripwire() : table_(sharedTable()) {}
  template <class I>
  I* as() {
    return reinterpret_cast<I*>(this);
  }
  static int calls;

 private:
  static intptr_t slot() {
    ++calls;
    return 0;
  }
  static void* const* sharedTable() {
    static void* table[128];
    for (void*& entry : table) entry = reinterpret_cast<void*>(&slot);
    return table;
  }
  void* const* table_;
};
int Tripwire::calls = 0;

constexpr uintptr_t kUnwritten = 0x5a5a5a5a;

// The name of the last process message the service made for a probe.
QString& createdMessageName() {
  static QString name;
  return name;
}

// Once CEF is ready, the slots that take host objects hand them to adapters, which keep a reference:
// those slots then get real objects of their interfaces, whose methods do nothing.
template <class I>
class Inert : public I {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};
struct InertV8Handler : Inert<IJSApiCefV8Handler> {
  bool Execute(const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&, IJSApiCefV8Value**,
               QString*) override {
    return false;
  }
};
struct InertV8InterceptorEx : Inert<IJSApiCefV8InterceptorEx> {
  bool Get(const QString&, IJSApiCefV8Value*, IJSApiCefV8Value**, QString*) override { return false; }
  bool Set(const QString&, IJSApiCefV8Value*, IJSApiCefV8Value*, QString*) override { return false; }
  bool Enumerate(IJSApiCefV8Value*, IJSApiCefListValue**, QString*) override { return false; }
  bool Query(const QString&, IJSApiCefV8Value*, int32_t*, QString*) override { return false; }
  bool Delete(const QString&, IJSApiCefV8Value*, bool*, QString*) override { return false; }
};
struct InertV8ArrayBufferReleaseCallback : Inert<IJSApiCefV8ArrayBufferReleaseCallback> {
  HRESULT ReleaseBuffer(void*) override { return S_OK; }
};
struct InertCompletionCallback : Inert<IJSApiCefCompletionCallback> {
  HRESULT OnComplete() override {
    ++calls;
    return S_OK;
  }
  int calls = 0;
};
struct InertRequestContextHandler : Inert<IJSApiCefRequestContextHandler> {
  HRESULT OnRequestContextInitialized(IJSApiCefRequestContext*) override { return S_OK; }
  HRESULT OnBeforePluginLoad() override { return S_OK; }
  HRESULT GetResourceRequestHandler(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*, bool, bool, const QString&,
                                    bool*, IJSApiCefResourceRequestHandler**) override {
    return S_OK;
  }
};
// A source of sevens and a sink that counts its bytes.
struct InertReadHandler : Inert<IJSApiCefReadHandler> {
  uint32_t Read(void* ptr, uint32_t size, uint32_t n) override {
    std::memset(ptr, 7, size_t(size) * n);
    return n;
  }
  int32_t Seek(int64_t, int32_t) override { return -1; }
  int64_t Tell() override { return 0; }
  int32_t Eof() override { return 0; }
  bool MayBlock() override { return false; }
};
struct InertWriteHandler : Inert<IJSApiCefWriteHandler> {
  uint32_t Write(const void*, uint32_t size, uint32_t n) override {
    bytes += size_t(size) * n;
    return n;
  }
  int32_t Seek(int64_t, int32_t) override { return -1; }
  int64_t Tell() override { return 0; }
  int32_t Flush() override { return 0; }
  bool MayBlock() override { return false; }
  size_t bytes = 0;
};
struct InertHosts {
  InertV8Handler v8Handler;
  InertV8InterceptorEx v8Interceptor;
  InertV8ArrayBufferReleaseCallback v8Release;
  InertCompletionCallback completion;
  InertRequestContextHandler contextHandler;
  InertReadHandler readHandler;
  InertWriteHandler writeHandler;
  IJSApiCefV8Handler* of(IJSApiCefV8Handler*) { return &v8Handler; }
  IJSApiCefV8InterceptorEx* of(IJSApiCefV8InterceptorEx*) { return &v8Interceptor; }
  IJSApiCefV8ArrayBufferReleaseCallback* of(IJSApiCefV8ArrayBufferReleaseCallback*) { return &v8Release; }
  IJSApiCefCompletionCallback* of(IJSApiCefCompletionCallback*) { return &completion; }
  IJSApiCefRequestContextHandler* of(IJSApiCefRequestContextHandler*) { return &contextHandler; }
  IJSApiCefReadHandler* of(IJSApiCefReadHandler*) { return &readHandler; }
  IJSApiCefWriteHandler* of(IJSApiCefWriteHandler*) { return &writeHandler; }
  // Every object's count: 1 once no adapter holds it.
  std::vector<ULONG> refs() const {
    return {v8Handler.refs, v8Interceptor.refs, v8Release.refs, completion.refs, contextHandler.refs,
            readHandler.refs, writeHandler.refs};
  }
};

// The arguments of one call of each slot: out-parameters preset to a pattern, records filled with a
// pattern, host objects that count any call.
struct Probe {
  template <class I>
  I** out() {
    outs.push_back(reinterpret_cast<void*>(kUnwritten));
    return reinterpret_cast<I**>(&outs.back());
  }
  template <class I>
  I* host() {
    return tripwire.as<I>();
  }
  // The tripwire while the service is not ready, when nothing may call it; none once CEF runs, for
  // the slots that then call their host objects.
  template <class I>
  I* hostUntilReady(IJSApiCefService* s) {
    return s->IsReady() == S_OK ? nullptr : host<I>();
  }
  // A host object that an adapter may keep once CEF is ready; the tripwire before.
  template <class I>
  I* kept() {
    return reaching ? inert.of(static_cast<I*>(nullptr)) : tripwire.as<I>();
  }
  // The tripwire until CEF is ready; then the task that outlives the probe, as CEF may run it later.
  IJSApiCefTask* task();
  // The tripwire until CEF is ready; then a reader of the service's over `data`.
  IJSApiCefStreamReader* reader(IJSApiCefService* s) {
    if (!reaching) return host<IJSApiCefStreamReader>();
    if (!madeReader) s->CreateStreamReaderForData(data, sizeof data, madeReader.put());
    return madeReader.get();
  }
  // The tripwire until CEF is ready; then the service's global context.
  IJSApiCefRequestContext* globalContext(IJSApiCefService* s) {
    if (!reaching) return host<IJSApiCefRequestContext>();
    if (!madeContext) s->GetGlobalRequestContext(madeContext.put());
    return madeContext.get();
  }
  // The pattern until CEF is ready; then a time CEF converts: 1970-01-02, a Friday, plus seconds.
  JSApiCefTime* validTime(int seconds) {
    JSApiCefTime* t = time();
    if (reaching) *t = JSApiCefTime{1970, 1, 5, 2, 0, 0, seconds, 500};
    return t;
  }
  JSApiCefTime* time() {
    times.push_back(patternTime());
    return &times.back();
  }
  int64_t* number() { return &numbers.emplace_back(int64_t(kUnwritten)); }
  double* real() { return &reals.emplace_back(double(kUnwritten)); }

  // True when no out-parameter, record or number was written.
  bool untouched() const {
    for (void* p : outs)
      if (p != reinterpret_cast<void*>(kUnwritten)) return false;
    const JSApiCefTime pattern = patternTime();
    for (const JSApiCefTime& t : times)
      if (std::memcmp(&t, &pattern, sizeof t) != 0) return false;
    for (int64_t n : numbers)
      if (n != int64_t(kUnwritten)) return false;
    for (double r : reals)
      if (r != double(kUnwritten)) return false;
    return true;
  }

  static JSApiCefTime patternTime() {
    JSApiCefTime t;
    for (int* field : {&t.year, &t.month, &t.day_of_week, &t.day_of_month, &t.hour, &t.minute, &t.second,
                       &t.millisecond})
      *field = int(kUnwritten);
    return t;
  }

  std::deque<void*> outs;
  std::deque<JSApiCefTime> times;
  std::deque<int64_t> numbers;
  std::deque<double> reals;
  Tripwire tripwire;
  bool reaching = false;  // set for the calls after Initialize
  InertHosts inert;
  JSApiCefMainArgs mainArgs;
  JSApiCefSettings settings;
  JSApiCefWindowInfo windowInfo;
  JSApiCefBrowserSettings browserSettings;
  // Never read by a call that the gate stops; only its address is passed.
  alignas(JSApiRenderInitData) unsigned char renderInitData[sizeof(JSApiRenderInitData)] = {};
  JSApiCefMessageRouterConfig routerConfig;
  JSApiCefRequestContextSettings contextSettings;
  std::multimap<QString, QString> headers{{"a", "b"}};
  char data[4] = {1, 2, 3, 4};
  XJSComPtr<IJSApiCefStreamReader> madeReader;
  XJSComPtr<IJSApiCefRequestContext> madeContext;
};

using thread_probe::FunctionTask;

enum class Gate {
  kChecked,  // answers `notReady` until CEF is ready
  kNoCheck,  // works the same before readiness
  kOwn,      // the lifecycle entries, which make CEF ready
};

// After Initialize: the answer of a built gated slot and how the test sees that it reached CEF.
struct Reached {
  Answer answer;
  std::function<void(IJSApiCefService*)> prepare;  // before the call
  std::function<bool()> reachedCef;                // after the call
};

// What the last value factory made, as text, after the factory's new object was released (a count
// left above 0 is part of the text). The ready slots compare it with what they asked for.
std::string g_made;

template <class I>
HRESULT keepMade(HRESULT hr, I** out, std::string (*describe)(I*)) {
  I* made = *out;
  if (made && made != reinterpret_cast<I*>(kUnwritten)) {
    g_made = describe(made);
    if (made->Release() != 0) g_made += " and still held";
  }
  return hr;
}

std::string describeBinary(IJSApiCefBinaryValue* v) {
  std::string text = std::to_string(v->GetSize()) + " bytes";
  char bytes[8] = {};
  const uint32_t copied = v->GetData(bytes, sizeof bytes, 0);
  for (uint32_t i = 0; i < copied; ++i) text += " " + std::to_string(int(bytes[i]));
  return text;
}
std::string describeList(IJSApiCefListValue* v) {
  return "list of " + std::to_string(v->GetSize()) + (v->IsOwned() ? " owned" : "");
}
std::string describeDictionary(IJSApiCefDictionaryValue* v) {
  return "dictionary of " + std::to_string(v->GetSize()) + (v->IsValid() ? "" : " invalid");
}
std::string describeValue(IJSApiCefValue* v) {
  return "value of type " + std::to_string(v->GetType()) + (v->IsOwned() ? " owned" : "");
}

std::string describeRunner(IJSApiCefTaskRunner* r) {
  for (int id = TID_UI; id <= TID_RENDERER; ++id)
    if (r->BelongsToThread(id)) return "runner of thread " + std::to_string(id);
  return "runner of no thread";
}
std::string describeCommandLine(IJSApiCefCommandLine* c) {
  return std::string(c->IsValid() ? "valid" : "invalid") + " command line";
}
std::string describeNewCommandLine(IJSApiCefCommandLine* c) {
  return describeCommandLine(c) + (c->HasSwitches() || c->HasArguments() ? "" : " that is empty");
}

std::string describeDragData(IJSApiCefDragData* d) {
  std::vector<QString> files;
  d->GetFileNames(files);
  const bool empty = d->GetLinkURL().isEmpty() && d->GetFragmentText().isEmpty() && files.empty() && !d->HasImage();
  return std::string(d->IsReadOnly() ? "read-only" : "writable") + " drag data" + (empty ? " that is empty" : "");
}
std::string describeCookieManager(IJSApiCefCookieManager* m) {
  return m->FlushStore(nullptr) ? "cookie manager that flushes" : "cookie manager that does not flush";
}
// The bytes a reader gives, up to eight.
std::string describeReader(IJSApiCefStreamReader* r) {
  unsigned char bytes[8] = {};
  const uint32_t read = r->Read(bytes, 1, sizeof bytes);
  std::string text = "reads";
  for (uint32_t i = 0; i < read; ++i) text += " " + std::to_string(int(bytes[i]));
  return text;
}
std::string describeWriter(IJSApiCefStreamWriter* w) {
  return "writer taking " + std::to_string(w->Write("abc", 1, 3)) + " of 3";
}
// The body a resource handler serves once opened, up to eight bytes.
std::string describeResourceHandler(IJSApiCefResourceHandler* h) {
  bool handle = false;
  if (!h->Open(nullptr, &handle, nullptr) || !handle) return "handler that does not open";
  unsigned char bytes[8] = {};
  int32_t read = 0;
  h->Read(bytes, sizeof bytes, &read, nullptr);
  std::string text = "handler serving";
  for (int32_t i = 0; i < read; ++i) text += " " + std::to_string(int(bytes[i]));
  return text;
}
std::string describePostDataElement(IJSApiCefPostDataElement* e) {
  return "post data element of type " + std::to_string(e->GetType()) + (e->IsReadOnly() ? " read-only" : "");
}
std::string describePostData(IJSApiCefPostData* d) {
  return "post data of " + std::to_string(d->GetElementCount()) + (d->IsReadOnly() ? " read-only" : "");
}
std::string describeRequest(IJSApiCefRequest* r) {
  return "request " + r->GetMethod().toStdString() + (r->IsReadOnly() ? " read-only" : "");
}
std::string describeContext(IJSApiCefRequestContext* c) {
  const std::string path = c->GetCachePath().toStdString();
  return std::string(c->IsGlobal() ? "global" : "new") + " context" + (path.empty() ? "" : " at " + path);
}
// The account handler answers its own interface, and refuses secure login while the switch is off (the
// install leaves it off).
std::string describeAccountHandler(IJSApiCefAccountHandler* h) {
  void* asked = nullptr;
  const bool answers = h->QueryInterface(IID_IJSApiCefAccountHandler, &asked) == S_OK && asked == h;
  if (asked) h->Release();
  return std::string(answers ? "account handler" : "account handler without its interface") +
         (h->SetSecureLoginEnabled(true) == E_FAIL ? " refusing secure login" : " allowing secure login");
}
// A browser-side router takes a handler of the host's and lets it go again.
std::string describeBrowserRouter(IJSApiCefMessageRouterBrowserSide* r) {
  struct Handler : Inert<IJSApiCefMessageRouterBrowserSideHandler> {
    bool OnQuery(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t, const QString&, bool,
                 IJSApiCefMessageRouterBrowserSideCallback*) override {
      return false;
    }
    HRESULT OnQueryCanceled(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t) override { return S_OK; }
  } handler;
  const bool added = r->AddHandler(&handler, false);
  const bool removed = r->RemoveHandler(&handler);
  return std::string("browser-side router") + (added && removed ? " taking a handler" : " refusing a handler") +
         (handler.refs == 1 ? "" : " holding it");
}
std::string describeRendererRouter(IJSApiCefMessageRouterRendererSide* r) {
  void* asked = nullptr;
  const bool answers = r->QueryInterface(IID_IJSApiCefMessageRouterRendererSide, &asked) == S_OK && asked == r;
  if (asked) r->Release();
  return answers ? "render-side router" : "render-side router without its interface";
}

std::string describeTime(const JSApiCefTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day_of_month) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + "." +
         std::to_string(t.millisecond) + " day " + std::to_string(t.day_of_week);
}

// Where the file stream slots write and read once CEF is ready.
QString streamFilePath() { return QDir::temp().filePath(QString("fp_readiness_%1.bin").arg(GetCurrentProcessId())); }

// Runs the UI thread's tasks (the test's thread) until done() holds; the bound only guards a hang.
bool pumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 10000 && !done(); ++i) {
    CefDoMessageLoopWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The host object of the delete handle made once CEF is ready; it outlives the probes.
Inert<IUnknown>& heldObject() {
  static Inert<IUnknown> object;
  return object;
}

// The host task posted once CEF is ready; it outlives the probes and counts its runs.
struct CountingTask : Inert<IJSApiCefTask> {
  HRESULT Execute() override {
    ++runs;
    return S_OK;
  }
  int runs = 0;
};
CountingTask& postedTask() {
  static CountingTask task;
  return task;
}

IJSApiCefTask* Probe::task() { return reaching ? &postedTask() : host<IJSApiCefTask>(); }

// A posted task reached CEF when it ran on the UI thread, the test's, and was given back.
Reached taskRan() {
  return Reached{kTrue, [](IJSApiCefService*) { postedTask().runs = 0; },
                 [] {
                   // A hang guard; the delay is CEF's to keep.
                   for (int i = 0; i < 10000 && (postedTask().runs == 0 || postedTask().refs != 1); ++i) {
                     CefDoMessageLoopWork();
                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                   }
                   return postedTask().runs == 1 && postedTask().refs == 1;
                 }};
}

// A value factory reached CEF when it handed out what it was asked for.
Reached madeAs(const std::string& expected) {
  return Reached{kOk, [](IJSApiCefService*) { g_made.clear(); },
                 [expected] { return g_made == expected; }};
}

struct Slot {
  int slot;
  const char* name;
  Gate gate;
  Answer notReady;  // kChecked
  std::function<Answer(IJSApiCefService*, Probe&)> call;
  // kNoCheck: checks the answer and effects before readiness.
  std::function<void(IJSApiCefService*, const Answer&, Probe&)> works = nullptr;
  // kChecked slots built here; the others still answer as before readiness.
  std::function<Reached()> ready = nullptr;
};

using S = IJSApiCefService;
using P = Probe;

const std::vector<Slot>& slotTable() {
  static const std::vector<Slot> table = {
      {3, "ExecuteProcess", Gate::kOwn, kIntFail,
       [](S* s, P& p) { return of(s->ExecuteProcess(&p.mainArgs, p.host<IJSApiCefApp>(), nullptr)); }},
      {4, "Initialize", Gate::kOwn, kFalse,
       [](S* s, P& p) { return of(s->Initialize(&p.mainArgs, &p.settings, p.host<IJSApiCefApp>(), nullptr)); }},
      {5, "Shutdown", Gate::kChecked, kFail, [](S* s, P&) { return of(s->Shutdown()); }, nullptr,
       [] {
         // CEF is gone: the thread that initialised it is no longer its UI thread.
         return Reached{kOk, nullptr, [] { return !CefCurrentlyOn(TID_UI); }};
       }},
      {6, "DoMessageLoopWork", Gate::kChecked, kFail, [](S* s, P&) { return of(s->DoMessageLoopWork()); }, nullptr,
       [] {
         auto ran = std::make_shared<bool>(false);
         return Reached{kOk, [ran](S*) { CefPostTask(TID_UI, new FunctionTask([ran] { *ran = true; })); },
                        [ran] { return *ran; }};
       }},
      {7, "RunMessageLoop", Gate::kChecked, kFail, [](S* s, P&) { return of(s->RunMessageLoop()); }, nullptr,
       [] {
         // The loop runs a task that quits it through the service (slot 8).
         auto quit = std::make_shared<HRESULT>(E_UNEXPECTED);
         return Reached{kOk,
                        [quit](S* s) { CefPostTask(TID_UI, new FunctionTask([s, quit] { *quit = s->QuitMessageLoop(); })); },
                        [quit] { return *quit == S_OK; }};
       }},
      {8, "QuitMessageLoop", Gate::kChecked, kFail, [](S* s, P&) { return of(s->QuitMessageLoop()); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {9, "SetOSModalLoop", Gate::kChecked, kFail, [](S* s, P&) { return of(s->SetOSModalLoop(true)); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {10, "EnableHighDPISupport", Gate::kChecked, kFail, [](S* s, P&) { return of(s->EnableHighDPISupport()); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {11, "CreateV8Undefined", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Undefined(p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {12, "CreateV8Null", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Null(p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {13, "CreateV8Bool", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Bool(true, p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {14, "CreateV8Int", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Int(5, p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {15, "CreateV8UInt", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8UInt(5, p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {16, "CreateV8Double", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Double(0.5, p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {17, "CreateV8Date", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Date(p.time(), p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {18, "CreateV8CefString", Gate::kChecked, kFail,
       [](S* s, P& p) {
         // A string whose destructor function counts as a call on the host's objects.
         static JSApiChar16 text[] = {u'x', 0};
         JSApiCefStringUtf16 value{text, 1, [](JSApiChar16*) { ++Tripwire::calls; }};
         return of(s->CreateV8CefString(value, p.out<IJSApiCefV8Value>()));
       },
       nullptr,
       [] {
         // The service takes the string over: its destructor function runs once.
         return Reached{kOk, [](S*) { Tripwire::calls = 0; }, [] { return Tripwire::calls == 1; }};
       }},
      {19, "CreateV8String", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8String("text", p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {20, "CreateV8Object", Gate::kChecked, kFail,
       [](S* s, P& p) {
         return of(s->CreateV8Object(p.host<IUnknown>(), p.host<IUnknown>(), p.out<IJSApiCefV8Value>()));
       },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {21, "CreateV8ObjectEx", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8ObjectEx(p.kept<IJSApiCefV8InterceptorEx>(), p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {22, "CreateV8Array", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Array(3, p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {23, "CreateV8ArrayBuffer", Gate::kChecked, kFail,
       [](S* s, P& p) {
         return of(s->CreateV8ArrayBuffer(p.data, sizeof p.data, p.kept<IJSApiCefV8ArrayBufferReleaseCallback>(),
                                          p.out<IJSApiCefV8Value>()));
       },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {24, "CreateV8Function", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->CreateV8Function("f", p.kept<IJSApiCefV8Handler>(), p.out<IJSApiCefV8Value>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      // Outside a V8 context CEF makes no promise: S_OK with nothing written.
      {25, "CreateV8Promise", Gate::kNoCheck, {},
       [](S* s, P& p) { return of(s->CreateV8Promise(p.out<IJSApiCefV8Value>())); },
       [](S*, const Answer& a, P& p) {
         EXPECT_EQ(a, kOk);
         EXPECT_TRUE(p.untouched());
       }},
      {26, "GetCurrentV8Context", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->GetCurrentV8Context(p.out<IJSApiCefV8Context>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {27, "GetEnteredV8Context", Gate::kChecked, kFail,
       [](S* s, P& p) { return of(s->GetEnteredV8Context(p.out<IJSApiCefV8Context>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {28, "InV8Context", Gate::kChecked, kFalse, [](S* s, P&) { return of(s->InV8Context()); }, nullptr,
       [] { return Reached{kFalse, nullptr, nullptr}; }},
      {29, "CreateBrowserWithRenderInitData", Gate::kChecked, kFalse,
       [](S* s, P& p) {
         // Once CEF runs the record is read: a real one with data then.
         static const JSApiRenderInitData withData = [] {
           JSApiRenderInitData data;
           data.idText = QStringLiteral("id");
           return data;
         }();
         const bool ready = s->IsReady() == S_OK;
         return of(s->CreateBrowserWithRenderInitData(
             &p.windowInfo, p.hostUntilReady<IJSApiCefClient>(s), "about:blank", &p.browserSettings,
             ready ? &withData : reinterpret_cast<const JSApiRenderInitData*>(p.renderInitData),
             p.hostUntilReady<IJSApiCefRequestContext>(s), 0));
       },
       nullptr, [] { return Reached{of(true), nullptr, nullptr}; }},
      {30, "CreateBrowser", Gate::kChecked, kFalse,
       [](S* s, P& p) {
         return of(s->CreateBrowser(&p.windowInfo, p.hostUntilReady<IJSApiCefClient>(s), "about:blank",
                                    &p.browserSettings, p.hostUntilReady<IJSApiCefDictionaryValue>(s),
                                    p.hostUntilReady<IJSApiCefRequestContext>(s)));
       },
       nullptr, [] { return Reached{of(true), nullptr, nullptr}; }},
      {31, "CreateBrowserSync", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefBrowser** out = p.out<IJSApiCefBrowser>();
         const HRESULT result = s->CreateBrowserSync(&p.windowInfo, p.hostUntilReady<IJSApiCefClient>(s),
                                                     "about:blank", &p.browserSettings,
                                                     p.hostUntilReady<IJSApiCefDictionaryValue>(s),
                                                     p.hostUntilReady<IJSApiCefRequestContext>(s), out);
         // The browser CEF made once it runs is given back.
         if (*out != reinterpret_cast<IJSApiCefBrowser*>(kUnwritten) && *out) (*out)->Release();
         return of(result);
       },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {32, "GetTaskRunnerForCurrentThread", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefTaskRunner** out = p.out<IJSApiCefTaskRunner>();
         return of(keepMade(s->GetTaskRunnerForCurrentThread(out), out, describeRunner));
       },
       nullptr, [] { return madeAs("runner of thread 0"); }},
      {33, "GetTaskRunnerForThread", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefTaskRunner** out = p.out<IJSApiCefTaskRunner>();
         return of(keepMade(s->GetTaskRunnerForThread(1, out), out, describeRunner));
       },
       nullptr, [] { return madeAs("runner of thread 1"); }},
      {34, "CurrentlyOn", Gate::kChecked, kFalse, [](S* s, P&) { return of(s->CurrentlyOn(0)); }, nullptr,
       [] { return Reached{of(true), nullptr, nullptr}; }},
      {35, "PostTask", Gate::kChecked, kFalse, [](S* s, P& p) { return of(s->PostTask(0, p.task())); }, nullptr,
       [] { return taskRan(); }},
      {36, "PostDelayedTask", Gate::kChecked, kFalse,
       [](S* s, P& p) { return of(s->PostDelayedTask(0, p.task(), 10)); }, nullptr, [] { return taskRan(); }},
      {37, "GetGlobalCookieManager", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefCookieManager** out = p.out<IJSApiCefCookieManager>();
         return of(keepMade(s->GetGlobalCookieManager(p.kept<IJSApiCefCompletionCallback>(), out), out,
                            describeCookieManager));
       },
       nullptr,
       [] {
         // CEF reports the manager ready later, on the UI thread.
         return Reached{kOk, [](S*) { g_made.clear(); },
                        [] { return g_made == "cookie manager that flushes"; }};
       }},
      {38, "CreateCommandLine", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefCommandLine** out = p.out<IJSApiCefCommandLine>();
         return of(keepMade(s->CreateCommandLine(out), out, describeNewCommandLine));
       },
       nullptr, [] { return madeAs("valid command line that is empty"); }},
      {39, "GetGlobalCommandLine", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefCommandLine** out = p.out<IJSApiCefCommandLine>();
         return of(keepMade(s->GetGlobalCommandLine(out), out, describeCommandLine));
       },
       nullptr, [] { return madeAs("valid command line"); }},
      {40, "CreateAccountRenderHandler", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefAccountHandler** out = p.out<IJSApiCefAccountHandler>();
         return of(keepMade(s->CreateAccountRenderHandler(out), out, describeAccountHandler));
       },
       nullptr, [] { return madeAs("account handler refusing secure login"); }},
      {41, "CreateDragData", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefDragData** out = p.out<IJSApiCefDragData>();
         return of(keepMade(s->CreateDragData(out), out, describeDragData));
       },
       nullptr, [] { return madeAs("writable drag data that is empty"); }},
      {42, "CreateStreamResourceHandlerEx", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefResourceHandler** out = p.out<IJSApiCefResourceHandler>();
         return of(keepMade(s->CreateStreamResourceHandlerEx(200, "OK", "text/html", p.headers, p.reader(s), out), out,
                            describeResourceHandler));
       },
       nullptr, [] { return madeAs("handler serving 1 2 3 4"); }},
      {43, "CreateStreamResourceHandler", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefResourceHandler** out = p.out<IJSApiCefResourceHandler>();
         return of(keepMade(s->CreateStreamResourceHandler("text/html", p.reader(s), out), out, describeResourceHandler));
       },
       nullptr, [] { return madeAs("handler serving 1 2 3 4"); }},
      {44, "CreatePostDataElement", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefPostDataElement** out = p.out<IJSApiCefPostDataElement>();
         return of(keepMade(s->CreatePostDataElement(out), out, describePostDataElement));
       },
       nullptr, [] { return madeAs("post data element of type " + std::to_string(PDE_TYPE_EMPTY)); }},
      {45, "CreatePostData", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefPostData** out = p.out<IJSApiCefPostData>();
         return of(keepMade(s->CreatePostData(out), out, describePostData));
       },
       nullptr, [] { return madeAs("post data of 0"); }},
      {46, "CreateRequest", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefRequest** out = p.out<IJSApiCefRequest>();
         return of(keepMade(s->CreateRequest(out), out, describeRequest));
       },
       nullptr, [] { return madeAs("request GET"); }},
      {47, "CreateBinaryValue", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefBinaryValue** out = p.out<IJSApiCefBinaryValue>();
         return of(keepMade(s->CreateBinaryValue(p.data, sizeof p.data, out), out, describeBinary));
       },
       nullptr, [] { return madeAs("4 bytes 1 2 3 4"); }},
      {48, "CreateListValue", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefListValue** out = p.out<IJSApiCefListValue>();
         return of(keepMade(s->CreateListValue(out), out, describeList));
       },
       nullptr, [] { return madeAs("list of 0"); }},
      {49, "CreateDictionaryValue", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefDictionaryValue** out = p.out<IJSApiCefDictionaryValue>();
         return of(keepMade(s->CreateDictionaryValue(out), out, describeDictionary));
       },
       nullptr, [] { return madeAs("dictionary of 0"); }},
      {50, "CreateValue", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefValue** out = p.out<IJSApiCefValue>();
         return of(keepMade(s->CreateValue(out), out, describeValue));
       },
       nullptr, [] { return madeAs("value of type " + std::to_string(VTYPE_NULL)); }},
      {51, "CreateProcessMessage", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefProcessMessage** out = p.out<IJSApiCefProcessMessage>();
         const HRESULT result = s->CreateProcessMessage("m", out);
         if (*out != reinterpret_cast<IJSApiCefProcessMessage*>(kUnwritten)) {
           createdMessageName() = (*out)->GetName();
           (*out)->Release();
         }
         return of(result);
       },
       nullptr,
       [] {
         return Reached{kOk, [](S*) { createdMessageName().clear(); }, [] { return createdMessageName() == "m"; }};
       }},
      // Once ready, with names CEF makes a router for (it makes none for the empty names of the probe).
      {52, "CreateMessageRouterBrowserSide", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefMessageRouterBrowserSide** out = p.out<IJSApiCefMessageRouterBrowserSide>();
         if (p.reaching) p.routerConfig = {QStringLiteral("readinessQuery"), QStringLiteral("readinessCancel")};
         return of(keepMade(s->CreateMessageRouterBrowserSide(&p.routerConfig, out), out, describeBrowserRouter));
       },
       nullptr, [] { return madeAs("browser-side router taking a handler"); }},
      {53, "CreateMessageRouterRendererSide", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefMessageRouterRendererSide** out = p.out<IJSApiCefMessageRouterRendererSide>();
         if (p.reaching) p.routerConfig = {QStringLiteral("readinessQuery"), QStringLiteral("readinessCancel")};
         return of(keepMade(s->CreateMessageRouterRendererSide(&p.routerConfig, out), out, describeRendererRouter));
       },
       nullptr, [] { return madeAs("render-side router"); }},
      // Once ready the value is unwrapped, which asks the argument for an interface: the tripwire
      // answers nothing, so it stands only before readiness. No value has no JSON text.
      {54, "WriteJSON", Gate::kChecked, kEmpty,
       [](S* s, P& p) {
         IJSApiCefValue* value = s->IsReady() == S_OK ? nullptr : p.host<IJSApiCefValue>();
         return of(s->WriteJSON(value, 0));
       },
       nullptr, [] { return Reached{kEmpty, nullptr, nullptr}; }},
      {55, "GetGlobalRequestContext", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefRequestContext** out = p.out<IJSApiCefRequestContext>();
         return of(keepMade(s->GetGlobalRequestContext(out), out, describeContext));
       },
       nullptr, [] { return madeAs("global context"); }},
      {56, "CreateContextShared", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefRequestContext** out = p.out<IJSApiCefRequestContext>();
         IJSApiCefRequestContext* global = p.globalContext(s);
         const HRESULT hr = s->CreateContextShared(global, p.kept<IJSApiCefRequestContextHandler>(), out);
         const bool made = *out != reinterpret_cast<IJSApiCefRequestContext*>(kUnwritten);
         const bool sharing = p.reaching && made && (*out)->IsSharingWith(global);
         keepMade(hr, out, describeContext);
         if (p.reaching) g_made += sharing ? ", sharing the global one's store" : ", alone";
         return of(hr);
       },
       nullptr, [] { return madeAs("new context, sharing the global one's store"); }},
      {57, "CreateRequestContext", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefRequestContext** out = p.out<IJSApiCefRequestContext>();
         if (p.reaching) p.contextSettings.cache_path = QStringLiteral("/cache/readiness");
         return of(keepMade(s->CreateRequestContext(&p.contextSettings, p.kept<IJSApiCefRequestContextHandler>(), out),
                            out, describeContext));
       },
       nullptr, [] { return madeAs("new context at /cache/readiness"); }},
      {58, "TimeToTimet", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         int64_t* timet = p.number();
         const int32_t converted = s->TimeToTimet(p.validTime(1), timet);
         if (p.reaching) g_made = std::to_string(*timet);
         return of(converted);
       },
       nullptr, [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == "86401"; }}; }},
      {59, "TimeFromTimet", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         JSApiCefTime* time = p.time();
         const int32_t converted = s->TimeFromTimet(86401, time);
         if (p.reaching) g_made = describeTime(*time);
         return of(converted);
       },
       nullptr,
       [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == "1970-1-2 0:0:1.0 day 5"; }}; }},
      {60, "TimeToDoublet", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         double* timet = p.real();
         const int32_t converted = s->TimeToDoublet(p.validTime(1), timet);
         if (p.reaching) g_made = std::to_string(*timet);
         return of(converted);
       },
       nullptr,
       [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == std::to_string(86401.5); }}; }},
      {61, "TimeFromDoublet", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         JSApiCefTime* time = p.time();
         const int32_t converted = s->TimeFromDoublet(86400.5, time);
         if (p.reaching) g_made = describeTime(*time);
         return of(converted);
       },
       nullptr,
       [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == "1970-1-2 0:0:0.500 day 5"; }}; }},
      {62, "TimeNow", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         JSApiCefTime* time = p.time();
         const int32_t converted = s->TimeNow(time);
         if (p.reaching) g_made = time->year >= 2024 && time->year < 3000 ? "now" : describeTime(*time);
         return of(converted);
       },
       nullptr, [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == "now"; }}; }},
      {63, "TimeDelta", Gate::kChecked, kIntFail,
       [](S* s, P& p) {
         int64_t* delta = p.number();
         const int32_t converted = s->TimeDelta(p.validTime(1), p.validTime(4), delta);
         if (p.reaching) g_made = std::to_string(*delta);
         return of(converted);
       },
       nullptr, [] { return Reached{of(int32_t(1)), [](S*) { g_made.clear(); }, [] { return g_made == "3000"; }}; }},
      {64, "CreateStreamWriterForFile", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefStreamWriter** out = p.out<IJSApiCefStreamWriter>();
         const QString path = p.reaching ? streamFilePath() : QStringLiteral("/no/file");
         return of(keepMade(s->CreateStreamWriterForFile(path, out), out, describeWriter));
       },
       nullptr, [] { return madeAs("writer taking 3 of 3"); }},
      {65, "CreateStreamReaderForFile", Gate::kChecked, kFail,
       [](S* s, P& p) {
         // Once ready: the file slot 64 wrote.
         IJSApiCefStreamReader** out = p.out<IJSApiCefStreamReader>();
         const QString path = p.reaching ? streamFilePath() : QStringLiteral("/no/file");
         const HRESULT hr = keepMade(s->CreateStreamReaderForFile(path, out), out, describeReader);
         if (p.reaching) QFile::remove(path);
         return of(hr);
       },
       nullptr, [] { return madeAs("reads 97 98 99"); }},
      {66, "CreateStreamReaderForData", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefStreamReader** out = p.out<IJSApiCefStreamReader>();
         return of(keepMade(s->CreateStreamReaderForData(p.data, sizeof p.data, out), out, describeReader));
       },
       nullptr, [] { return madeAs("reads 1 2 3 4"); }},
      {67, "CreateStreamWriterForHandler", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefStreamWriter** out = p.out<IJSApiCefStreamWriter>();
         const HRESULT hr = keepMade(s->CreateStreamWriterForHandler(p.kept<IJSApiCefWriteHandler>(), out), out,
                                     describeWriter);
         if (p.reaching) g_made += ", the host's handler " + std::to_string(p.inert.writeHandler.bytes);
         return of(hr);
       },
       nullptr, [] { return madeAs("writer taking 3 of 3, the host's handler 3"); }},
      {68, "CreateStreamReaderForHandler", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefStreamReader** out = p.out<IJSApiCefStreamReader>();
         return of(keepMade(s->CreateStreamReaderForHandler(p.kept<IJSApiCefReadHandler>(), out), out, describeReader));
       },
       nullptr, [] { return madeAs("reads 7 7 7 7 7 7 7 7"); }},
      {69, "GetMimeType", Gate::kChecked, kEmpty, [](S* s, P&) { return of(s->GetMimeType("html")); }, nullptr,
       [] { return Reached{of(QString("text/html")), nullptr, nullptr}; }},
      {70, "CreateLock", Gate::kNoCheck, {},
       [](S* s, P&) {
         IJSApiLock* lock = nullptr;
         const HRESULT hr = s->CreateLock(&lock);
         // An unlocked lock of the caller's: it can be taken and given back, and its count is 1.
         const bool works = hr == S_OK && lock && lock->Lock() == S_OK && lock->Unlock() == S_OK;
         return of(works && lock->Release() == 0);
       },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, of(true)) << "a working lock, before readiness too"; }},
      {71, "GetBrowser", Gate::kChecked, kFail, [](S* s, P& p) { return of(s->GetBrowser(1, p.out<IJSApiCefBrowser>())); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {72, "CreateDeleteOnThread", Gate::kChecked, kFail,
       [](S* s, P& p) {
         IJSApiCefDeleteOnThread** out = p.out<IJSApiCefDeleteOnThread>();
         IUnknown* object = p.reaching ? &heldObject() : p.host<IUnknown>();
         const HRESULT hr = s->CreateDeleteOnThread(0, object, out);
         if (*out != reinterpret_cast<IJSApiCefDeleteOnThread*>(kUnwritten)) {
           // Released on the UI thread, the handle's own: the object is given back at once.
           g_made = heldObject().refs == 2 ? "held" : "not held";
           if ((*out)->Release() == 0 && heldObject().refs == 1) g_made += " and given back";
         }
         return of(hr);
       },
       nullptr, [] { return madeAs("held and given back"); }},
      {73, "IsInitialized", Gate::kChecked, kFail, [](S* s, P&) { return of(s->IsInitialized()); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {74, "IsReady", Gate::kChecked, kFail, [](S* s, P&) { return of(s->IsReady()); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {75, "CreateHiddenWindow", Gate::kNoCheck, {},
       [](S* s, P&) {
         HWND window = s->CreateHiddenWindow();
         const bool made = IsWindow(window);
         if (window) DestroyWindow(window);
         return of(made);
       },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, of(true)) << "a window, before readiness too"; }},
      {76, "GetInitTimes", Gate::kNoCheck, {},
       [](S* s, P& p) {
         int64_t* before = p.number();
         int64_t* after = p.number();
         const HRESULT hr = s->GetInitTimes(before, after);
         return of(hr == S_OK && *before == 0 && *after == 0);
       },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, of(true)) << "S_OK and 0, 0 written before Initialize"; }},
      // The suite build keeps its injection list to itself: what reached it is not to be seen here.
      {77, "AddJsInjectInfo", Gate::kChecked, kFail,
       [](S* s, P&) { return of(s->AddJsInjectInfo("a", "b", "c", "d", "e")); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {78, "RemoveJsInjectInfo", Gate::kChecked, kFail, [](S* s, P&) { return of(s->RemoveJsInjectInfo("a")); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      {79, "SyncJsInjectInfo", Gate::kChecked, kFail, [](S* s, P&) { return of(s->SyncJsInjectInfo()); }, nullptr,
       [] { return Reached{kOk, nullptr, nullptr}; }},
      {80, "ClearAllJsInjectInfo", Gate::kChecked, kFail, [](S* s, P&) { return of(s->ClearAllJsInjectInfo()); },
       nullptr, [] { return Reached{kOk, nullptr, nullptr}; }},
      // The agent the test's Initialize gives CEF.
      {81, "GetUserAgent", Gate::kChecked, kEmpty, [](S* s, P&) { return of(s->GetUserAgent()); }, nullptr,
       [] { return Reached{of(QString("readiness agent")), nullptr, nullptr}; }},
      {82, "Reserved1", Gate::kNoCheck, {}, [](S* s, P&) { return of(s->Reserved1(7)); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kOk); }},
      {83, "GetRenderMessageService", Gate::kNoCheck, {},
       [](S* s, P&) { return of(static_cast<const void*>(s->GetRenderMessageService())); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kSomePointer); }},
      {84, "GetServiceEx", Gate::kNoCheck, {}, [](S* s, P&) { return of(static_cast<const void*>(s->GetServiceEx())); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kSomePointer); }},
      {85, "GetBrowserSideService", Gate::kNoCheck, {},
       [](S* s, P&) { return of(static_cast<const void*>(s->GetBrowserSideService())); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kSomePointer); }},
      {86, "Reserved2", Gate::kNoCheck, {}, [](S* s, P&) { return of(s->Reserved2()); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kOk); }},
      {87, "GetStartupFlag", Gate::kNoCheck, {}, [](S* s, P&) { return of(s->GetStartupFlag()); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, of(true)) << "the flag the service was created with"; }},
      {88, "AddWebExtensionUrl", Gate::kNoCheck, {},
       [](S* s, P&) { return of(s->AddWebExtensionUrl("https://extension.example/")); },
       [](S*, const Answer& a, P&) { EXPECT_EQ(a, kOk); }},
      {89, "SetIpcBrowserServiceMgr", Gate::kNoCheck, {},
       [](S* s, P&) { return of(s->SetIpcBrowserServiceMgr(nullptr)); },
       [](S* s, const Answer& a, P&) {
         EXPECT_EQ(a, kOk);
         EXPECT_EQ(static_cast<XFrameport*>(s)->GetIpcBrowserServiceMgr(), nullptr) << "null clears the manager";
       }},
  };
  return table;
}

TEST(ReadinessTable, ListsEverySlotOnceInOrder) {
  const std::vector<Slot>& table = slotTable();
  ASSERT_EQ(table.size(), 87u);
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].slot, int(i) + 3) << table[i].name;
}

class Readiness : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), true, false, &service_);
    ASSERT_NE(service_, nullptr);
    Tripwire::calls = 0;
  }
  void TearDown() override {
    if (service_) service_->Release();
  }

  // Every gated slot gives its not-ready answer without writing or calling anything.
  void expectGatedSlotsNotReady(const char* when) {
    for (const Slot& slot : slotTable()) {
      if (slot.gate != Gate::kChecked) continue;
      Probe probe;
      EXPECT_EQ(slot.call(service_, probe), slot.notReady) << slot.slot << " " << slot.name << " " << when;
      EXPECT_TRUE(probe.untouched()) << slot.slot << " " << slot.name << " wrote an out-parameter " << when;
      EXPECT_EQ(Tripwire::calls, 0) << slot.slot << " " << slot.name << " called an argument " << when;
      Tripwire::calls = 0;
    }
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
};

TEST_F(Readiness, BeforeReadinessGatedSlotsAnswerTheirValueAndTheOthersWork) {
  expectGatedSlotsNotReady("before readiness");
  for (const Slot& slot : slotTable()) {
    if (slot.gate != Gate::kNoCheck) continue;
    Probe probe;
    const Answer answer = slot.call(service_, probe);
    SCOPED_TRACE(std::to_string(slot.slot) + " " + slot.name);
    slot.works(service_, answer, probe);
  }
}

TEST_F(Readiness, AfterInitializeBuiltSlotsReachCefAndAfterShutdownAllAnswerNotReadyAgain) {
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  JSApiCefSettings settings;
  settings.user_agent = QStringLiteral("readiness agent");
  ASSERT_TRUE(service_->Initialize(&args, &settings, nullptr, nullptr));

  const Slot* shutdown = nullptr;
  for (const Slot& slot : slotTable()) {
    if (slot.gate != Gate::kChecked) continue;
    if (slot.slot == 5) {
      shutdown = &slot;  // last
      continue;
    }
    SCOPED_TRACE(std::to_string(slot.slot) + " " + slot.name);
    Probe probe;
    if (!slot.ready) {
      // Not built yet: it answers as before readiness.
      EXPECT_EQ(slot.call(service_, probe), slot.notReady);
      EXPECT_TRUE(probe.untouched());
      continue;
    }
    const Reached reached = slot.ready();
    if (reached.prepare) reached.prepare(service_);
    probe.reaching = true;
    EXPECT_EQ(slot.call(service_, probe), reached.answer);
    if (reached.reachedCef) {
      EXPECT_TRUE(reached.reachedCef()) << "the call did not reach CEF";
    }
    // CEF may still call a callback or handler later, on the UI thread: then it gives it back.
    probe.madeReader.reset();
    probe.madeContext.reset();
    EXPECT_TRUE(pumpUntil([&] { return probe.inert.refs() == std::vector<ULONG>(probe.inert.refs().size(), 1u); }))
        << "an adapter CEF did not keep gives its host object back";
  }
  ASSERT_NE(shutdown, nullptr);
  const Reached reached = shutdown->ready();
  Probe probe;
  EXPECT_EQ(shutdown->call(service_, probe), reached.answer);
  EXPECT_TRUE(reached.reachedCef());
  Tripwire::calls = 0;

  expectGatedSlotsNotReady("after Shutdown");
}

}  // namespace
