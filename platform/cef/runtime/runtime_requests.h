// Requests, responses and command lines inside the runtime.
#pragma once

#include "include/cef_command_line.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

namespace fpcef {

CefRefPtr<CefRequest> CreateRequest();
CefRefPtr<CefPostData> CreatePostData();
CefRefPtr<CefPostDataElement> CreatePostDataElement();
CefRefPtr<CefResponse> CreateResponse();
CefRefPtr<CefCommandLine> CreateCommandLine();
CefRefPtr<CefRequest> CreateNavigationRequest(const CefString& url, cef_resource_type_t type,
                                              cef_transition_type_t transition, uint64 identifier);
// A request of the runtime's own with what from carries (URL, method, referrer, headers, flags, a copy
// of the body), of the given type, transition and identifier.
CefRefPtr<CefRequest> CopyRequest(CefRefPtr<CefRequest> from, cef_resource_type_t type,
                                  cef_transition_type_t transition, uint64 identifier);
// What CEF makes read-only where it hands the object to a handler; the post data follows its request.
void SetRequestReadOnly(CefRefPtr<CefRequest> request, bool read_only);
void SetResponseReadOnly(CefRefPtr<CefResponse> response, bool read_only);
void SetGlobalCommandLine(int argc, const char* const* argv);
CefRefPtr<CefCommandLine> GetGlobalCommandLine();
// The global line is writable until the application has seen it, read-only afterwards.
void SealGlobalCommandLine();
void ClearGlobalCommandLine();

}  // namespace fpcef
