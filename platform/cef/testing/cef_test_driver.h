// The outside world of the CEF runtime, scripted by tests and the sample host: pages the frames
// load, page-initiated actions (navigating a frame, opening a popup, messages from the render side,
// a render-process crash), and what the runtime received (loaded URLs, messages to the render side,
// script sent to frames). Calls are thread-safe; actions run on TID_UI like CEF's own events.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "include/cef_process_message.h"

namespace cef_test_driver {

struct Page {
  int status = 200;                 // the HTTP status of the response
  std::string title;                // empty: the title is the URL, as browsers show it
  std::string mime_type = "text/html";
  // Sub-frames the page creates once it starts loading: (frame name, URL).
  std::vector<std::pair<std::string, std::string>> sub_frames;
  std::string redirect_to;          // non-empty: the response redirects (status 302) there
  int error_code = 0;               // non-zero (a cef_errorcode_t): the load fails with it
  std::string error_text;
  // The document's markup (a frame's GetSource); empty: a minimal document with the title.
  std::string source;
  std::string text;  // the document's text (a frame's GetText)
};

// Pages by exact URL. A URL without a page fails with ERR_NAME_NOT_RESOLVED, except "about:blank".
void DefinePage(const std::string& url, const Page& page);
void ClearPages();

// Page-initiated actions; false when the browser or frame is unknown.
bool NavigateFrame(int browser_id, int64 frame_id, const std::string& url, bool user_gesture);
bool OpenPopup(int browser_id, int64 frame_id, const std::string& url, const std::string& frame_name,
               cef_window_open_disposition_t disposition, bool user_gesture);
// Delivers msg to the browser's client as coming from the render process of the frame.
bool SendProcessMessageToBrowser(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> msg);
bool CrashRenderProcess(int browser_id, cef_termination_status_t status);

// What the runtime received.
struct RenderMessage {
  int browser_id;
  int64 frame_id;
  CefRefPtr<CefProcessMessage> message;  // read-only
};
struct ExecutedScript {
  int browser_id;
  int64 frame_id;
  std::string code;
  std::string script_url;
  int start_line;
};
std::vector<std::string> LoadedUrls();  // every URL a frame committed, in order
std::vector<RenderMessage> MessagesToRenderer();
std::vector<ExecutedScript> ExecutedScripts();
void ClearRecords();

// Runs TID_UI tasks on the calling thread (which must be TID_UI) until no navigation, browser
// creation or close is in flight and no task is due. False when that did not happen within
// timeout_ms (a hang, not a normal outcome).
bool RunUntilIdle(int timeout_ms = 10000);
// Browsers alive in the runtime (created and not yet closed).
int LiveBrowserCount();

}  // namespace cef_test_driver
