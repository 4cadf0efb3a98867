// The engine, its contexts, exceptions and stack traces, and the driver's in-process contexts.
#include "runtime/runtime_core.h"
#include "runtime/runtime_v8_engine.h"

#include <js/ArrayBuffer.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Realm.h>
#include <js/SavedFrameAPI.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "include/cef_render_process_handler.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace v8 {
namespace {

// The engine of this process. mutex_ guards owner_, cx_'s existence and the deferred lists; the
// rest is the owner thread's.
struct Engine {
  JSContext* cx = nullptr;
  std::thread::id owner;
  std::vector<std::shared_ptr<ContextState>> contexts;  // alive ones
  std::vector<std::shared_ptr<ContextState>> current;   // entered contexts and native calls
  std::vector<std::shared_ptr<ContextState>> entered;   // entered contexts
  int native_depth = 0;
  // Sources of scripts run, by resource name, for the source line of an exception.
  std::map<std::string, std::u16string> sources;
};

std::mutex engineMutex;
Engine* engine = nullptr;                               // guarded by engineMutex
std::vector<JS::PersistentRootedValue*> rootsToDrop;    // guarded by engineMutex
struct FreedBuffer {
  void* buffer;
  CefRefPtr<CefV8ArrayBufferReleaseCallback> callback;
};
std::vector<FreedBuffer> freedBuffers;                  // guarded by engineMutex
std::vector<ObjectData*> dataToRelease;                 // guarded by engineMutex
std::map<void*, CefRefPtr<CefV8ArrayBufferReleaseCallback>> liveBuffers;  // guarded by engineMutex
bool engineInitialised = false;                         // JS_Init happens once per process

Engine* OwnEngine() {
  std::lock_guard<std::mutex> lock(engineMutex);
  return engine && engine->owner == std::this_thread::get_id() ? engine : nullptr;
}

const JSClassOps kGlobalOps = JS::DefaultGlobalClassOps;
const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS_WITH_SLOTS(1), &kGlobalOps, nullptr, nullptr, nullptr};
constexpr int kGlobalStateSlot = JSCLASS_GLOBAL_SLOT_COUNT;
// Of the owning thread's stack (8 MB for the main thread and std::thread), what script may use.
constexpr size_t kNativeStackQuota = 1024 * 1024;

std::string Utf8(const CefString& s) { return s.ToString(); }

void DrainDeferred() {
  std::vector<JS::PersistentRootedValue*> roots;
  std::vector<FreedBuffer> buffers;
  std::vector<ObjectData*> data;
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    roots.swap(rootsToDrop);
    buffers.swap(freedBuffers);
    data.swap(dataToRelease);
  }
  for (JS::PersistentRootedValue* root : roots) delete root;
  for (ObjectData* d : data) delete d;
  for (FreedBuffer& freed : buffers)
    if (freed.callback) freed.callback->ReleaseBuffer(freed.buffer);
}

void TearDownIfUnused(Engine* e) {
  if (!e->contexts.empty() || !e->current.empty()) return;
  DrainDeferred();
  JS_DestroyContext(e->cx);  // the last collection: finalizers release what objects held
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    engine = nullptr;
  }
  delete e;
  DrainDeferred();  // buffers the last collection freed
}

// At exit, before the engine's own statics go: its helper threads must be stopped first.
void ShutDownEngine() {
  Engine* e;
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    e = engine;
  }
  if (e) {
    if (e->owner != std::this_thread::get_id()) return;  // cannot be torn down from here
    for (const auto& context : e->contexts) context->Release();
    e->contexts.clear();
    e->current.clear();
    e->entered.clear();
    TearDownIfUnused(e);
  }
  JS_ShutDown();
}

