// The outside world of the CEF runtime, scripted by tests and the sample host: pages the frames
// load, page-initiated actions (navigating a frame, opening a popup, messages from the render side,
// a render-process crash), and what the runtime received (loaded URLs, messages to the render side,
// script sent to frames). Calls are thread-safe; actions run on TID_UI like CEF's own events.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cef_test_page.h"
#include "include/cef_process_message.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_v8.h"

namespace cef_test_driver {

// Pages by exact URL: the content source, which serves requests of built-in schemes (http, https,
// ws, wss, ftp, file, data, about) that no resource handler or scheme handler factory took. A URL
// without a page fails with ERR_NAME_NOT_RESOLVED (ERR_FILE_NOT_FOUND for file:), except
// "about:blank" (no request at all) and data: URLs (their own body). A body is read in chunks of
// 4096 bytes; a response filter gets each chunk with an output buffer of 1024 bytes.
void DefinePage(const std::string& url, const Page& page);
void ClearPages();  // also the host table
// The addresses CefRequestContext::ResolveHost answers for host (no addresses: the host is
// forgotten); an unknown host resolves to ERR_NAME_NOT_RESOLVED.
void DefineHost(const std::string& host, const std::vector<std::string>& addresses);

// Page-initiated actions; false when the browser or frame is unknown. A navigation the frame's
// document starts has that document's origin as its initiator and its URL as the referrer.
bool NavigateFrame(int browser_id, int64 frame_id, const std::string& url, bool user_gesture);
bool OpenPopup(int browser_id, int64 frame_id, const std::string& url, const std::string& frame_name,
               cef_window_open_disposition_t disposition, bool user_gesture);
// Sends msg to the browser's client from the frame's render process (it crosses the pipe there and
// back): msg becomes invalid, and the client gets a read-only message with its contents. False for
// an invalid msg, or when the browser has no render process running.
bool SendProcessMessageToBrowser(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> msg);
// Ends the browser's render process (a real child process) the way status says: killed by
// SIGKILL, crashed by a signal of its own, abnormally with exit code 1; out of memory is a SIGKILL
// reported as such. Its end reaches OnRenderProcessTerminated; the next navigation starts a new
// one. False when the browser has no render process running.
bool CrashRenderProcess(int browser_id, cef_termination_status_t status);
// Runs code in the frame's document (frame_id <= 0: the main frame) in its render process, reached
// through the pipe, and waits up to timeout_ms for the answer: true with the result as JSON text
// ("undefined" for undefined or a function), false with the exception's message or why it could
// not run. Page globals are there once the document committed (RunUntilIdle).
bool EvaluateInFrame(int browser_id, int64 frame_id, const std::string& code, std::string* result,
                     int timeout_ms = 10000);
// The live objects of the browser's render process by kind, as LiveObjects counts them there;
// false when it has none or did not answer within timeout_ms.
bool RenderLiveObjects(int browser_id, ObjectCounts* counts, int timeout_ms = 10000);
// Render-side events without a page to cause them, raised in the frame's render process on its
// render-process handler (frame_id <= 0: the main frame). message: for kCustomFrameMessage, the
// text; for kFocusedNodeChanged, the id of the element that takes the focus (see FocusElement).
enum class RenderEvent : uint8_t { kFocusedNodeChanged, kCustomFrameNotify, kCustomFrameEvent, kCustomFrameMessage };
bool RaiseRenderEvent(int browser_id, int64 frame_id, RenderEvent event, const std::string& message = std::string());
// The element whose id attribute is element_id takes the focus in the frame's document: the
// render-process handler's OnFocusedNodeChanged gets its node, lent for the call; an empty or
// unknown id takes the focus away from every node (a null node). The document's GetFocusedNode
// answers the same later.
bool FocusElement(int browser_id, int64 frame_id, const std::string& element_id);
// The process id of the browser's render process; 0 while it is being launched or when it has none.
int RenderProcessId(int browser_id);

// The pipe from a render process as the browser side reads it, for tests of a hostile render
// process and the pipe's fuzz target. A pipe frame is one frame's bytes, without the length before
// them.
struct PipeFrame {
  enum class Kind : uint8_t { kPong, kAnswer, kMessage };
  Kind kind = Kind::kPong;
  int64 seq = 0;       // kPong, kAnswer: the ping's or the question's
  bool ok = false;     // kAnswer: a result (JSON text), else the exception's message
  std::string text;    // kAnswer
  int browser_id = 0;  // kMessage
  int64 frame_id = 0;  // kMessage
  CefRefPtr<CefProcessMessage> message;  // kMessage: read-only, as the browser's client gets it
};
// What a render process writes: a process message from one of its frames (message is sent: it
// becomes invalid; empty for an invalid message), and the answer to question seq.
std::string WritePipeFrame(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> message);
std::string WritePipeAnswer(int64 seq, bool ok, const std::string& text);
// Reads frame as the browser side reads it, acting on nothing; false when the browser side refuses
// it: malformed, of an operation a render process does not send, or past a bound (containers nested
// more than 100 deep in a message's arguments; more entries in all its lists and dictionaries than
// it has bytes, or than 65536).
bool ReadPipeFrame(const std::string& frame, PipeFrame* read);

// Events the page or the user causes, delivered to the browser's handlers like CEF's own (on
// TID_UI; authentication on TID_IO). What the handlers answer through their callbacks, or the
// runtime's default when a handler declines, is recorded as text (see CallbackAnswers).
bool ShowConsoleMessage(int browser_id, cef_log_severity_t level, const std::string& message,
                        const std::string& source, int line);
bool ShowJSDialog(int browser_id, const std::string& origin_url, cef_jsdialog_type_t type,
                  const std::string& message, const std::string& default_prompt);
bool RaiseCertificateError(int browser_id, const std::string& url, cef_errorcode_t error);
bool RequestAuthCredentials(int browser_id, const std::string& origin_url, bool is_proxy, const std::string& host,
                            int port, const std::string& realm, const std::string& scheme);
bool RequestMediaAccess(int browser_id, int64 frame_id, const std::string& origin, uint32 permissions);
bool OpenContextMenu(int browser_id, int64 frame_id, int x, int y, const std::string& link_url,
                     const std::string& selection);
bool OpenFileDialog(int browser_id, cef_file_dialog_mode_t mode, const std::string& title,
                    const std::string& default_path, const std::vector<std::string>& accept_filters);
// A context menu with every parameter as given (see ContextMenu in cef_test_page.h); the
// OpenContextMenu above is its short form (a position, a link, a selection).
bool OpenContextMenu(int browser_id, int64 frame_id, const ContextMenu& menu);
// The user drags data into the browser: OnDragEnter with read-only drag data and the allowed
// operations; answered "drag cancel" (the handler cancelled it) or "drag default".
bool DragEnter(int browser_id, const DragData& data, cef_drag_operations_mask_t allowed_operations);
// A download whose bytes are all there at once: it completes as soon as the handler gave it a path.
bool StartDownload(int browser_id, const std::string& url, const std::string& suggested_name, int64 total_bytes);
// A download that the test steps: its id (0 for an unknown browser). CanDownload, an update,
// OnBeforeDownload; once the handler continued, an update with the path. Each step, before the
// path is known or after, brings bytes (one second of transfer: the speed is bytes a second) and
// an update; the download completes when the total is there (FinishDownload: for a download of
// unknown size) and the path is known. A step or a finish is false for a download that is
// unknown, finished, refused, paused (nothing arrives while paused), or has all its bytes already.
uint32 BeginDownload(int browser_id, const Download& download);
bool StepDownload(uint32 download_id, int64 bytes);
bool FinishDownload(uint32 download_id);
// Answers in the order given, e.g. "jsdialog continue 1 text", "certificate deny",
// "auth continue user pass", "media 3", "contextmenu default 4" (the runtime showed its own menu
// of 4 items), "contextmenu run 26500" (command 26500 chosen), "contextmenu cancel" (dismissed),
// "contextmenu default command 102" (OnContextMenuCommand left it to the runtime),
// "filedialog 2 /a /b", "download refused", "download path /tmp/x.bin dialog 0", "download pause",
// "download resume", "download cancel", "download dropped" (OnBeforeDownload's callback went
// unanswered: cancelled), "drag default", "drag cancel".
std::vector<std::string> CallbackAnswers();

// What the runtime received.
struct RenderMessage {
  int browser_id;
  int64 frame_id;
  CefRefPtr<CefProcessMessage> message;  // what arrived: read-only, not the message sent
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
// Every request of a browser's resource path (navigations, sub-resources, image downloads), in the
// order they started, as sent and completed (see RequestRecord); a record is complete once
// completion is non-zero.
std::vector<RequestRecord> RequestRecords();
// Callbacks the runtime handed out that went away unanswered, by kind: "request callback"
// (OnBeforeResourceLoad), "certificate callback", "open callback", "process request callback",
// "read callback", "read response callback", "skip callback", "file dialog callback" (the dialog
// handler's, from RunFileDialog). CEF fails or cancels what each was for.
ObjectCounts DroppedCallbacks();
// What the library passed to the build's additions: the cookie manager's, and the script-injection
// functions (calls as they came; the list now, or as the last sync left it: five texts per entry).
std::vector<CookieExtensionCall> CookieExtensionCalls();
std::vector<ScriptInjectionCall> ScriptInjectionCalls();
std::vector<std::vector<std::string>> ScriptInjections(bool synced);
void ClearRecords();  // also the callback answers, request records, dropped callbacks and build-addition calls

// Runs TID_UI tasks on the calling thread (TID_UI) until no navigation, browser creation, close
// or driver event is in flight, no task is due, and every render process has handled what was sent
// to it (and what it sent back has been handled here); with a multi-threaded message loop, called from
// another thread, waits until TID_UI gets there. False when that did not happen within timeout_ms
// (a hang, not a normal outcome).
bool RunUntilIdle(int timeout_ms = 10000);
// Browsers alive in the runtime (created and not yet closed).
int LiveBrowserCount();
// The runtime's objects alive now, by kind ("browser", "frame", "browser proxy", "frame proxy",
// "value", "dictionary value", "process message", "request", "response", "callback", ...); kinds
// with none alive are left out. A test compares the counts before a browser opens and after it closed.
ObjectCounts LiveObjects();
// Objects CefDeleteOnThread could not delete because their task never ran (CEF leaks them), in
// this process since it started.
int UndeletedObjects();

// V8 in this process, for tests of V8 alone (documents' contexts live in render processes): a context is a fresh global, made on the
// calling thread, which owns the engine (as the render main thread does) while any context lives.
// Null on another thread while the engine is owned.
CefRefPtr<CefV8Context> CreateV8Context();
// Drops the context: its values become invalid, and the engine collects what only it held. False
// for a context released already, entered still, or reached from another thread.
bool ReleaseV8Context(CefRefPtr<CefV8Context> context);
// Runs script as a page does: what it throws and nothing catches goes to handler's
// OnUncaughtException (inside the context, with its browser and frame: null unless attached) with the
// exception's stack. False when it threw.
bool RunV8Script(CefRefPtr<CefV8Context> context, const std::string& code, const std::string& url, int line,
                 CefRefPtr<CefRenderProcessHandler> handler = nullptr);
// Gives an in-process context the browser and frame of a document's context (GetBrowser and
// GetFrame answer them until the context is released). False for a context released already.
bool AttachV8Document(CefRefPtr<CefV8Context> context, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
// A full collection, then what it freed is released (array buffers' release callbacks run).
bool CollectV8Garbage();

// Calls on invalid V8 objects in this process (see kInvalidV8Calls), and from an object's making on.
inline int InvalidV8Calls() { return InvalidV8Calls(LiveObjects()); }
class InvalidV8CallCount {
 public:
  InvalidV8CallCount() : seen_(InvalidV8Calls()) {}
  // Those since the last look.
  int since() {
    const int now = InvalidV8Calls();
    const int calls = now - seen_;
    seen_ = now;
    return calls;
  }

 private:
  int seen_;
};

}  // namespace cef_test_driver
