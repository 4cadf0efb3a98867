// Browsers, frames, request contexts and the scripted outside world inside the runtime.
#pragma once

#include "include/cef_browser.h"
#include "testing/cef_test_driver.h"

namespace fpcef {

bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extra_info,
                   CefRefPtr<CefRequestContext> request_context);
CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                                        const CefString& url, const CefBrowserSettings& settings,
                                        CefRefPtr<CefDictionaryValue> extra_info,
                                        CefRefPtr<CefRequestContext> request_context);
CefRefPtr<CefRequestContext> GlobalRequestContext();
CefRefPtr<CefRequestContext> CreateRequestContext(const CefRequestContextSettings& settings,
                                                  CefRefPtr<CefRequestContextHandler> handler);
CefRefPtr<CefRequestContext> CreateSharedRequestContext(CefRefPtr<CefRequestContext> other,
                                                        CefRefPtr<CefRequestContextHandler> handler);

namespace driver {
void DefinePage(const std::string& url, const cef_test_driver::Page& page);
void ClearPages();
bool NavigateFrame(int browser_id, int64 frame_id, const std::string& url, bool user_gesture);
bool OpenPopup(int browser_id, int64 frame_id, const std::string& url, const std::string& name,
               cef_window_open_disposition_t disposition, bool user_gesture);
bool SendToBrowser(int browser_id, int64 frame_id, CefRefPtr<CefProcessMessage> msg);
bool CrashRenderProcess(int browser_id, cef_termination_status_t status);
std::vector<std::string> LoadedUrls();
std::vector<cef_test_driver::RenderMessage> MessagesToRenderer();
std::vector<cef_test_driver::ExecutedScript> ExecutedScripts();
void ClearRecords();
int LiveBrowserCount();
}  // namespace driver

}  // namespace fpcef
