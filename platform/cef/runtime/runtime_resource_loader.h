// CEF's resource path: every request of a browser (navigation or sub-resource) asks the client's
// handlers in CEF's order and on CEF's threads, and is served by a resource handler, a scheme
// handler factory of the browser's request context, or the content source (the test driver's pages).
//
// Per request, on TID_IO unless said otherwise:
//   GetResourceRequestHandler of the client's request handler, else of the request context's
//     handler (once per request; the request read-only), GetCookieAccessFilter
//   per leg (the first, each redirect, each restart): CanSendCookie for each stored cookie the URL
//     matches (allowed ones go into the Cookie header), OnBeforeResourceLoad (the request writable;
//     RV_CONTINUE_ASYNC waits for its callback; a changed URL is a redirect)
//   GetResourceHandler, else the context's scheme handler factory for the scheme (and the domain of
//     a standard scheme), else the content source for built-in schemes; nobody for a request that
//     disabled default handling: cancelled; an unknown scheme: OnProtocolExecution (navigations),
//     then ERR_UNKNOWN_URL_SCHEME
//   a resource handler: Open (or ProcessRequest) on the resource sequence, GetResponseHeaders on
//     TID_IO, Skip for a Range request and Read (or ReadResponse) on the sequence, with their
//     callbacks; Cancel on the sequence when the runtime lets it go before its response is complete
//   the response: CanSaveCookie for each Set-Cookie; a redirect: OnResourceRedirect (the new URL may
//     change; a navigation asks OnBeforeBrowse on TID_UI before it goes on), else OnResourceResponse
//     (true restarts the request), GetResourceResponseFilter and its InitFilter; a navigation commits
//     (TID_UI) before its body is read
//   the body through the filter (output in pieces smaller than the input), then
//     OnResourceLoadComplete, once per request, also for failed and abandoned ones.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "include/cef_request.h"
#include "include/cef_response.h"
#include "testing/cef_test_page.h"

namespace fpcef {

class Browser;
class Frame;
class ResourceLoad;

// A sequence of its own, neither TID_UI nor TID_IO nor any other named thread, as CEF's resource
// handlers get. At CefShutdown DrainResourceLoads runs it and CEF's threads until neither has work
// left (browsers closed meanwhile cancel their loads); StopResourceSequence ends it afterwards.
bool PostToResourceSequence(std::function<void()> f);
void DrainResourceLoads();
void StopResourceSequence();

struct LoadSpec {
  CefRefPtr<Browser> browser;
  bool main_frame = true;      // the browser's main frame at each step (a commit may replace it)
  CefRefPtr<Frame> frame;      // else this frame
  CefRefPtr<CefRequest> request;  // the runtime's request, kept through redirects and restarts
  bool navigation = false;
  std::string initiator;       // the origin of the document that started it; empty: the browser
  bool cookies = true;         // sends and saves cookies (not for a favicon)
};

struct LoadResult {
  int error = 0;  // a cef_errorcode_t; 0: loaded
  std::string error_text;
  CefRefPtr<CefResponse> response;
  std::string body;  // what the document received
  cef_test_driver::Page page;  // the content source's page, or one made from the handler's response
};

// TID_UI, for the load's owner.
struct LoadEvents {
  // A navigation's redirect to url: go on with follow(true) (after OnBeforeBrowse), follow(false)
  // cancels.
  std::function<void(const std::string& url, std::function<void(bool)> follow)> redirect;
  // The response is there: a navigation commits, then read_body() reads the body.
  std::function<void(const LoadResult& headers, std::function<void()> read_body)> response;
  // The end, after OnResourceLoadComplete.
  std::function<void(const LoadResult& result)> done;
};

// Starts a load on TID_IO.
std::shared_ptr<ResourceLoad> StartLoad(LoadSpec spec, LoadEvents events);
// The load's frame commits its document: the frame's earlier loads (the main frame's: every load of
// the browser) are abandoned.
void CommitLoad(const std::shared_ptr<ResourceLoad>& load);
// Cancels what is left of the load (its owner has gone, the navigation was replaced); its handler
// hears Cancel, OnResourceLoadComplete comes with UR_CANCELED, and done with ERR_ABORTED.
void AbandonLoad(const std::shared_ptr<ResourceLoad>& load);
// The browser closed: every load it has is abandoned.
void AbandonBrowserLoads(int browser_id);

// The origin of a URL as request_initiator gives it ("https://a.example:8443"); empty for none.
std::string OriginOf(const std::string& url);

// For the test driver: the requests as sent, the callbacks dropped unanswered by kind.
std::vector<cef_test_driver::RequestRecord> RequestRecords();
cef_test_driver::ObjectCounts DroppedCallbacks();
void CountDroppedCallback(const std::string& kind);
void ClearLoadRecords();

}  // namespace fpcef
