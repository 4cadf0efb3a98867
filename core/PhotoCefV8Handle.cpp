#include "core/PhotoCefV8Handle.h"

#include <mutex>

namespace {

const cef_v8_propertyattribute_t kFixedGlobal = static_cast<cef_v8_propertyattribute_t>(
    V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);

}  // namespace

// One open mapping handle that live buffers hold. Guarded by the table's mutex.
struct XJSMappedHandle {
  explicit XJSMappedHandle(HANDLE value) : handle(value) {}
  const HANDLE handle;
  int buffers = 0;         // live buffers over it
  bool closeHeld = false;  // one of them closes it when it is freed
  bool open = true;        // false once a buffer of it closed it
};

namespace {

// The process's open handles that live buffers hold, by value. A closed handle leaves the table at
// once, under the same lock as its close, so that a later map of the same value (the process may
// reuse it for another object) starts a record of its own that no earlier buffer can close.
class MappedHandleTable {
 public:
  // The record for one more buffer of handle; null when a live buffer holds it for closing already.
  XJSMappedHandle* Take(HANDLE handle, bool closeOnRelease) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = open_.find(handle);
    XJSMappedHandle* record = found == open_.end() ? nullptr : found->second;
    if (record && record->closeHeld) return nullptr;
    if (!record) {
      record = new XJSMappedHandle(handle);
      open_[handle] = record;
    }
    if (closeOnRelease) record->closeHeld = true;
    ++record->buffers;
    return record;
  }
  // Closes the handle unless a buffer of it already did.
  void Close(XJSMappedHandle* record) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked(record);
  }
  // A buffer of the record goes: it closes the handle first when close is set, and gives back the
  // close it held when holdsClose is.
  void Drop(XJSMappedHandle* record, bool holdsClose, bool close) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (close) CloseLocked(record);
    if (holdsClose) record->closeHeld = false;
    if (--record->buffers > 0) return;
    if (record->open) open_.erase(record->handle);
    delete record;
  }
  HANDLE OpenHandle(const XJSMappedHandle* record) {
    std::lock_guard<std::mutex> lock(mutex_);
    return record->open ? record->handle : nullptr;
  }

 private:
  void CloseLocked(XJSMappedHandle* record) {
    if (!record->open) return;
    CloseHandle(record->handle);
    record->open = false;
    open_.erase(record->handle);
  }

  std::mutex mutex_;
  std::map<HANDLE, XJSMappedHandle*> open_;  // guarded by mutex_; records whose handle is open
};

MappedHandleTable& mappedHandles() {
  static MappedHandleTable* const table = new MappedHandleTable;  // buffers may go at the process's end
  return *table;
}

}  // namespace

void installPhotoV8Functions(CefRefPtr<CefV8Context> context, CefRefPtr<CefFrame> frame,
                             CefRefPtr<XJSRestrictedFrames> restricted) {
  // CEF: no method but IsValid of a context that is no longer valid.
  if (!context || !context->IsValid() || !context->Enter()) return;
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (global) {
    CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle(frame, restricted);
    global->SetValue("processId", CefV8Value::CreateUInt(GetCurrentProcessId()), kFixedGlobal);
    global->SetValue("map2ArrayBuffer", CefV8Value::CreateFunction("map2ArrayBuffer", handler), kFixedGlobal);
    global->SetValue("commitArrayBuffer", CefV8Value::CreateFunction("commitArrayBuffer", handler), kFixedGlobal);
  }
  context->Exit();
}

MapArrayBufferReleaser::MapArrayBufferReleaser(XJSMappedHandle* handle, void* view, bool closeOnRelease)
    : handle_(handle), view_(view), closeOnRelease_(closeOnRelease) {}

MapArrayBufferReleaser::~MapArrayBufferReleaser() {
  // A buffer whose engine went without freeing it still gives its view back.
  if (view_) UnmapViewOfFile(view_);
  if (handle_) mappedHandles().Drop(handle_, closeOnRelease_, closeOnRelease_);
}

