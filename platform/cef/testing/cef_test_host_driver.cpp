#include "cef_test_host_driver.h"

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
bool RunUntilIdle(int timeoutMs) { return cef_test_driver::RunUntilIdle(timeoutMs); }
std::vector<std::string> LoadedUrls() { return cef_test_driver::LoadedUrls(); }
int LiveBrowserCount() { return cef_test_driver::LiveBrowserCount(); }
ObjectCounts LiveObjects() { return cef_test_driver::LiveObjects(); }

}  // namespace cef_test_host_driver
