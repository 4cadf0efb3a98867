// Browsers, frames, request contexts and the scripted outside world inside the runtime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_task.h"
#include "include/cef_menu_model.h"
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

// What crosses to the client: a fresh proxy of the object (of the one behind, for a proxy) at
// every crossing; null stays null. In: the runtime's object behind a proxy (others as they are).
CefRefPtr<CefBrowser> BrowserOut(CefRefPtr<CefBrowser> b);
CefRefPtr<CefBrowserHost> HostOut(CefRefPtr<CefBrowserHost> h);
CefRefPtr<CefFrame> FrameOut(CefRefPtr<CefFrame> f);
CefRefPtr<CefBrowser> BrowserIn(CefRefPtr<CefBrowser> b);
CefRefPtr<CefFrame> FrameIn(CefRefPtr<CefFrame> f);

// For the event drivers: a live browser, one of its frames (id <= 0: the main frame), work on a
// thread that RunUntilIdle waits for, and the record of callback answers.
CefRefPtr<CefBrowser> FindLiveBrowser(int browser_id);
CefRefPtr<CefFrame> FindLiveFrame(int browser_id, int64 frame_id);
bool RunTracked(CefThreadId thread, std::function<void()> f);
void RecordAnswer(const std::string& answer);
std::vector<std::string> Answers();
void ClearAnswers();
CefRefPtr<CefMenuModel> CreateMenuModelFor(CefRefPtr<CefMenuModelDelegate> delegate);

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
int RenderProcessId(int browser_id);
bool RenderLiveObjects(int browser_id, cef_test_driver::ObjectCounts* counts, int timeout_ms);
bool RaiseRenderEvent(int browser_id, int64 frame_id, cef_test_driver::RenderEvent event, const std::string& message);
bool EvaluateInFrame(int browser_id, int64 frame_id, const std::string& code, std::string* result, int timeout_ms);
}  // namespace driver

}  // namespace fpcef
