#include "core/PhotoCefV8Handle.h"

namespace {

const cef_v8_propertyattribute_t kFixedGlobal = static_cast<cef_v8_propertyattribute_t>(
    V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);

}  // namespace

void installPhotoV8Functions(CefRefPtr<CefV8Context> context) {
  if (!context || !context->Enter()) return;
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (global) {
    CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle;
    global->SetValue("processId", CefV8Value::CreateUInt(GetCurrentProcessId()), kFixedGlobal);
    global->SetValue("map2ArrayBuffer", CefV8Value::CreateFunction("map2ArrayBuffer", handler), kFixedGlobal);
    global->SetValue("commitArrayBuffer", CefV8Value::CreateFunction("commitArrayBuffer", handler), kFixedGlobal);
  }
  context->Exit();
}

MapArrayBufferReleaser::MapArrayBufferReleaser(HANDLE mapping, void* view, bool closeOnRelease)
    : mapping_(mapping), view_(view), closeOnRelease_(closeOnRelease) {}

MapArrayBufferReleaser::~MapArrayBufferReleaser() {
  // A buffer whose engine went without freeing it still gives its view back.
  if (view_) UnmapViewOfFile(view_);
  if (closeOnRelease_ && mapping_) CloseHandle(mapping_);
}

void MapArrayBufferReleaser::Commit(bool closeHandle) {
  if (view_ && !committed_) {
    FlushViewOfFile(view_, 0);
    committed_ = true;
  }
  if (closeHandle && mapping_) {
    CloseHandle(mapping_);
    mapping_ = nullptr;
  }
}

void MapArrayBufferReleaser::ReleaseBuffer(void* buffer) {
  if (!view_ || buffer != view_) return;
  UnmapViewOfFile(view_);
  view_ = nullptr;
}

PhotoCefV8Handle::PhotoCefV8Handle()
    : methods_{{"map2ArrayBuffer", &PhotoCefV8Handle::Map2ArrayBuffer},
               {"commitArrayBuffer", &PhotoCefV8Handle::CommitArrayBuffer}} {}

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

void PhotoCefV8Handle::Map2ArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval) {
  retval = CefV8Value::CreateUndefined();
  if (arguments.size() < 3) return;
  const uint32 size = arguments[1]->GetUIntValue();  // 0 for a non-number
  if (size == 0 || !arguments[2]->IsBool()) return;
  const uint32 handleValue = arguments[0]->GetUIntValue();
  if (handleValue == 0) return;
  HANDLE mapping = reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(handleValue));
  // FILE_MAP_WRITE is read and write; it asks no more of the handle than that.
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
  if (!view) return;
  CefRefPtr<MapArrayBufferReleaser> releaser = new MapArrayBufferReleaser(mapping, view, arguments[2]->GetBoolValue());
  CefRefPtr<CefV8Value> buffer = CefV8Value::CreateArrayBuffer(view, size, releaser);
  if (buffer) retval = buffer;
}

void PhotoCefV8Handle::CommitArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval) {
  retval = CefV8Value::CreateBool(false);
  if (arguments.size() < 2) return;
  if (!arguments[0]->IsArrayBuffer() || !arguments[1]->IsBool()) return;
  // Only a buffer of map2ArrayBuffer carries a mapping; any other release callback is not touched.
  CefRefPtr<CefV8ArrayBufferReleaseCallback> callback = arguments[0]->GetArrayBufferReleaseCallback();
  auto* releaser = dynamic_cast<MapArrayBufferReleaser*>(callback.get());
  if (!releaser) return;
  releaser->Commit(arguments[1]->GetBoolValue());
  retval = CefV8Value::CreateBool(true);
}