class ExceptionImpl : public CefV8Exception {
 public:
  ExceptionImpl(std::string message, std::u16string source_line, std::string resource, int line, int start_pos,
                int start_col)
      : message_(std::move(message)),
        source_line_(std::move(source_line)),
        resource_(std::move(resource)),
        line_(line),
        start_pos_(start_pos),
        start_col_(start_col) {}
  CefString GetMessage() override { return message_; }
  CefString GetSourceLine() override { return source_line_; }
  CefString GetScriptResourceName() override { return resource_; }
  int GetLineNumber() override { return line_; }
  int GetStartPosition() override { return start_pos_; }
  // The engine reports where an error starts, not where its expression ends: one character.
  int GetEndPosition() override { return start_pos_ < 0 ? start_pos_ : start_pos_ + 1; }
  int GetStartColumn() override { return start_col_; }
  int GetEndColumn() override { return start_col_ < 0 ? start_col_ : start_col_ + 1; }

 private:
  const std::string message_;
  const std::u16string source_line_;
  const std::string resource_;
  const int line_, start_pos_, start_col_;
  IMPLEMENT_REFCOUNTING(ExceptionImpl);
};

// Frames are copied out of the engine when taken; like CEF's, they answer only on the engine's thread.
struct FrameData {
  std::string script;
  std::string function;
  int line = 0;
  int column = 0;
};

class StackFrameImpl : public CefV8StackFrame {
 public:
  StackFrameImpl(FrameData data, std::thread::id owner) : data_(std::move(data)), owner_(owner) {}
  bool IsValid() override { return std::this_thread::get_id() == owner_; }
  CefString GetScriptName() override { return Refused(IsValid()) ? CefString() : CefString(data_.script); }
  CefString GetScriptNameOrSourceURL() override { return GetScriptName(); }
  CefString GetFunctionName() override { return Refused(IsValid()) ? CefString() : CefString(data_.function); }
  int GetLineNumber() override { return Refused(IsValid()) ? 0 : data_.line; }
  int GetColumn() override { return Refused(IsValid()) ? 0 : data_.column; }
  // Code run by eval carries its caller's name with " > eval" appended.
  bool IsEval() override { return !Refused(IsValid()) && data_.script.find(" > eval") != std::string::npos; }
  bool IsConstructor() override {
    Refused(IsValid());
    return false;  // the engine's saved frames do not say
  }

 private:
  const FrameData data_;
  const std::thread::id owner_;
  IMPLEMENT_REFCOUNTING(StackFrameImpl);
};

