// Supplies a resource's response and body in place of the network. Open, Skip, Read and Cancel run in
// sequence on a thread that is neither TID_UI nor TID_IO; GetResponseHeaders runs on TID_IO.
#pragma once

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

// Goes on with a Skip that answered later: bytes_skipped > 0 skips on (or proceeds once all is
// skipped); <= 0 fails the request with ERR_REQUEST_RANGE_NOT_SATISFIABLE.
class CefResourceSkipCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int64 bytes_skipped) = 0;
};

// Goes on with a Read that answered later: bytes_read > 0 is data in the buffer Read was given
// (Read comes again), 0 completes the response, < 0 fails the request with that error code.
class CefResourceReadCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int bytes_read) = 0;
};

class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  // handle_request true and true: go on now; handle_request true and false: cancel now;
  // handle_request false and true: decide later through callback (Continue or Cancel); false and
  // false: the older ProcessRequest is called instead.
  virtual bool Open(CefRefPtr<CefRequest> /*request*/, bool& handle_request, CefRefPtr<CefCallback> /*callback*/) {
    handle_request = false;
    return false;
  }
  // Deprecated: true takes the request, and callback's Continue (also from inside this method) says
  // the headers are there; false cancels.
  virtual bool ProcessRequest(CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefCallback> /*callback*/) { return false; }
  // The response: status, MIME type and headers on response, SetError to fail; response_length -1
  // when unknown (the body is read until Read says it ended), else the body's length. A redirect:
  // redirectUrl, or a 3xx status with a Location header (either may be relative).
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) = 0;
  // Only for a request with a Range header: true with bytes_skipped > 0 skipped that much, true
  // with 0 skips later through callback, false with bytes_skipped < 0 fails with that error.
  virtual bool Skip(int64 /*bytes_to_skip*/, int64& bytes_skipped, CefRefPtr<CefResourceSkipCallback> /*callback*/) {
    bytes_skipped = ERR_FAILED;
    return false;
  }
  // true with bytes_read > 0: data (at most bytes_to_read bytes); true with 0: later through
  // callback, data_out staying valid until then; false with 0: the end; false with < 0: that error;
  // false with -1: the older ReadResponse is called instead.
  virtual bool Read(void* /*data_out*/, int /*bytes_to_read*/, int& bytes_read,
                    CefRefPtr<CefResourceReadCallback> /*callback*/) {
    bytes_read = -1;
    return false;
  }
  // Deprecated: true with bytes_read > 0: data; true with 0: callback's Continue says to call
  // again; false: the end.
  virtual bool ReadResponse(void* /*data_out*/, int /*bytes_to_read*/, int& /*bytes_read*/,
                            CefRefPtr<CefCallback> /*callback*/) {
    return false;
  }
  // The request was let go before its response was complete (the browser closed, the navigation
  // was replaced or cancelled, the runtime failed it).
  virtual void Cancel() = 0;
};
