// Release of a host object on a chosen CEF thread. The host holds a handle (XJSDeleteOnThread<N>)
// with no methods; the handle holds the one reference to a holder (XJSCefDeleteOnThread<N>) whose
// deletion CEF's traits send to thread N, and the holder holds the host object. So when the host
// lets go of the handle, on any thread, the host object's Release runs on thread N: at once when
// the handle goes there, else in a task posted to N behind what is queued there already. A task
// that never runs (thread N stopped) leaves the holder, and so the host object, alive, as CEF does.
//   IJSApiCefDeleteOnThread* handle = createDeleteOnThread(TID_IO, object);  // count 1, the caller's
#pragma once

#include <windows.h>

#include "include/base/cef_ref_counted.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_service.h"
#include "core/query_interface.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_helpers.h"

template <CefThreadId N>
class XJSCefDeleteOnThread : public base::RefCountedThreadSafe<XJSCefDeleteOnThread<N>, CefDeleteOnThread<N>> {
 public:
  // Takes a reference to object (none for null); the count starts at 0, the first holder's.
  explicit XJSCefDeleteOnThread(IUnknown* object) : object_(XJSComPtr<IUnknown>::retain(object)) {}

 private:
  friend struct CefDeleteOnThread<N>;
  // Runs on thread N only; releases the host object there.
  ~XJSCefDeleteOnThread() = default;

  XJSComPtr<IUnknown> object_;  // set once at creation, released by the destructor on N
};

template <CefThreadId N>
class XJSDeleteOnThread : public IJSApiCefDeleteOnThread {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return queryInterfaceOf(static_cast<IJSApiCefDeleteOnThread*>(this), riid, ppv);
  }

 protected:
  explicit XJSDeleteOnThread(scoped_refptr<XJSCefDeleteOnThread<N>> holder) : holder_(std::move(holder)) {}
  // Drops the holder's last reference, on whatever thread the host released the handle.
  virtual ~XJSDeleteOnThread() = default;

 private:
  const scoped_refptr<XJSCefDeleteOnThread<N>> holder_;
};

// A new handle releasing object on CEF thread `thread` (TID_UI .. TID_RENDERER); count 1, the
// receiver's. object may be null: the handle then has nothing to release.
IJSApiCefDeleteOnThread* createDeleteOnThread(CefThreadId thread, IUnknown* object);