class StackTraceImpl : public CefV8StackTrace {
 public:
  StackTraceImpl(std::vector<FrameData> frames, std::thread::id owner) : frames_(std::move(frames)), owner_(owner) {}
  bool IsValid() override { return std::this_thread::get_id() == owner_; }
  int GetFrameCount() override { return Refused(IsValid()) ? 0 : static_cast<int>(frames_.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override {
    if (Refused(IsValid()) || index < 0 || index >= static_cast<int>(frames_.size())) return nullptr;
    return new StackFrameImpl(frames_[index], owner_);
  }

 private:
  const std::vector<FrameData> frames_;
  const std::thread::id owner_;
  IMPLEMENT_REFCOUNTING(StackTraceImpl);
};

std::u16string LineOf(const std::u16string& source, int line_from_first, int* line_start) {
  size_t start = 0;
  for (int i = 0; i < line_from_first; ++i) {
    size_t next = source.find(u'\n', start);
    if (next == std::u16string::npos) return std::u16string();
    start = next + 1;
  }
  size_t end = source.find(u'\n', start);
  *line_start = static_cast<int>(start);
  return source.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

class ContextImpl : public CefV8Context {
 public:
  explicit ContextImpl(std::shared_ptr<ContextState> state) : state_(std::move(state)) {}

  // The render process's main thread; none for the driver's in-process contexts. CEF: "This method
  // can be called on any render process thread".
  CefRefPtr<CefTaskRunner> GetTaskRunner() override { return TaskRunnerForThread(TID_RENDERER); }
  bool IsValid() override { return OwnEngine() && state_->alive(); }
  // A render process's document contexts have their frame; the driver's in-process ones none, unless
  // the driver gave them one.
  CefRefPtr<CefBrowser> GetBrowser() override { return Refused(IsValid()) ? nullptr : state_->browser(); }
  CefRefPtr<CefFrame> GetFrame() override { return Refused(IsValid()) ? nullptr : state_->frame(); }
  // CEF: "The context must be entered before calling this method."
  CefRefPtr<CefV8Value> GetGlobal() override {
    if (Refused(IsValid()) || !IsEntered(state_)) return nullptr;
    JSContext* cx = EngineOnThisThread();
    JS::RootedObject global(cx, state_->global());
    JSAutoRealm realm(cx, global);
    JS::RootedValue value(cx, JS::ObjectValue(*global));
    PushEntered(state_);
    CefRefPtr<CefV8Value> result = WrapValue(cx, value);
    PopEntered();
    return result;
  }
  bool Enter() override {
    if (Refused(IsValid())) return false;
    PushEntered(state_);
    ++enter_count_;
    return true;
  }
  bool Exit() override {
    if (Refused(IsValid()) || enter_count_ <= 0) return false;
    Engine* e = OwnEngine();
    if (e->entered.empty() || e->entered.back() != state_) return false;  // exits in reverse order only
    --enter_count_;
    PopEntered();
    return true;
  }
  bool IsSame(CefRefPtr<CefV8Context> that) override {
    ContextImpl* other = that ? dynamic_cast<ContextImpl*>(that.get()) : nullptr;
    return other && IsValid() && other->state_ == state_;
  }
  bool Eval(const CefString& code, const CefString& script_url, int start_line, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override {
    retval = nullptr;
    exception = nullptr;
    if (Refused(IsValid())) return false;
    JSContext* cx = EngineOnThisThread();
    if (code.empty()) return false;
    JS::RootedValue result(cx);
    TakenException taken;
    PushEntered(state_);  // the result is a value of this context
    bool ok = Run(code, script_url, start_line, &result, &taken);
    if (ok) {
      JSAutoRealm realm(cx, state_->global());
      retval = WrapValue(cx, result);
    } else {
      exception = taken.exception;
    }
    PopEntered();
    return ok;
  }

  // Runs script in the context; false (with what it threw) when it threw or cannot run here.
  bool Run(const CefString& code, const CefString& script_url, int start_line, JS::MutableHandleValue result,
           TakenException* taken) {
    JSContext* cx = EngineOnThisThread();
    if (!cx || !state_->alive()) return false;
    Engine* e = OwnEngine();
    std::string url = Utf8(script_url);
    int first_line = std::max(1, start_line);
    std::u16string source = code.ToString16();
    e->sources[url] = source;
    JS::RootedObject global(cx, state_->global());
    PushEntered(state_);
    bool ok;
    {
      JSAutoRealm realm(cx, global);
      JS::CompileOptions options(cx);
      options.setFileAndLine(url.c_str(), first_line);
      JS::SourceText<char16_t> text;
      ok = text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) &&
           JS::Evaluate(cx, options, text, result);
      if (!ok) *taken = TakePendingException(cx, &source, first_line);
    }
    PopEntered();
    return ok;
  }

  std::shared_ptr<ContextState> state() const { return state_; }

 private:
  const std::shared_ptr<ContextState> state_;
  int enter_count_ = 0;  // engine thread only
  IMPLEMENT_REFCOUNTING(ContextImpl);
};

std::string StringOf(JSContext* cx, JSString* s) {
  if (!s) return std::string();
  return FromJSString(cx, s).ToString();
}

}  // namespace

ValueRoot::ValueRoot(std::shared_ptr<ContextState> context, JS::HandleValue value)
    : context_(std::move(context)), root_(nullptr) {
  JSContext* cx = EngineOnThisThread();
  if (cx && context_->alive()) {
    root_ = new JS::PersistentRootedValue(cx, value);
    std::lock_guard<std::mutex> lock(engineMutex);
    context_->Track(this);
  }
}

ValueRoot::~ValueRoot() {
  bool on_thread = EngineOnThisThread() != nullptr;
  JS::PersistentRootedValue* root;
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    root = root_;
    root_ = nullptr;
    if (!root) return;
    context_->Untrack(this);
    // Released elsewhere: the engine's thread drops the root at its next checkpoint.
    if (!on_thread) {
      rootsToDrop.push_back(root);
      return;
    }
  }
  delete root;
}

JS::PersistentRootedValue* ValueRoot::get() const { return EngineOnThisThread() ? root_ : nullptr; }

void ValueRoot::drop() {
  delete root_;
  root_ = nullptr;
}

ContextState::ContextState(JSContext* cx, JSObject* global) : global_(new JS::PersistentRootedObject(cx, global)) {}
ContextState::~ContextState() = default;

void ContextState::Release() {
  if (!global_) return;
  {
    std::lock_guard<std::mutex> lock(engineMutex);  // a holder released elsewhere may be untracking
    for (ValueRoot* root : roots_) root->drop();
    roots_.clear();
  }
  JS::SetReservedSlot(global_->get(), kGlobalStateSlot, JS::UndefinedValue());
  global_.reset();
  browser_ = nullptr;
  frame_ = nullptr;
}

CefRefPtr<CefV8Context> ContextState::Handle() {
  Engine* e = OwnEngine();
  if (!e) return nullptr;
  for (const auto& c : e->contexts)
    if (c.get() == this) return new ContextImpl(c);
  return nullptr;
}

JSContext* EngineOnThisThread() {
  Engine* e = OwnEngine();
  return e ? e->cx : nullptr;
}

std::shared_ptr<ContextState> ContextOfGlobal(JSObject* global) {
  Engine* e = OwnEngine();
  if (!e || !global || JS::GetClass(global) != &kGlobalClass) return nullptr;
  const JS::Value& slot = JS::GetReservedSlot(global, kGlobalStateSlot);
  if (slot.isUndefined()) return nullptr;
  auto* raw = static_cast<ContextState*>(slot.toPrivate());
  for (const auto& c : e->contexts)
    if (c.get() == raw) return c;
  return nullptr;
}

std::shared_ptr<ContextState> CurrentContext() {
  Engine* e = OwnEngine();
  if (!e || e->current.empty()) return nullptr;
  const std::shared_ptr<ContextState>& top = e->current.back();
  return top && top->alive() ? top : nullptr;
}

void PushEntered(const std::shared_ptr<ContextState>& context) {
  Engine* e = OwnEngine();
  e->current.push_back(context);
  e->entered.push_back(context);
}

void PopEntered() {
  Engine* e = OwnEngine();
  e->current.pop_back();
  e->entered.pop_back();
  if (e->entered.empty()) RunCheckpoint();
}

bool InAnyContext() { return CurrentContext() != nullptr; }

bool IsEntered(const std::shared_ptr<ContextState>& context) {
  Engine* e = OwnEngine();
  return e && context && context->alive() &&
         std::find(e->current.begin(), e->current.end(), context) != e->current.end();
}

std::shared_ptr<ContextState> StateOf(const CefRefPtr<CefV8Context>& context) {
  ContextImpl* impl = context ? dynamic_cast<ContextImpl*>(context.get()) : nullptr;
  return impl ? impl->state() : nullptr;
}

bool Refused(bool valid) {
  if (valid) return false;
  CountLive(LiveKind::kInvalidV8Call, 1);
  return true;
}

NativeScope::NativeScope() {
  Engine* e = OwnEngine();
  ++e->native_depth;
  // The function's own context; a promise job may run one whose context is gone (none then).
  std::shared_ptr<ContextState> context = ContextOfGlobal(JS::CurrentGlobalOrNull(e->cx));
  e->current.push_back(context);
}

NativeScope::~NativeScope() {
  Engine* e = OwnEngine();
  --e->native_depth;
  e->current.pop_back();
}

bool InsideNative() {
  Engine* e = OwnEngine();
  return e && e->native_depth > 0;
}

void RunCheckpoint() {
  Engine* e = OwnEngine();
  if (!e || e->native_depth > 0) return;
  js::RunJobs(e->cx);
  DrainDeferred();
}

void ReleaseDataLater(ObjectData* data) {
  std::lock_guard<std::mutex> lock(engineMutex);
  dataToRelease.push_back(data);
}

void DropRootLater(JS::PersistentRootedValue* root) {
  std::lock_guard<std::mutex> lock(engineMutex);
  rootsToDrop.push_back(root);
}

CefString FromJSString(JSContext* cx, JSString* s) {
  if (!s) return CefString();
  JS::RootedString str(cx, s);
  size_t length = JS_GetStringLength(str);
  std::u16string out(length, u'\0');
  if (length && !JS_CopyStringChars(cx, mozilla::Range<char16_t>(&out[0], length), str)) return CefString();
  return CefString(out);
}

std::u16string ToUtf16(const CefString& s) { return s.ToString16(); }

bool IdToName(JSContext* cx, JS::HandleId id, CefString* name) {
  if (id.isString()) {
    *name = FromJSString(cx, id.toString());
    return true;
  }
  if (id.isInt()) {
    *name = std::to_string(id.toInt());
    return true;
  }
  return false;  // symbols are not properties CEF's callbacks can name
}

void ThrowError(JSContext* cx, const CefString& message) {
  JS_ReportErrorUTF8(cx, "%s", message.ToString().c_str());
}

CefRefPtr<CefV8StackTrace> StackFromSavedFrame(JSContext* cx, JS::HandleObject saved_frame, int frame_limit) {
  std::vector<FrameData> frames;
  JS::RootedObject frame(cx, saved_frame);
  while (frame && static_cast<int>(frames.size()) < frame_limit) {
    FrameData data;
    JS::RootedString source(cx), name(cx);
    uint32_t line = 0, column = 0;
    JS::GetSavedFrameSource(cx, nullptr, frame, &source, JS::SavedFrameSelfHosted::Exclude);
    JS::GetSavedFrameFunctionDisplayName(cx, nullptr, frame, &name, JS::SavedFrameSelfHosted::Exclude);
    JS::GetSavedFrameLine(cx, nullptr, frame, &line, JS::SavedFrameSelfHosted::Exclude);
    JS::GetSavedFrameColumn(cx, nullptr, frame, &column, JS::SavedFrameSelfHosted::Exclude);
    data.script = StringOf(cx, source);
    data.function = StringOf(cx, name);
    data.line = static_cast<int>(line);
    data.column = static_cast<int>(column);
    frames.push_back(std::move(data));
    JS::RootedObject parent(cx);
    JS::GetSavedFrameParent(cx, nullptr, frame, &parent, JS::SavedFrameSelfHosted::Exclude);
    frame = parent;
  }
  return new StackTraceImpl(std::move(frames), std::this_thread::get_id());
}

TakenException TakePendingException(JSContext* cx, const std::u16string* source, int first_line) {
  TakenException taken;
  JS::ExceptionStack stack(cx);
  if (!JS::StealPendingExceptionStack(cx, &stack)) {
    // Uncatchable (out of memory or ended): nothing was thrown that could be described.
    taken.exception = new ExceptionImpl("Uncaught exception", u"", "", 0, -1, -1);
    taken.stack = new StackTraceImpl({}, std::this_thread::get_id());
    return taken;
  }
  std::string message;
  JS::RootedValue thrown(cx, stack.exception());
  JS::ErrorReportBuilder builder(cx);
  bool reported = builder.init(cx, stack, JS::ErrorReportBuilder::NoSideEffects);
  if (thrown.isObject() && reported && builder.toStringResult()) {
    message = builder.toStringResult().c_str();
  } else {
    JS::RootedString text(cx, JS::ToString(cx, thrown));
    message = text ? StringOf(cx, text) : std::string("exception");
    JS_ClearPendingException(cx);
  }
  JSErrorReport* report = reported ? builder.report() : nullptr;
  std::string resource = report && report->filename ? report->filename : "";
  int line = report ? static_cast<int>(report->lineno) : 0;
  int column = report ? static_cast<int>(report->column) : -1;
  std::u16string source_line;
  int line_start = 0;
  bool have_line = false;
  if (report && report->linebuf()) {
    source_line.assign(report->linebuf(), report->linebufLength());
  }
  const std::u16string* text = source;
  Engine* e = OwnEngine();
  if ((!text || !resource.empty()) && e) {
    auto known = e->sources.find(resource);
    if (known != e->sources.end()) text = &known->second;
  }
  if (text && line >= first_line) {
    int start = 0;
    std::u16string found = LineOf(*text, line - first_line, &start);
    if (source_line.empty()) source_line = found;
    line_start = start;
    have_line = true;
  }
  taken.exception = new ExceptionImpl("Uncaught " + message, source_line, resource, line,
                                      have_line && column >= 0 ? line_start + column : -1, column);
  JS::RootedObject frames(cx, stack.stack());
  taken.stack = StackFromSavedFrame(cx, frames, 64);
  return taken;
}

}  // namespace v8
}  // namespace fpcef

