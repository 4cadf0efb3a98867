#include "cef_test_host_driver.h"

#include <utility>

#include "include/cef_values.h"
#include "testing/cef_test_driver.h"

namespace cef_test_host_driver {

void DefinePage(const std::string& url, const Page& page) { cef_test_driver::DefinePage(url, page); }
void ClearPages() { cef_test_driver::ClearPages(); }
void ClearRecords() { cef_test_driver::ClearRecords(); }
bool NavigateFrame(int browserId, int64_t frameId, const std::string& url, bool userGesture) {
  return cef_test_driver::NavigateFrame(browserId, frameId, url, userGesture);
}
bool OpenPopup(int browserId, int64_t frameId, const std::string& url, const std::string& frameName,
               int disposition, bool userGesture) {
  return cef_test_driver::OpenPopup(browserId, frameId, url, frameName,
                                    static_cast<cef_window_open_disposition_t>(disposition), userGesture);
}
bool CrashRenderProcess(int browserId, int terminationStatus) {
  return cef_test_driver::CrashRenderProcess(browserId, static_cast<cef_termination_status_t>(terminationStatus));
}
bool SendProcessMessageToBrowser(int browserId, int64_t frameId, const std::string& name,
                                 const std::vector<std::string>& arguments) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  CefRefPtr<CefListValue> list = message->GetArgumentList();
  for (size_t i = 0; i < arguments.size(); ++i) list->SetString(i, arguments[i]);
  return cef_test_driver::SendProcessMessageToBrowser(browserId, frameId, message);
}
bool RunUntilIdle(int timeoutMs) { return cef_test_driver::RunUntilIdle(timeoutMs); }
std::vector<std::string> LoadedUrls() { return cef_test_driver::LoadedUrls(); }
std::vector<RenderMessage> MessagesToRenderer() {
  std::vector<RenderMessage> messages;
  for (const cef_test_driver::RenderMessage& sent : cef_test_driver::MessagesToRenderer()) {
    RenderMessage message{sent.browser_id, sent.frame_id, sent.message->GetName().ToString(), {}};
    CefRefPtr<CefListValue> list = sent.message->GetArgumentList();
    for (size_t i = 0; list && i < list->GetSize(); ++i) {
      switch (list->GetType(i)) {
        case VTYPE_STRING:
          message.arguments.push_back(list->GetString(i).ToString());
          break;
        case VTYPE_INT:
          message.arguments.push_back(std::to_string(list->GetInt(i)));
          break;
        case VTYPE_DOUBLE:
          message.arguments.push_back(std::to_string(list->GetDouble(i)));
          break;
        case VTYPE_BOOL:
          message.arguments.push_back(list->GetBool(i) ? "1" : "0");
          break;
        default:
          message.arguments.emplace_back();
          break;
      }
    }
    messages.push_back(std::move(message));
  }
  return messages;
}
int LiveBrowserCount() { return cef_test_driver::LiveBrowserCount(); }
ObjectCounts LiveObjects() { return cef_test_driver::LiveObjects(); }
bool EvaluateInFrame(int browserId, int64_t frameId, const std::string& code, std::string* result, int timeoutMs) {
  return cef_test_driver::EvaluateInFrame(browserId, frameId, code, result, timeoutMs);
}
bool RenderLiveObjects(int browserId, ObjectCounts* counts, int timeoutMs) {
  return cef_test_driver::RenderLiveObjects(browserId, counts, timeoutMs);
}

bool OpenContextMenu(int browserId, int64_t frameId, const ContextMenu& menu) {
  return cef_test_driver::OpenContextMenu(browserId, frameId, menu);
}
bool DragEnter(int browserId, const DragData& data, uint32_t allowedOperations) {
  return cef_test_driver::DragEnter(browserId, data, static_cast<cef_drag_operations_mask_t>(allowedOperations));
}
uint32_t BeginDownload(int browserId, const Download& download) {
  return cef_test_driver::BeginDownload(browserId, download);
}
bool StepDownload(uint32_t downloadId, int64_t bytes) { return cef_test_driver::StepDownload(downloadId, bytes); }
bool FinishDownload(uint32_t downloadId) { return cef_test_driver::FinishDownload(downloadId); }
bool StartDownload(int browserId, const std::string& url, const std::string& suggestedName, int64_t totalBytes) {
  return cef_test_driver::StartDownload(browserId, url, suggestedName, totalBytes);
}
bool FocusElement(int browserId, int64_t frameId, const std::string& elementId) {
  return cef_test_driver::FocusElement(browserId, frameId, elementId);
}
std::vector<std::string> CallbackAnswers() { return cef_test_driver::CallbackAnswers(); }
void DefineHost(const std::string& host, const std::vector<std::string>& addresses) {
  cef_test_driver::DefineHost(host, addresses);
}
std::vector<RequestRecord> RequestRecords() { return cef_test_driver::RequestRecords(); }
ObjectCounts DroppedCallbacks() { return cef_test_driver::DroppedCallbacks(); }
std::vector<CookieExtensionCall> CookieExtensionCalls() { return cef_test_driver::CookieExtensionCalls(); }
std::vector<ScriptInjectionCall> ScriptInjectionCalls() { return cef_test_driver::ScriptInjectionCalls(); }
std::vector<std::vector<std::string>> ScriptInjections(bool synced) { return cef_test_driver::ScriptInjections(synced); }

}  // namespace cef_test_host_driver
