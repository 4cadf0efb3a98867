// Shared-memory array buffers for page script. Another process (or the host) makes a file mapping,
// duplicates its handle into this render process and tells the page the handle's value and the
// block's size; the page maps the block as an ArrayBuffer backed by a view of the mapping
// ("map2ArrayBuffer"), works on it and commits it ("commitArrayBuffer"). "processId" tells the page
// which process to duplicate handles into.
//
// A committed buffer keeps its memory: the commit flushes the view to the mapping, and the view is
// unmapped only when the engine frees the buffer, so page script that touches a committed buffer still
// reaches mapped memory (that of the mapping) and never freed address space.
//
// What page script may reach. The handle arrives as a plain number, and a handle value that is valid
// in the process cannot be told apart from one the page was never meant to see (on Windows neither):
// any page that may call these functions can map any section this process holds. So:
// - a frame that the browser side restricted (XJSRestrictedFrames) gets none of it: map2ArrayBuffer
//   answers undefined and commitArrayBuffer false there, judged for the frame of the functions and for
//   the frame whose script called them;
// - each handle has at most one owner of its close. The live buffers mapped from one open handle share
//   one record of it: a handle that a live buffer holds for closing (closeOnRelease) is refused by a
//   further map, a commit or release closes it at most once for all of them, and once closed a buffer
//   never closes that value again (the process may have handed it out for another object meanwhile).
//   A map that fails, CEF refusing the buffer included, closes nothing.
#pragma once

#include <map>
#include <string>

#include <windows.h>

#include "core/XJSRestrictedFrames.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

// Sets "processId", "map2ArrayBuffer" and "commitArrayBuffer" on the context's global, read-only, not
// enumerable and not deletable. frame is the context's document's (null for a context of no frame,
// which nothing restricts); restricted is the record that judges frames (null: nothing is restricted).
// Render main thread.
void installPhotoV8Functions(CefRefPtr<CefV8Context> context, CefRefPtr<CefFrame> frame,
                             CefRefPtr<XJSRestrictedFrames> restricted);

// The open mapping handle behind live buffers; shared by every live buffer mapped from it.
struct XJSMappedHandle;

// The view of one mapped buffer and its share of the mapping handle. All calls come on the render main
// thread, which owns the members.
class MapArrayBufferReleaser : public CefV8ArrayBufferReleaseCallback {
 public:
  // handle: the record taken for this buffer; closeOnRelease: the buffer holds the handle for closing.
  MapArrayBufferReleaser(XJSMappedHandle* handle, void* view, bool closeOnRelease);

  // Flushes the view to the mapping once (a later commit does not flush again); with closeHandle, closes
  // the mapping handle if it is still open. The view stays mapped until the engine frees the buffer.
  void Commit(bool closeHandle);

  // The engine freed the buffer over buffer: unmaps the view when buffer is its base.
  void ReleaseBuffer(void* buffer) override;

  // The buffer was never made: its view goes, and its share of the handle is given back without
  // closing anything.
  void Abandon();

  // Still mapped / still open (null once unmapped / closed).
  void* view() const { return view_; }
  HANDLE mapping() const;
  bool committed() const { return committed_; }

 private:
  ~MapArrayBufferReleaser() override;

  XJSMappedHandle* handle_;  // null once given back
  void* view_;
  const bool closeOnRelease_;
  bool committed_ = false;

  IMPLEMENT_REFCOUNTING(MapArrayBufferReleaser);
};

// The handler behind "map2ArrayBuffer" and "commitArrayBuffer" of one context.
class PhotoCefV8Handle : public CefV8Handler {
 public:
  // frame: the context's document's, judged by restricted at every call (either may be null).
  PhotoCefV8Handle(CefRefPtr<CefFrame> frame, CefRefPtr<XJSRestrictedFrames> restricted);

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
  // The functions' frame or the frame whose script runs (the entered context's) is restricted.
  bool CallerRestricted() const;

  const std::map<std::string, Method> methods_;
  const CefRefPtr<CefFrame> frame_;
  const CefRefPtr<XJSRestrictedFrames> restricted_;

  IMPLEMENT_REFCOUNTING(PhotoCefV8Handle);
};