using namespace fpcef::v8;

FP_CEF_ENTRY CefRefPtr<CefV8Context> fpcef_v8context_get_current() {
  std::shared_ptr<ContextState> context = CurrentContext();
  return context ? context->Handle() : nullptr;
}

FP_CEF_ENTRY CefRefPtr<CefV8Context> fpcef_v8context_get_entered() {
  Engine* e = OwnEngine();
  if (!e || e->entered.empty() || !e->entered.back()->alive()) return nullptr;
  return e->entered.back()->Handle();
}

FP_CEF_ENTRY bool fpcef_v8context_in_context() { return InAnyContext(); }

FP_CEF_ENTRY CefRefPtr<CefV8StackTrace> fpcef_v8stack_trace_get_current(int frame_limit) {
  JSContext* cx = EngineOnThisThread();
  std::shared_ptr<ContextState> context = CurrentContext();
  if (!cx || !context || frame_limit <= 0) return nullptr;
  JSAutoRealm realm(cx, context->global());
  JS::RootedObject stack(cx);
  if (!JS::CaptureCurrentStack(cx, &stack, JS::StackCapture(JS::MaxFrames(frame_limit)))) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return StackFromSavedFrame(cx, stack, frame_limit);
}

// The driver's contexts: a fresh global each, on the calling thread, which owns the engine while
// any context of it lives.
FP_CEF_ENTRY CefRefPtr<CefV8Context> fpcef_driver_create_v8_context() {
  Engine* e;
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    if (engine && engine->owner != std::this_thread::get_id()) return nullptr;
    if (!engineInitialised) {
      if (!JS_Init()) return nullptr;
      engineInitialised = true;
      std::atexit(ShutDownEngine);
    }
    e = engine;
  }
  if (!e) {
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!cx) return nullptr;
    // Runaway recursion in script throws instead of overflowing the thread's stack.
    JS_SetNativeStackQuota(cx, kNativeStackQuota);
    if (!js::UseInternalJobQueues(cx) || !JS::InitSelfHostedCode(cx)) {
      JS_DestroyContext(cx);
      return nullptr;
    }
    e = new Engine;
    e->cx = cx;
    e->owner = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(engineMutex);
    engine = e;
  }
  JSContext* cx = e->cx;
  JS::RealmOptions options;
  // Realms of their own in one compartment, so that values pass between contexts unwrapped.
  if (!e->contexts.empty())
    options.creationOptions().setExistingCompartment(e->contexts.front()->global());
  else
    options.creationOptions().setNewCompartmentAndZone();
  JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
  if (!global) {
    TearDownIfUnused(e);
    return nullptr;
  }
  {
    JSAutoRealm realm(cx, global);
    if (!JS::InitRealmStandardClasses(cx)) {
      JS_ClearPendingException(cx);
      TearDownIfUnused(e);
      return nullptr;
    }
  }
  auto state = std::make_shared<ContextState>(cx, global);
  JS::SetReservedSlot(global, kGlobalStateSlot, JS::PrivateValue(state.get()));
  e->contexts.push_back(state);
  return new ContextImpl(state);
}

