// The entries of the runtime module "libcef.dll": one table that both the import layer (which
// binds each entry late) and the runtime (which declares every entry from it, so a definition that
// drifts from the table does not compile) expand. Objects cross as CefRefPtr (one compiler, one ABI);
// reference-counted objects made in one module are used through their virtual methods in the other.
#pragma once

#include <delayimp.h>

#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_command_line.h"
#include "include/cef_cookie.h"
#include "include/cef_drag_data.h"
#include "include/cef_menu_model.h"
#include "include/cef_parser.h"
#include "include/cef_process_message.h"
#include "include/cef_shared_process_message_builder.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_request.h"
#include "include/cef_request_context.h"
#include "include/cef_response.h"
#include "include/cef_scheme.h"
#include "include/cef_stream.h"
#include "include/cef_task.h"
#include "include/cef_v8.h"
#include "include/cef_values.h"
#include "include/internal/cef_string_types.h"
#include "include/internal/cef_time.h"
#include "testing/cef_test_driver.h"

#define FP_CEF_RUNTIME_NAME "libcef.dll"

// X(result, entry name, parameter list, argument list). FP_CEF_ALL_ENTRIES is the import table.
#define FP_CEF_RUNTIME_ENTRIES(X)                                                                              \
  X(int, fpcef_execute_process, (const CefMainArgs& a, CefRefPtr<CefApp> app, void* sb), (a, app, sb))          \
  X(bool, fpcef_initialize, (const CefMainArgs& a, const CefSettings& s, CefRefPtr<CefApp> app, void* sb),       \
    (a, s, app, sb))                                                                                           \
  X(void, fpcef_shutdown, (), ())                                                                              \
  X(void, fpcef_do_message_loop_work, (), ())                                                                  \
  X(void, fpcef_run_message_loop, (), ())                                                                      \
  X(void, fpcef_quit_message_loop, (), ())                                                                     \
  X(void, fpcef_set_os_modal_loop, (bool on), (on))                                                            \
  X(void, fpcef_enable_highdpi_support, (), ())                                                                \
  X(bool, fpcef_currently_on, (CefThreadId t), (t))                                                            \
  X(bool, fpcef_post_task, (CefThreadId t, CefRefPtr<CefTask> task), (t, task))                                \
  X(bool, fpcef_post_delayed_task, (CefThreadId t, CefRefPtr<CefTask> task, int64 ms), (t, task, ms))          \
  X(CefRefPtr<CefTaskRunner>, fpcef_task_runner_for_current_thread, (), ())                                    \
  X(CefRefPtr<CefTaskRunner>, fpcef_task_runner_for_thread, (CefThreadId t), (t))                              \
  X(CefRefPtr<CefValue>, fpcef_value_create, (), ())                                                           \
  X(CefRefPtr<CefBinaryValue>, fpcef_binary_value_create, (const void* d, size_t n), (d, n))                   \
  X(CefRefPtr<CefDictionaryValue>, fpcef_dictionary_value_create, (), ())                                      \
  X(CefRefPtr<CefListValue>, fpcef_list_value_create, (), ())                                                  \
  X(CefRefPtr<CefProcessMessage>, fpcef_process_message_create, (const CefString& name), (name))               \
  X(CefRefPtr<CefSharedProcessMessageBuilder>, fpcef_shared_process_message_builder_create,                     \
    (const CefString& name, size_t size), (name, size))                                                        \
  X(CefRefPtr<CefCommandLine>, fpcef_command_line_create, (), ())                                              \
  X(CefRefPtr<CefCommandLine>, fpcef_command_line_get_global, (), ())                                          \
  X(CefRefPtr<CefRequest>, fpcef_request_create, (), ())                                                       \
  X(CefRefPtr<CefPostData>, fpcef_post_data_create, (), ())                                                    \
  X(CefRefPtr<CefPostDataElement>, fpcef_post_data_element_create, (), ())                                     \
  X(CefRefPtr<CefResponse>, fpcef_response_create, (), ())                                                     \
  X(bool, fpcef_browser_host_create_browser,                                                                   \
    (const CefWindowInfo& w, CefRefPtr<CefClient> c, const CefString& u, const CefBrowserSettings& s,          \
     CefRefPtr<CefDictionaryValue> e, CefRefPtr<CefRequestContext> r),                                         \
    (w, c, u, s, e, r))                                                                                        \
  X(CefRefPtr<CefBrowser>, fpcef_browser_host_create_browser_sync,                                             \
    (const CefWindowInfo& w, CefRefPtr<CefClient> c, const CefString& u, const CefBrowserSettings& s,          \
     CefRefPtr<CefDictionaryValue> e, CefRefPtr<CefRequestContext> r),                                         \
    (w, c, u, s, e, r))                                                                                        \
  X(CefRefPtr<CefRequestContext>, fpcef_request_context_get_global, (), ())                                    \
  X(CefRefPtr<CefRequestContext>, fpcef_request_context_create,                                                \
    (const CefRequestContextSettings& s, CefRefPtr<CefRequestContextHandler> h), (s, h))                       \
  X(CefRefPtr<CefRequestContext>, fpcef_request_context_create_shared,                                         \
    (CefRefPtr<CefRequestContext> o, CefRefPtr<CefRequestContextHandler> h), (o, h))                           \
  X(CefRefPtr<CefCookieManager>, fpcef_cookie_manager_get_global, (CefRefPtr<CefCompletionCallback> c), (c))   \
  X(CefRefPtr<CefMenuModel>, fpcef_menu_model_create, (CefRefPtr<CefMenuModelDelegate> d), (d))                \
  X(CefRefPtr<CefDragData>, fpcef_drag_data_create, (), ())                                                    \
  X(bool, fpcef_register_scheme_handler_factory,                                                               \
    (const CefString& s, const CefString& d, CefRefPtr<CefSchemeHandlerFactory> f), (s, d, f))                 \
  X(bool, fpcef_clear_scheme_handler_factories, (), ())                                                        \
  X(CefString, fpcef_get_mime_type, (const CefString& e), (e))                                                 \
  X(CefRefPtr<CefStreamReader>, fpcef_stream_reader_for_file, (const CefString& f), (f))                      \
  X(CefRefPtr<CefStreamReader>, fpcef_stream_reader_for_data, (void* d, size_t n), (d, n))                     \
  X(CefRefPtr<CefStreamReader>, fpcef_stream_reader_for_handler, (CefRefPtr<CefReadHandler> h), (h))          \
  X(CefRefPtr<CefStreamWriter>, fpcef_stream_writer_for_file, (const CefString& f), (f))                      \
  X(CefRefPtr<CefStreamWriter>, fpcef_stream_writer_for_handler, (CefRefPtr<CefWriteHandler> h), (h))         \
  X(void, fpcef_get_extensions_for_mime_type, (const CefString& m, std::vector<CefString>& out), (m, out))      \
  X(CefString, fpcef_write_json, (CefRefPtr<CefValue> v, cef_json_writer_options_t o), (v, o))                 \
  X(CefRefPtr<CefValue>, fpcef_parse_json, (const std::string& t, cef_json_parser_options_t o, std::string* e), \
    (t, o, e))                                                                                                 \
  X(void, fpcef_note_undeleted_object, (), ())                                                                 \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_undefined, (), ())                                            \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_null, (), ())                                                 \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_bool, (bool v), (v))                                          \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_int, (int32 v), (v))                                          \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_uint, (uint32 v), (v))                                        \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_double, (double v), (v))                                      \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_date, (const CefTime& v), (v))                                \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_string, (const CefString& v), (v))                            \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_object,                                                        \
    (CefRefPtr<CefV8Accessor> a, CefRefPtr<CefV8Interceptor> i), (a, i))                                       \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_object_ex, (CefRefPtr<CefV8InterceptorEx> i), (i))            \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_array, (int n), (n))                                          \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_array_buffer,                                                  \
    (void* b, size_t n, CefRefPtr<CefV8ArrayBufferReleaseCallback> r), (b, n, r))                              \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_function, (const CefString& n, CefRefPtr<CefV8Handler> h),    \
    (n, h))                                                                                                    \
  X(CefRefPtr<CefV8Value>, fpcef_v8value_create_promise, (), ())                                              \
  X(CefRefPtr<CefV8Context>, fpcef_v8context_get_current, (), ())                                             \
  X(CefRefPtr<CefV8Context>, fpcef_v8context_get_entered, (), ())                                             \
  X(bool, fpcef_v8context_in_context, (), ())                                                                 \
  X(CefRefPtr<CefV8StackTrace>, fpcef_v8stack_trace_get_current, (int n), (n))

