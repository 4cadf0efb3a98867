// The test driver's entries for the resource path: the requests as sent, the callbacks dropped
// unanswered, the host table, and what the library passed to the build's cookie-manager and
// script-injection additions.
#include "runtime/runtime_cookies.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_request_context.h"
#include "runtime/runtime_resource_loader.h"
#include "runtime/runtime_script_injection.h"

using namespace fpcef;

FP_CEF_ENTRY std::vector<cef_test_driver::RequestRecord> fpcef_driver_request_records() { return RequestRecords(); }
FP_CEF_ENTRY cef_test_driver::ObjectCounts fpcef_driver_dropped_callbacks() { return DroppedCallbacks(); }
FP_CEF_ENTRY void fpcef_driver_define_host(const std::string& h, const std::vector<std::string>& a) {
  DefineHost(h, a);
}
FP_CEF_ENTRY std::vector<cef_test_driver::CookieExtensionCall> fpcef_driver_cookie_extension_calls() {
  std::vector<cef_test_driver::CookieExtensionCall> out;
  for (const auto& call : CookieExtensionCalls()) out.push_back({call.first, call.second});
  return out;
}
FP_CEF_ENTRY std::vector<cef_test_driver::ScriptInjectionCall> fpcef_driver_script_injection_calls() {
  return ScriptInjectionCalls();
}
FP_CEF_ENTRY std::vector<std::vector<std::string>> fpcef_driver_script_injections(bool synced) {
  return ScriptInjections(synced);
}