FP_CEF_ENTRY bool fpcef_driver_release_v8_context(CefRefPtr<CefV8Context> context) {
  Engine* e = OwnEngine();
  ContextImpl* impl = context ? dynamic_cast<ContextImpl*>(context.get()) : nullptr;
  if (!e || !impl || !impl->state()->alive()) return false;
  for (const auto& entered : e->current)
    if (entered == impl->state()) return false;  // still entered: release after the matching Exit
  impl->state()->Release();
  e->contexts.erase(std::remove(e->contexts.begin(), e->contexts.end(), impl->state()), e->contexts.end());
  e->sources.clear();
  JS_GC(e->cx);
  DrainDeferred();
  TearDownIfUnused(e);
  return true;
}

FP_CEF_ENTRY bool fpcef_driver_run_v8_script(CefRefPtr<CefV8Context> context, const std::string& code,
                                             const std::string& url, int line,
                                             CefRefPtr<CefRenderProcessHandler> handler) {
  ContextImpl* impl = context ? dynamic_cast<ContextImpl*>(context.get()) : nullptr;
  JSContext* cx = EngineOnThisThread();
  if (!impl || !cx || !impl->state()->alive()) return false;
  JS::RootedValue ignored(cx);
  TakenException taken;
  if (impl->Run(code, url, line, &ignored, &taken)) return true;
  // Uncaught: reported to the render-process handler with the stack the exception carries, inside the
  // context that threw, as CEF reports it while that context is current.
  if (handler && taken.exception) {
    PushEntered(impl->state());
    handler->OnUncaughtException(impl->GetBrowser(), impl->GetFrame(), context, taken.exception, taken.stack);
    PopEntered();
  }
  return false;
}

