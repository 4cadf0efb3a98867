// The JavaScript engine behind CEF's V8 classes: one engine context per process, owned by the
// thread that created the first V8 context (the render main thread), torn down when the last V8
// context is released. Everything here runs on that thread unless it says otherwise.
#pragma once

// The engine's stack roots link themselves into the context by address, which the compiler takes
// for a dangling pointer.
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#include <jsapi.h>
#include <jsfriendapi.h>

#include <memory>
#include <set>
#include <string>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

namespace fpcef {
namespace v8 {

class ContextState;

// A value's hold on the engine: a root that is dropped when its context is released (the value
// then answers as invalid), and handed back to the engine's thread when released elsewhere.
class ValueRoot {
 public:
  ValueRoot(std::shared_ptr<ContextState> context, JS::HandleValue value);
  ~ValueRoot();
  ValueRoot(const ValueRoot&) = delete;
  ValueRoot& operator=(const ValueRoot&) = delete;

  // On the engine's thread, with the context alive; null otherwise.
  JS::PersistentRootedValue* get() const;
  const std::shared_ptr<ContextState>& context() const { return context_; }
  void drop();  // the context goes: the root goes with it

 private:
  std::shared_ptr<ContextState> context_;
  JS::PersistentRootedValue* root_;  // engine thread only
};

class ContextState {
 public:
  ContextState(JSContext* cx, JSObject* global);
  ~ContextState();

  JSObject* global() const { return global_ ? global_->get() : nullptr; }
  bool alive() const { return global_ != nullptr; }
  void Release();  // drops the global and every value root of the context
  // With the engine mutex held (a holder may be released on another thread).
  void Track(ValueRoot* root) { roots_.insert(root); }
  void Untrack(ValueRoot* root) { roots_.erase(root); }
  CefRefPtr<CefV8Context> Handle();  // the CEF object for this state (a fresh one each time)
  // A document's context in a render process: its browser and frame (render side objects),
  // dropped with the context.
  void SetDocument(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
    browser_ = browser;
    frame_ = frame;
  }
  CefRefPtr<CefBrowser> browser() const { return global_ ? browser_ : nullptr; }
  CefRefPtr<CefFrame> frame() const { return global_ ? frame_ : nullptr; }

 private:
  std::unique_ptr<JS::PersistentRootedObject> global_;
  std::set<ValueRoot*> roots_;
  CefRefPtr<CefBrowser> browser_;  // engine thread
  CefRefPtr<CefFrame> frame_;      // engine thread
};

// The engine context when called on its thread; null otherwise (no engine, or another thread).
JSContext* EngineOnThisThread();
// CEF's rule for its V8 objects: "Do not call any other methods if this method [IsValid] returns
// false". Such a call is counted for the test driver (LiveObjects, "invalid V8 call") and answered
// with the empty value; Refused() is true (and counts) when valid is false.
bool Refused(bool valid);
// The V8 context the code running now belongs to (the realm's global), else the last entered one.
std::shared_ptr<ContextState> CurrentContext();
// The context of a global (null when the global is not one of ours).
std::shared_ptr<ContextState> ContextOfGlobal(JSObject* global);
// Entered contexts: a stack per engine. Leaving the outermost one runs the promise jobs.
void PushEntered(const std::shared_ptr<ContextState>& context);
void PopEntered();
bool InAnyContext();
// Whether context is entered on this thread: by Enter, by script running in it, or by a native call
// of its realm.
bool IsEntered(const std::shared_ptr<ContextState>& context);
// The state behind a context made here; null for any other object.
std::shared_ptr<ContextState> StateOf(const CefRefPtr<CefV8Context>& context);
// Native calls in progress (a handler, accessor or interceptor running under script).
struct NativeScope {
  NativeScope();
  ~NativeScope();
};
bool InsideNative();
// Runs queued promise jobs and releases array buffers the engine has freed, when no script runs.
void RunCheckpoint();
// Deferred work from other threads (value roots released off the engine's thread).
void DropRootLater(JS::PersistentRootedValue* root);

// Exceptions: takes the pending one (its message, position and stack) and clears it.
struct TakenException {
  CefRefPtr<CefV8Exception> exception;
  CefRefPtr<CefV8StackTrace> stack;
};
TakenException TakePendingException(JSContext* cx, const std::u16string* source = nullptr, int first_line = 1);
// Throws an Error with message into the running script.
void ThrowError(JSContext* cx, const CefString& message);
CefRefPtr<CefV8StackTrace> StackFromSavedFrame(JSContext* cx, JS::HandleObject saved_frame, int frame_limit);

// Values.
CefRefPtr<CefV8Value> WrapValue(JSContext* cx, JS::HandleValue value);
// A value's engine value; false for a value that is null, invalid or of another engine.
bool UnwrapValue(JSContext* cx, const CefRefPtr<CefV8Value>& value, JS::MutableHandleValue out);
std::u16string ToUtf16(const CefString& s);
CefString FromJSString(JSContext* cx, JSString* s);
bool IdToName(JSContext* cx, JS::HandleId id, CefString* name);

// Objects made here: their native data (accessor, interceptors, handler, user data).
struct ObjectData {
  CefRefPtr<CefV8Accessor> accessor;
  CefRefPtr<CefV8Interceptor> interceptor;
  CefRefPtr<CefV8InterceptorEx> interceptor_ex;
  CefRefPtr<CefV8Handler> handler;
  CefString function_name;
  CefRefPtr<CefBaseRefCounted> user_data;
  int external_memory = 0;
};
// Finalizers hand data here; it is deleted (releasing the host's objects) at the next checkpoint.
void ReleaseDataLater(ObjectData* data);
// The data of an object made here (through a proxy's target or a function's holder); else null.
ObjectData* DataOf(JSObject* object);
JSObject* NewPlainObject(JSContext* cx, std::unique_ptr<ObjectData> data);
JSObject* NewInterceptedObject(JSContext* cx, std::unique_ptr<ObjectData> data);
JSObject* NewFunction(JSContext* cx, std::unique_ptr<ObjectData> data);
bool DefineAccessorProperty(JSContext* cx, JS::HandleObject object, const CefString& key, unsigned attrs);

// Array buffers with a release callback: the engine frees them (on any thread), the callback runs
// on the engine's thread at the next checkpoint.
JSObject* NewExternalArrayBuffer(JSContext* cx, void* buffer, size_t length,
                                 CefRefPtr<CefV8ArrayBufferReleaseCallback> callback);
CefRefPtr<CefV8ArrayBufferReleaseCallback> ReleaseCallbackOf(void* buffer);

// A render process's document context: GetBrowser/GetFrame answer these until it is released.
bool AttachDocument(CefRefPtr<CefV8Context> context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);

}  // namespace v8
}  // namespace fpcef
