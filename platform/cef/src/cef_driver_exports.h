// The runtime's entries for the test driver (testing/cef_test_driver.h). They are no part of CEF's
// API, and the import layer that the library links knows nothing of them: tests bind them through a
// late-bound table of their own (src/cef_test_driver_thunks.cpp, in fp_cef_testing), so that the
// shipped library carries no remote control of the browser, not even the entries' names.
#pragma once

#include <string>
#include <vector>

#include "src/cef_runtime_exports.h"
#include "testing/cef_test_driver.h"

#define FP_CEF_DRIVER_ENTRIES(X)                                                                               \
  X(void, fpcef_driver_define_page, (const std::string& u, const cef_test_driver::Page& p), (u, p))             \
  X(void, fpcef_driver_clear_pages, (), ())                                                                    \
  X(bool, fpcef_driver_navigate_frame, (int b, int64 f, const std::string& u, bool g), (b, f, u, g))           \
  X(bool, fpcef_driver_open_popup,                                                                             \
    (int b, int64 f, const std::string& u, const std::string& n, cef_window_open_disposition_t d, bool g),     \
    (b, f, u, n, d, g))                                                                                        \
  X(bool, fpcef_driver_send_to_browser, (int b, int64 f, CefRefPtr<CefProcessMessage> m), (b, f, m))           \
  X(bool, fpcef_driver_crash_render_process, (int b, cef_termination_status_t s), (b, s))                      \
  X(std::vector<std::string>, fpcef_driver_loaded_urls, (), ())                                                \
  X(std::vector<cef_test_driver::RenderMessage>, fpcef_driver_messages_to_renderer, (), ())                    \
  X(std::vector<cef_test_driver::ExecutedScript>, fpcef_driver_executed_scripts, (), ())                       \
  X(void, fpcef_driver_clear_records, (), ())                                                                  \
  X(bool, fpcef_driver_console_message,                                                                        \
    (int b, cef_log_severity_t l, const std::string& m, const std::string& s, int n), (b, l, m, s, n))         \
  X(bool, fpcef_driver_js_dialog,                                                                              \
    (int b, const std::string& o, cef_jsdialog_type_t t, const std::string& m, const std::string& p),          \
    (b, o, t, m, p))                                                                                           \
  X(bool, fpcef_driver_certificate_error, (int b, const std::string& u, cef_errorcode_t e), (b, u, e))         \
  X(bool, fpcef_driver_auth_credentials,                                                                       \
    (int b, const std::string& o, bool p, const std::string& h, int port, const std::string& r,                \
     const std::string& s),                                                                                    \
    (b, o, p, h, port, r, s))                                                                                  \
  X(bool, fpcef_driver_media_access, (int b, int64 f, const std::string& o, uint32 p), (b, f, o, p))           \
  X(bool, fpcef_driver_context_menu,                                                                           \
    (int b, int64 f, int x, int y, const std::string& l, const std::string& s), (b, f, x, y, l, s))            \
  X(bool, fpcef_driver_file_dialog,                                                                            \
    (int b, cef_file_dialog_mode_t m, const std::string& t, const std::string& d,                              \
     const std::vector<std::string>& f),                                                                       \
    (b, m, t, d, f))                                                                                           \
  X(bool, fpcef_driver_download, (int b, const std::string& u, const std::string& n, int64 t), (b, u, n, t))   \
  X(bool, fpcef_driver_open_context_menu, (int b, int64 f, const cef_test_driver::ContextMenu& m), (b, f, m))  \
  X(bool, fpcef_driver_drag_enter, (int b, const cef_test_driver::DragData& d, uint32 m), (b, d, m))           \
  X(uint32, fpcef_driver_begin_download, (int b, const cef_test_driver::Download& d), (b, d))                  \
  X(bool, fpcef_driver_step_download, (uint32 id, int64 n), (id, n))                                           \
  X(bool, fpcef_driver_finish_download, (uint32 id), (id))                                                     \
  X(std::vector<cef_test_driver::RequestRecord>, fpcef_driver_request_records, (), ())                        \
  X(cef_test_driver::ObjectCounts, fpcef_driver_dropped_callbacks, (), ())                                    \
  X(void, fpcef_driver_define_host, (const std::string& h, const std::vector<std::string>& a), (h, a))        \
  X(std::vector<cef_test_driver::CookieExtensionCall>, fpcef_driver_cookie_extension_calls, (), ())           \
  X(std::vector<cef_test_driver::ScriptInjectionCall>, fpcef_driver_script_injection_calls, (), ())           \
  X(std::vector<std::vector<std::string>>, fpcef_driver_script_injections, (bool s), (s))                      \
  X(std::vector<std::string>, fpcef_driver_callback_answers, (), ())                                           \
  X(bool, fpcef_driver_run_until_idle, (int ms), (ms))                                                         \
  X(int, fpcef_driver_live_browser_count, (), ())                                                              \
  X(int, fpcef_driver_render_process_id, (int b), (b))                                                         \
  X(bool, fpcef_driver_render_live_objects, (int b, cef_test_driver::ObjectCounts* c, int ms), (b, c, ms))     \
  X(bool, fpcef_driver_raise_render_event,                                                                     \
    (int b, int64 f, cef_test_driver::RenderEvent e, const std::string& m), (b, f, e, m))                      \
  X(std::string, fpcef_driver_write_pipe_frame, (int b, int64 f, CefRefPtr<CefProcessMessage> m), (b, f, m))     \
  X(std::string, fpcef_driver_write_pipe_answer, (int64 s, bool ok, const std::string& t), (s, ok, t))          \
  X(bool, fpcef_driver_read_pipe_frame, (const std::string& f, cef_test_driver::PipeFrame* r), (f, r))          \
  X(bool, fpcef_driver_evaluate_in_frame, (int b, int64 f, const std::string& c, std::string* r, int ms),      \
    (b, f, c, r, ms))                                                                                          \
  X(int, fpcef_driver_undeleted_objects, (), ())                                                              \
  X(cef_test_driver::ObjectCounts, fpcef_driver_live_objects, (), ())                                         \
  X(CefRefPtr<CefV8Context>, fpcef_driver_create_v8_context, (), ())                                          \
  X(bool, fpcef_driver_release_v8_context, (CefRefPtr<CefV8Context> c), (c))                                  \
  X(bool, fpcef_driver_run_v8_script,                                                                          \
    (CefRefPtr<CefV8Context> c, const std::string& s, const std::string& u, int n,                            \
     CefRefPtr<CefRenderProcessHandler> h),                                                                    \
    (c, s, u, n, h))                                                                                           \
  X(bool, fpcef_driver_attach_v8_document,                                                                     \
    (CefRefPtr<CefV8Context> c, CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f), (c, b, f))                   \
  X(bool, fpcef_driver_collect_v8_garbage, (), ())

// Every entry the runtime exports: CEF's and the driver's.
#define FP_CEF_ALL_ENTRIES(X) FP_CEF_IMPORT_ENTRIES(X) FP_CEF_DRIVER_ENTRIES(X)

namespace fpcef_driver_import {
enum Index {
#define FP_CEF_INDEX(ret, name, params, args) k_##name,
  FP_CEF_DRIVER_ENTRIES(FP_CEF_INDEX)
#undef FP_CEF_INDEX
  kCount
};
FARPROC bind(Index index);
}  // namespace fpcef_driver_import
