// The test driver's entry points, bound to the runtime module "libcef.dll" at their first call
// through a delay-load table of their own, as a second import of the same module would be: the
// notification hook is asked first, as for the import layer's table.
#include "src/cef_driver_exports.h"

FP_CEF_LATE_BOUND_TABLE(fpcef_driver_import, FP_CEF_DRIVER_ENTRIES)

namespace {
#define FP_CEF_DRIVER_THUNK(ret, name, params, args) FP_CEF_THUNK_IN(fpcef_driver_import, ret, name, params, args)
FP_CEF_DRIVER_ENTRIES(FP_CEF_DRIVER_THUNK)
#undef FP_CEF_DRIVER_THUNK
}  // namespace

namespace cef_test_driver {
void DefinePage(const std::string& url, const Page& page) { fpcef_driver_define_page(url, page); }
void ClearPages() { fpcef_driver_clear_pages(); }
bool NavigateFrame(int b, int64 f, const std::string& u, bool g) { return fpcef_driver_navigate_frame(b, f, u, g); }
bool OpenPopup(int b, int64 f, const std::string& u, const std::string& n, cef_window_open_disposition_t d, bool g) {
  return fpcef_driver_open_popup(b, f, u, n, d, g);
}
bool SendProcessMessageToBrowser(int b, int64 f, CefRefPtr<CefProcessMessage> m) {
  return fpcef_driver_send_to_browser(b, f, m);
}
bool CrashRenderProcess(int b, cef_termination_status_t s) { return fpcef_driver_crash_render_process(b, s); }
std::vector<std::string> LoadedUrls() { return fpcef_driver_loaded_urls(); }
std::vector<RenderMessage> MessagesToRenderer() { return fpcef_driver_messages_to_renderer(); }
std::vector<ExecutedScript> ExecutedScripts() { return fpcef_driver_executed_scripts(); }
void ClearRecords() { fpcef_driver_clear_records(); }
bool ShowConsoleMessage(int b, cef_log_severity_t l, const std::string& m, const std::string& s, int n) {
  return fpcef_driver_console_message(b, l, m, s, n);
}
bool ShowJSDialog(int b, const std::string& o, cef_jsdialog_type_t t, const std::string& m, const std::string& p) {
  return fpcef_driver_js_dialog(b, o, t, m, p);
}
bool RaiseCertificateError(int b, const std::string& u, cef_errorcode_t e) { return fpcef_driver_certificate_error(b, u, e); }
bool RequestAuthCredentials(int b, const std::string& o, bool p, const std::string& h, int port, const std::string& r,
                            const std::string& s) {
  return fpcef_driver_auth_credentials(b, o, p, h, port, r, s);
}
bool RequestMediaAccess(int b, int64 f, const std::string& o, uint32 p) { return fpcef_driver_media_access(b, f, o, p); }
bool OpenContextMenu(int b, int64 f, int x, int y, const std::string& l, const std::string& s) {
  return fpcef_driver_context_menu(b, f, x, y, l, s);
}
bool OpenFileDialog(int b, cef_file_dialog_mode_t m, const std::string& t, const std::string& d,
                    const std::vector<std::string>& f) {
  return fpcef_driver_file_dialog(b, m, t, d, f);
}
bool StartDownload(int b, const std::string& u, const std::string& n, int64 t) { return fpcef_driver_download(b, u, n, t); }
bool OpenContextMenu(int b, int64 f, const ContextMenu& m) { return fpcef_driver_open_context_menu(b, f, m); }
bool DragEnter(int b, const DragData& d, cef_drag_operations_mask_t m) { return fpcef_driver_drag_enter(b, d, m); }
uint32 BeginDownload(int b, const Download& d) { return fpcef_driver_begin_download(b, d); }
bool StepDownload(uint32 id, int64 n) { return fpcef_driver_step_download(id, n); }
bool FinishDownload(uint32 id) { return fpcef_driver_finish_download(id); }
bool FocusElement(int b, int64 f, const std::string& id) {
  return fpcef_driver_raise_render_event(b, f, RenderEvent::kFocusedNodeChanged, id);
}
std::vector<std::string> CallbackAnswers() { return fpcef_driver_callback_answers(); }
bool RunUntilIdle(int ms) { return fpcef_driver_run_until_idle(ms); }
int LiveBrowserCount() { return fpcef_driver_live_browser_count(); }
int RenderProcessId(int b) { return fpcef_driver_render_process_id(b); }
bool RenderLiveObjects(int b, ObjectCounts* c, int ms) { return fpcef_driver_render_live_objects(b, c, ms); }
bool RaiseRenderEvent(int b, int64 f, RenderEvent e, const std::string& m) {
  return fpcef_driver_raise_render_event(b, f, e, m);
}
bool EvaluateInFrame(int b, int64 f, const std::string& c, std::string* r, int ms) {
  return fpcef_driver_evaluate_in_frame(b, f, c, r, ms);
}
std::string WritePipeFrame(int b, int64 f, CefRefPtr<CefProcessMessage> m) { return fpcef_driver_write_pipe_frame(b, f, m); }
std::string WritePipeAnswer(int64 s, bool ok, const std::string& t) { return fpcef_driver_write_pipe_answer(s, ok, t); }
bool ReadPipeFrame(const std::string& f, PipeFrame* r) { return fpcef_driver_read_pipe_frame(f, r); }
int UndeletedObjects() { return fpcef_driver_undeleted_objects(); }
ObjectCounts LiveObjects() { return fpcef_driver_live_objects(); }
CefRefPtr<CefV8Context> CreateV8Context() { return fpcef_driver_create_v8_context(); }
bool ReleaseV8Context(CefRefPtr<CefV8Context> c) { return fpcef_driver_release_v8_context(c); }
bool RunV8Script(CefRefPtr<CefV8Context> c, const std::string& s, const std::string& u, int n,
                 CefRefPtr<CefRenderProcessHandler> h) {
  return fpcef_driver_run_v8_script(c, s, u, n, h);
}
bool AttachV8Document(CefRefPtr<CefV8Context> c, CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) {
  return fpcef_driver_attach_v8_document(c, b, f);
}
bool CollectV8Garbage() { return fpcef_driver_collect_v8_garbage(); }
std::vector<RequestRecord> RequestRecords() { return fpcef_driver_request_records(); }
ObjectCounts DroppedCallbacks() { return fpcef_driver_dropped_callbacks(); }
void DefineHost(const std::string& h, const std::vector<std::string>& a) { fpcef_driver_define_host(h, a); }
std::vector<CookieExtensionCall> CookieExtensionCalls() { return fpcef_driver_cookie_extension_calls(); }
std::vector<ScriptInjectionCall> ScriptInjectionCalls() { return fpcef_driver_script_injection_calls(); }
std::vector<std::vector<std::string>> ScriptInjections(bool synced) { return fpcef_driver_script_injections(synced); }
}  // namespace cef_test_driver
