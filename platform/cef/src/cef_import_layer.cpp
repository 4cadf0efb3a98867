// The import layer: CEF's global functions, static factories and C functions, each bound to the
// runtime module "libcef.dll" at its first call through the delay-load helper. The helper asks the
// module's notification hook (__pfnDliNotifyHook2) first, then loads the bare name, and raises
// a structured exception when neither gives the runtime.
#include "include/wrapper/cef_helpers.h"
#include "src/cef_runtime_exports.h"

FP_CEF_LATE_BOUND_TABLE(fpcef_import, FP_CEF_IMPORT_ENTRIES)

// One thunk per entry: binds on first use, then calls through the table.
namespace {
FP_CEF_RUNTIME_ENTRIES(FP_CEF_THUNK)
}  // namespace

// Programs normally call this before CefInitialize, so a runtime that cannot be loaded tends to
// show up here, as the helper's exception and not as a return value.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> app, void* sandbox) {
  return fpcef_execute_process(args, app, sandbox);
}
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app, void* sandbox) {
  return fpcef_initialize(args, settings, app, sandbox);
}
// This layer neither unloads the module nor clears the table on shutdown, so addresses already
// bound stay in their slots.
void CefShutdown() { fpcef_shutdown(); }
void CefDoMessageLoopWork() { fpcef_do_message_loop_work(); }
void CefRunMessageLoop() { fpcef_run_message_loop(); }
void CefQuitMessageLoop() { fpcef_quit_message_loop(); }
void CefSetOSModalLoop(bool on) { fpcef_set_os_modal_loop(on); }
void CefEnableHighDPISupport() { fpcef_enable_highdpi_support(); }

// The message router relies on this and on CefPostTask to move its answers to TID_UI.
bool CefCurrentlyOn(CefThreadId t) { return fpcef_currently_on(t); }
bool CefPostTask(CefThreadId t, CefRefPtr<CefTask> task) { return fpcef_post_task(t, task); }
bool CefPostDelayedTask(CefThreadId t, CefRefPtr<CefTask> task, int64 ms) { return fpcef_post_delayed_task(t, task, ms); }
CefRefPtr<CefTaskRunner> CefTaskRunner::GetForCurrentThread() { return fpcef_task_runner_for_current_thread(); }
CefRefPtr<CefTaskRunner> CefTaskRunner::GetForThread(CefThreadId t) { return fpcef_task_runner_for_thread(t); }