namespace fpcef {
namespace v8 {
bool AttachDocument(CefRefPtr<CefV8Context> context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  ContextImpl* impl = context ? dynamic_cast<ContextImpl*>(context.get()) : nullptr;
  if (!impl || !impl->IsValid()) return false;
  impl->state()->SetDocument(browser, frame);
  return true;
}
}  // namespace v8
}  // namespace fpcef

FP_CEF_ENTRY bool fpcef_driver_attach_v8_document(CefRefPtr<CefV8Context> context, CefRefPtr<CefBrowser> browser,
                                                  CefRefPtr<CefFrame> frame) {
  return AttachDocument(context, browser, frame);
}

FP_CEF_ENTRY bool fpcef_driver_collect_v8_garbage() {
  Engine* e = OwnEngine();
  if (!e) return false;
  JS_GC(e->cx);
  RunCheckpoint();
  return true;
}

namespace fpcef {
namespace v8 {

namespace {
void FreeExternalBuffer(void* contents, void* /*user_data*/) {
  // Any thread: the callback runs on the engine's thread at its next checkpoint.
  std::lock_guard<std::mutex> lock(engineMutex);
  auto found = liveBuffers.find(contents);
  if (found == liveBuffers.end()) return;
  freedBuffers.push_back({contents, found->second});
  liveBuffers.erase(found);
}
}  // namespace

JSObject* NewExternalArrayBuffer(JSContext* cx, void* buffer, size_t length,
                                 CefRefPtr<CefV8ArrayBufferReleaseCallback> callback) {
  {
    std::lock_guard<std::mutex> lock(engineMutex);
    if (liveBuffers.count(buffer)) return nullptr;  // one buffer per block of memory
    liveBuffers[buffer] = callback;
  }
  JSObject* object = JS::NewExternalArrayBuffer(cx, length, buffer, FreeExternalBuffer, nullptr);
  if (!object) {
    std::lock_guard<std::mutex> lock(engineMutex);
    liveBuffers.erase(buffer);
  }
  return object;
}

CefRefPtr<CefV8ArrayBufferReleaseCallback> ReleaseCallbackOf(void* buffer) {
  std::lock_guard<std::mutex> lock(engineMutex);
  auto found = liveBuffers.find(buffer);
  return found == liveBuffers.end() ? nullptr : found->second;
}

}  // namespace v8
}  // namespace fpcef