// CEF's C functions: the runtime exports them under their own names (declared in include/), and the
// import layer defines them in the importing module with C linkage, bound late like every entry.
#define FP_CEF_C_ENTRIES(X)                                                                                    \
  X(int, cef_string_wide_set, (const wchar_t* src, size_t n, cef_string_wide_t* out, int copy),               \
    (src, n, out, copy))                                                                                       \
  X(int, cef_string_utf8_set, (const char* src, size_t n, cef_string_utf8_t* out, int copy), (src, n, out, copy)) \
  X(int, cef_string_utf16_set, (const char16* src, size_t n, cef_string_utf16_t* out, int copy),              \
    (src, n, out, copy))                                                                                       \
  X(void, cef_string_wide_clear, (cef_string_wide_t* s), (s))                                                  \
  X(void, cef_string_utf8_clear, (cef_string_utf8_t* s), (s))                                                  \
  X(void, cef_string_utf16_clear, (cef_string_utf16_t* s), (s))                                                \
  X(int, cef_string_wide_cmp, (const cef_string_wide_t* a, const cef_string_wide_t* b), (a, b))                \
  X(int, cef_string_utf8_cmp, (const cef_string_utf8_t* a, const cef_string_utf8_t* b), (a, b))                \
  X(int, cef_string_utf16_cmp, (const cef_string_utf16_t* a, const cef_string_utf16_t* b), (a, b))             \
  X(int, cef_string_wide_to_utf8, (const wchar_t* src, size_t n, cef_string_utf8_t* out), (src, n, out))       \
  X(int, cef_string_utf8_to_wide, (const char* src, size_t n, cef_string_wide_t* out), (src, n, out))          \
  X(int, cef_string_wide_to_utf16, (const wchar_t* src, size_t n, cef_string_utf16_t* out), (src, n, out))     \
  X(int, cef_string_utf16_to_wide, (const char16* src, size_t n, cef_string_wide_t* out), (src, n, out))       \
  X(int, cef_string_utf8_to_utf16, (const char* src, size_t n, cef_string_utf16_t* out), (src, n, out))        \
  X(int, cef_string_utf16_to_utf8, (const char16* src, size_t n, cef_string_utf8_t* out), (src, n, out))       \
  X(int, cef_string_ascii_to_wide, (const char* src, size_t n, cef_string_wide_t* out), (src, n, out))         \
  X(int, cef_string_ascii_to_utf16, (const char* src, size_t n, cef_string_utf16_t* out), (src, n, out))       \
  X(cef_string_userfree_utf16_t, cef_string_userfree_utf16_alloc, (void), ())                                  \
  X(void, cef_string_userfree_utf16_free, (cef_string_userfree_utf16_t s), (s))                                \
  X(int, cef_time_to_timet, (const cef_time_t* t, time_t* out), (t, out))                                     \
  X(int, cef_time_from_timet, (time_t t, cef_time_t* out), (t, out))                                          \
  X(int, cef_time_to_doublet, (const cef_time_t* t, double* out), (t, out))                                   \
  X(int, cef_time_from_doublet, (double t, cef_time_t* out), (t, out))                                        \
  X(int, cef_time_now, (cef_time_t* out), (out))                                                              \
  X(int, cef_time_delta, (const cef_time_t* a, const cef_time_t* b, long long* delta), (a, b, delta))         \
  X(void, cef_add_js_inject_info,                                                                              \
    (const cef_string_t* a, const cef_string_t* b, const cef_string_t* c, const cef_string_t* d,              \
     const cef_string_t* e),                                                                                   \
    (a, b, c, d, e))                                                                                           \
  X(void, cef_remove_js_inject_info, (const cef_string_t* key), (key))                                         \
  X(void, cef_sync_js_inject_info, (void), ())                                                                 \
  X(void, cef_clear_all_js_inject_info, (void), ())                                                            \
  X(cef_string_userfree_t, cef_get_user_agent, (void), ())