// The factories return smart pointers by value straight from the runtime, so both sides must agree
// on the layout and reference counting of these C++ types.
CefRefPtr<CefValue> CefValue::Create() { return fpcef_value_create(); }
CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* d, size_t n) { return fpcef_binary_value_create(d, n); }
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return fpcef_dictionary_value_create(); }
CefRefPtr<CefListValue> CefListValue::Create() { return fpcef_list_value_create(); }
CefRefPtr<CefProcessMessage> CefProcessMessage::Create(const CefString& name) { return fpcef_process_message_create(name); }
CefRefPtr<CefSharedProcessMessageBuilder> CefSharedProcessMessageBuilder::Create(const CefString& name, size_t size) {
  return fpcef_shared_process_message_builder_create(name, size);
}
CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return fpcef_command_line_create(); }
CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() { return fpcef_command_line_get_global(); }
CefRefPtr<CefRequest> CefRequest::Create() { return fpcef_request_create(); }
CefRefPtr<CefPostData> CefPostData::Create() { return fpcef_post_data_create(); }
CefRefPtr<CefPostDataElement> CefPostDataElement::Create() { return fpcef_post_data_element_create(); }
CefRefPtr<CefResponse> CefResponse::Create() { return fpcef_response_create(); }

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& w, CefRefPtr<CefClient> c, const CefString& u,
                                   const CefBrowserSettings& s, CefRefPtr<CefDictionaryValue> e,
                                   CefRefPtr<CefRequestContext> r) {
  return fpcef_browser_host_create_browser(w, c, u, s, e, r);
}
CefRefPtr<CefBrowser> CefBrowserHost::CreateBrowserSync(const CefWindowInfo& w, CefRefPtr<CefClient> c,
                                                        const CefString& u, const CefBrowserSettings& s,
                                                        CefRefPtr<CefDictionaryValue> e,
                                                        CefRefPtr<CefRequestContext> r) {
  return fpcef_browser_host_create_browser_sync(w, c, u, s, e, r);
}
CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() { return fpcef_request_context_get_global(); }
CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(const CefRequestContextSettings& s,
                                                              CefRefPtr<CefRequestContextHandler> h) {
  return fpcef_request_context_create(s, h);
}
CefRefPtr<CefRequestContext> CefRequestContext::CreateContext(CefRefPtr<CefRequestContext> o,
                                                              CefRefPtr<CefRequestContextHandler> h) {
  return fpcef_request_context_create_shared(o, h);
}
CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> c) {
  return fpcef_cookie_manager_get_global(c);
}
CefRefPtr<CefMenuModel> CefMenuModel::CreateMenuModel(CefRefPtr<CefMenuModelDelegate> d) { return fpcef_menu_model_create(d); }
CefRefPtr<CefDragData> CefDragData::Create() { return fpcef_drag_data_create(); }
CefRefPtr<CefImage> CefImage::CreateImage() { return fpcef_image_create(); }
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return fpcef_v8value_create_undefined(); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return fpcef_v8value_create_null(); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool v) { return fpcef_v8value_create_bool(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 v) { return fpcef_v8value_create_int(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 v) { return fpcef_v8value_create_uint(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double v) { return fpcef_v8value_create_double(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& v) { return fpcef_v8value_create_date(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& v) { return fpcef_v8value_create_string(v); }
CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor> a, CefRefPtr<CefV8Interceptor> i) {
  return fpcef_v8value_create_object(a, i);
}
CefRefPtr<CefV8Value> cef_v8value_create_object_ex(CefRefPtr<CefV8InterceptorEx> i) {
  return fpcef_v8value_create_object_ex(i);
}
CefRefPtr<CefV8Value> CefV8Value::CreateArray(int n) { return fpcef_v8value_create_array(n); }
CefRefPtr<CefV8Value> CefV8Value::CreateArrayBuffer(void* b, size_t n, CefRefPtr<CefV8ArrayBufferReleaseCallback> r) {
  return fpcef_v8value_create_array_buffer(b, n, r);
}
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& n, CefRefPtr<CefV8Handler> h) {
  return fpcef_v8value_create_function(n, h);
}
CefRefPtr<CefV8Value> CefV8Value::CreatePromise() { return fpcef_v8value_create_promise(); }
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() { return fpcef_v8context_get_current(); }
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return fpcef_v8context_get_entered(); }
bool CefV8Context::InContext() { return fpcef_v8context_in_context(); }
CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int n) { return fpcef_v8stack_trace_get_current(n); }
bool CefRegisterSchemeHandlerFactory(const CefString& s, const CefString& d, CefRefPtr<CefSchemeHandlerFactory> f) {
  return fpcef_register_scheme_handler_factory(s, d, f);
}
bool CefClearSchemeHandlerFactories() { return fpcef_clear_scheme_handler_factories(); }
CefRefPtr<CefStreamReader> CefStreamReader::CreateForFile(const CefString& f) { return fpcef_stream_reader_for_file(f); }
CefRefPtr<CefStreamReader> CefStreamReader::CreateForData(void* d, size_t n) { return fpcef_stream_reader_for_data(d, n); }
CefRefPtr<CefStreamReader> CefStreamReader::CreateForHandler(CefRefPtr<CefReadHandler> h) {
  return fpcef_stream_reader_for_handler(h);
}
CefRefPtr<CefStreamWriter> CefStreamWriter::CreateForFile(const CefString& f) { return fpcef_stream_writer_for_file(f); }
CefRefPtr<CefStreamWriter> CefStreamWriter::CreateForHandler(CefRefPtr<CefWriteHandler> h) {
  return fpcef_stream_writer_for_handler(h);
}
CefString CefGetMimeType(const CefString& e) { return fpcef_get_mime_type(e); }
void CefGetExtensionsForMimeType(const CefString& m, std::vector<CefString>& out) {
  fpcef_get_extensions_for_mime_type(m, out);
}
CefString CefWriteJSON(CefRefPtr<CefValue> v, cef_json_writer_options_t o) { return fpcef_write_json(v, o); }
CefRefPtr<CefValue> CefParseJSON(const CefString& t, cef_json_parser_options_t o) {
  return fpcef_parse_json(t.ToString(), o, nullptr);
}
CefRefPtr<CefValue> CefParseJSON(const void* json, size_t size, cef_json_parser_options_t o) {
  if (!json || size == 0) return nullptr;
  return fpcef_parse_json(std::string(static_cast<const char*>(json), size), o, nullptr);
}
CefRefPtr<CefValue> CefParseJSONAndReturnError(const CefString& t, cef_json_parser_options_t o, CefString& error) {
  std::string message;
  CefRefPtr<CefValue> v = fpcef_parse_json(t.ToString(), o, &message);
  error = message;
  return v;
}
bool CefIsCertStatusError(cef_cert_status_t status) { return (status & 0x0000FFFF) != 0; }
void cef_internal::NoteUndeletedObject() { fpcef_note_undeleted_object(); }

// CEF's C functions (strings, times, the suite build's additions) are the runtime's too: the wrapper
// classes (CefString, CefTime, the structures) call them, and each binds at its first call.
extern "C" {
// Uses the same thunk macro as above, but outside the unnamed namespace and with C linkage,
// because the wrapper classes in other translation units must be able to link to these functions
// by their plain names.
FP_CEF_C_ENTRIES(FP_CEF_THUNK)
}
