// Shared-memory array buffers for page script. Another process (or the host) makes a file mapping,
// duplicates its handle into this render process and tells the page the handle's value and the
// block's size; the page maps the block as an ArrayBuffer backed by a view of the mapping
// ("map2ArrayBuffer"), works on it and commits it ("commitArrayBuffer"). "processId" tells the page
// which process to duplicate handles into.
//
// A committed buffer keeps its memory: the commit flushes the view to the mapping, and the view is
// unmapped only when the engine frees the buffer, so page script that touches a committed buffer still
// reaches mapped memory (that of the mapping) and never freed address space.
#pragma once

#include <map>
#include <string>

#include <windows.h>

#include "include/cef_v8.h"

// Sets "processId", "map2ArrayBuffer" and "commitArrayBuffer" on the context's global, read-only, not
// enumerable and not deletable. Render main thread.
void installPhotoV8Functions(CefRefPtr<CefV8Context> context);

// The view of one mapped buffer and its mapping handle. All calls come on the render main thread, which
// owns the members.
class MapArrayBufferReleaser : public CefV8ArrayBufferReleaseCallback {
 public:
  MapArrayBufferReleaser(HANDLE mapping, void* view, bool closeOnRelease);

  // Flushes the view to the mapping once (a later commit does not flush again); with closeHandle, closes
  // the mapping handle if it is still open. The view stays mapped until the engine frees the buffer.
  void Commit(bool closeHandle);

  // The engine freed the buffer over buffer: unmaps the view when buffer is its base.
  void ReleaseBuffer(void* buffer) override;

  // Still mapped / still open (null once unmapped / closed).
  void* view() const { return view_; }
  HANDLE mapping() const { return mapping_; }
  bool committed() const { return committed_; }

 private:
  ~MapArrayBufferReleaser() override;

  HANDLE mapping_;
  void* view_;
  const bool closeOnRelease_;
  bool committed_ = false;

  IMPLEMENT_REFCOUNTING(MapArrayBufferReleaser);
};

// The handler behind "map2ArrayBuffer" and "commitArrayBuffer" of one context.
class PhotoCefV8Handle : public CefV8Handler {
 public:
  PhotoCefV8Handle();

  // A name outside the table sets exception to "method not founded"; true either way.
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;

 private:
  typedef void (PhotoCefV8Handle::*Method)(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval);

  // map2ArrayBuffer(handle, size, closeOnRelease): an ArrayBuffer over a read-write view of size bytes
  // from offset 0, or undefined.
  void Map2ArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval);
  // commitArrayBuffer(buffer, closeHandle): true for a buffer of map2ArrayBuffer, false otherwise.
  void CommitArrayBuffer(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval);

  const std::map<std::string, Method> methods_;

  IMPLEMENT_REFCOUNTING(PhotoCefV8Handle);
};