// The test driver's entries: bound through the same table, but thunked in their own object file, so
// a module that does not call the driver does not carry it.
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
  X(std::vector<std::string>, fpcef_driver_callback_answers, (), ())                                           \
  X(bool, fpcef_driver_run_until_idle, (int ms), (ms))                                                         \
  X(int, fpcef_driver_live_browser_count, (), ())                                                              \
  X(int, fpcef_driver_render_process_id, (int b), (b))                                                         \
  X(bool, fpcef_driver_render_live_objects, (int b, cef_test_driver::ObjectCounts* c, int ms), (b, c, ms))     \
  X(bool, fpcef_driver_raise_render_event,                                                                     \
    (int b, int64 f, cef_test_driver::RenderEvent e, const std::string& m), (b, f, e, m))                      \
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
  X(bool, fpcef_driver_collect_v8_garbage, (), ())                                                           \
  X(std::vector<cef_test_driver::RequestRecord>, fpcef_driver_request_records, (), ())                        \
  X(cef_test_driver::ObjectCounts, fpcef_driver_dropped_callbacks, (), ())                                    \
  X(void, fpcef_driver_define_host, (const std::string& h, const std::vector<std::string>& a), (h, a))        \
  X(std::vector<cef_test_driver::CookieExtensionCall>, fpcef_driver_cookie_extension_calls, (), ())           \
  X(std::vector<cef_test_driver::ScriptInjectionCall>, fpcef_driver_script_injection_calls, (), ())           \
  X(std::vector<std::vector<std::string>>, fpcef_driver_script_injections, (bool s), (s))

#define FP_CEF_ALL_ENTRIES(X) FP_CEF_RUNTIME_ENTRIES(X) FP_CEF_C_ENTRIES(X) FP_CEF_DRIVER_ENTRIES(X)

// The import layer's binding of one entry (index into FP_CEF_ALL_ENTRIES) and the thunk shape: the
// runtime's entries get thunks of C++ linkage, local to the import layer; CEF's C functions get
// theirs with C linkage, under the names include/ declares.
namespace fpcef_import {
enum Index {
#define FP_CEF_INDEX(ret, name, params, args) k_##name,
  FP_CEF_ALL_ENTRIES(FP_CEF_INDEX)
#undef FP_CEF_INDEX
  kCount
};
FARPROC bind(Index index);
}  // namespace fpcef_import

#define FP_CEF_THUNK(ret, name, params, args)                                             \
  ret name params {                                                                       \
    typedef ret(*Entry) params;                                                           \
    typedef void (*Generic)();                                                            \
    return reinterpret_cast<Entry>(reinterpret_cast<Generic>(fpcef_import::bind(fpcef_import::k_##name))) args; \
  }