HANDLE MapArrayBufferReleaser::mapping() const { return handle_ ? mappedHandles().OpenHandle(handle_) : nullptr; }

void MapArrayBufferReleaser::Commit(bool closeHandle) {
  if (view_ && !committed_) {
    FlushViewOfFile(view_, 0);
    committed_ = true;
  }
  if (closeHandle && handle_) mappedHandles().Close(handle_);
}

void MapArrayBufferReleaser::ReleaseBuffer(void* buffer) {
  if (!view_ || buffer != view_) return;
  UnmapViewOfFile(view_);
  view_ = nullptr;
}

void MapArrayBufferReleaser::Abandon() {
  if (view_) UnmapViewOfFile(view_);
  view_ = nullptr;
  if (handle_) mappedHandles().Drop(handle_, closeOnRelease_, false);
  handle_ = nullptr;
}

PhotoCefV8Handle::PhotoCefV8Handle(CefRefPtr<CefFrame> frame, CefRefPtr<XJSRestrictedFrames> restricted)
    : methods_{{"map2ArrayBuffer", &PhotoCefV8Handle::Map2ArrayBuffer},
               {"commitArrayBuffer", &PhotoCefV8Handle::CommitArrayBuffer}},
      frame_(frame),
      restricted_(restricted) {}

bool PhotoCefV8Handle::Execute(const CefString& name, CefRefPtr<CefV8Value> /*object*/,
                               const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
                               CefString& exception) {
  auto method = methods_.find(name.ToString());
  if (method == methods_.end()) {
    exception = "method not founded";
    return true;
  }
  (this->*method->second)(arguments, retval);
  return true;
}

bool PhotoCefV8Handle::CallerRestricted() const {
  if (!restricted_) return false;
  if (restricted_->IsFrameRestricted(frame_)) return true;
  // Script of another frame that reached these functions (a parent scripting its child) is judged too.
  CefRefPtr<CefV8Context> entered = CefV8Context::GetEnteredContext();
  CefRefPtr<CefFrame> caller = entered ? entered->GetFrame() : nullptr;
  return caller && restricted_->IsFrameRestricted(caller);
}

void PhotoCefV8Handle::Map2ArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval) {
  retval = CefV8Value::CreateUndefined();
  if (arguments.size() < 3) return;
  const uint32 size = arguments[1]->GetUIntValue();  // 0 for a non-number
  if (size == 0 || !arguments[2]->IsBool()) return;
  const uint32 handleValue = arguments[0]->GetUIntValue();
  if (handleValue == 0 || CallerRestricted()) return;
  HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handleValue));
  const bool closeOnRelease = arguments[2]->GetBoolValue();
  XJSMappedHandle* handle = mappedHandles().Take(mapping, closeOnRelease);
  if (!handle) return;
  // FILE_MAP_WRITE is read and write; it asks no more of the handle than that.
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
  CefRefPtr<MapArrayBufferReleaser> releaser = new MapArrayBufferReleaser(handle, view, closeOnRelease);
  CefRefPtr<CefV8Value> buffer = view ? CefV8Value::CreateArrayBuffer(view, size, releaser) : nullptr;
  if (!buffer) {
    releaser->Abandon();
    return;
  }
  retval = buffer;
}

void PhotoCefV8Handle::CommitArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval) {
  retval = CefV8Value::CreateBool(false);
  if (arguments.size() < 2) return;
  if (!arguments[0]->IsArrayBuffer() || !arguments[1]->IsBool()) return;
  // Only a buffer of map2ArrayBuffer carries a mapping; any other release callback is not touched.
  CefRefPtr<CefV8ArrayBufferReleaseCallback> callback = arguments[0]->GetArrayBufferReleaseCallback();
  auto* releaser = dynamic_cast<MapArrayBufferReleaser*>(callback.get());
  if (!releaser || CallerRestricted()) return;
  releaser->Commit(arguments[1]->GetBoolValue());
  retval = CefV8Value::CreateBool(true);
}
