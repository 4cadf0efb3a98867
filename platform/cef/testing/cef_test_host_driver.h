// The test driver as a host reaches it: the same remote control of the CEF runtime as
// cef_test_driver.h, in plain types, for end-to-end tests and hosts that see no CEF header. Each call
// goes to the runtime the process has loaded (the library's), binding it by its bare name when nothing
// has yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cef_test_page.h"

namespace cef_test_host_driver {

using cef_test_driver::CountOf;
using cef_test_driver::InvalidV8Calls;
using cef_test_driver::kInvalidV8Calls;
using cef_test_driver::kRouterCallsOffThread;
using cef_test_driver::kUnansweredRouterQueries;
using cef_test_driver::ContextMenu;
using cef_test_driver::Download;
using cef_test_driver::DragData;
using cef_test_driver::Certificate;
using cef_test_driver::CertificatePrincipal;
using cef_test_driver::CookieExtensionCall;
using cef_test_driver::HeaderList;
using cef_test_driver::ObjectCounts;
using cef_test_driver::Page;
using cef_test_driver::RequestRecord;
using cef_test_driver::ScriptInjectionCall;
using cef_test_driver::SubResource;

void DefinePage(const std::string& url, const Page& page);
void ClearPages();
void ClearRecords();
// disposition is a cef_window_open_disposition_t by number.
bool NavigateFrame(int browserId, int64_t frameId, const std::string& url, bool userGesture);
bool OpenPopup(int browserId, int64_t frameId, const std::string& url, const std::string& frameName,
               int disposition, bool userGesture);
bool CrashRenderProcess(int browserId, int terminationStatus);
// A message from the render process of the frame to the browser's client, its arguments strings.
bool SendProcessMessageToBrowser(int browserId, int64_t frameId, const std::string& name,
                                 const std::vector<std::string>& arguments);
bool RunUntilIdle(int timeoutMs = 10000);
std::vector<std::string> LoadedUrls();
// A message the browser process sent to a render process: its arguments as text (strings as they
// stand, ints and doubles in decimal, bools as 0/1, anything else empty).
struct RenderMessage {
  int browserId;
  int64_t frameId;
  std::string name;
  std::vector<std::string> arguments;
};
std::vector<RenderMessage> MessagesToRenderer();
int LiveBrowserCount();
ObjectCounts LiveObjects();
// Runs code in the frame's document in its render process (frameId <= 0: the main frame): true with
// the result as JSON text, false with the exception's message or why it could not run.
bool EvaluateInFrame(int browserId, int64_t frameId, const std::string& code, std::string* result,
                     int timeoutMs = 10000);
// The live objects of the browser's render process; false when it has none or did not answer.
bool RenderLiveObjects(int browserId, ObjectCounts* counts, int timeoutMs = 10000);

// The user's and the page's events, as cef_test_driver.h describes them.
// A context menu on the frame (frameId <= 0: the main frame) with every parameter as given.
bool OpenContextMenu(int browserId, int64_t frameId, const ContextMenu& menu);
// Data dragged into the browser; allowedOperations is a cef_drag_operations_mask_t by number.
bool DragEnter(int browserId, const DragData& data, uint32_t allowedOperations);
// A download that the test steps (its id; 0 for an unknown browser), its bytes arriving step by
// step, and its end for a download of unknown size; a download whose bytes are all there at once.
uint32_t BeginDownload(int browserId, const Download& download);
bool StepDownload(uint32_t downloadId, int64_t bytes);
bool FinishDownload(uint32_t downloadId);
bool StartDownload(int browserId, const std::string& url, const std::string& suggestedName, int64_t totalBytes);
// The element with that id attribute takes the focus in the frame's document (render process);
// an empty or unknown id takes it away from every node.
bool FocusElement(int browserId, int64_t frameId, const std::string& elementId);
// What the handlers answered through their callbacks, or the runtime's defaults, in order.
std::vector<std::string> CallbackAnswers();
// The resource path (see cef_test_driver.h): the host table, the requests as sent and completed,
// callbacks dropped unanswered, and what the library passed to the build's additions.
void DefineHost(const std::string& host, const std::vector<std::string>& addresses);
std::vector<RequestRecord> RequestRecords();
ObjectCounts DroppedCallbacks();
std::vector<CookieExtensionCall> CookieExtensionCalls();
std::vector<ScriptInjectionCall> ScriptInjectionCalls();
std::vector<std::vector<std::string>> ScriptInjections(bool synced);

}  // namespace cef_test_host_driver
