// The entries of the runtime module (see src/cef_runtime_exports.h).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_render.h"
#include "runtime/runtime_request_context.h"
#include "runtime/runtime_requests.h"
#include "runtime/runtime_resource_loader.h"
#include "runtime/runtime_script_injection.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

struct Runtime {
  std::mutex mutex;
  CefRefPtr<CefApp> app;
  CefString user_agent;
  std::string subprocess_path;
};

Runtime& runtime() {
  static Runtime* r = new Runtime();
  return *r;
}

// The process's own arguments, as Windows' GetCommandLineW gives them to CEF.
std::vector<std::string> processArgs() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string cur;
  for (char c : all) {
    if (c == '\0') {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) args.push_back(cur);
  return args;
}

void initGlobalCommandLine(bool use_process_args) {
  std::vector<std::string> args = use_process_args ? processArgs() : std::vector<std::string>();
  if (!use_process_args) {
    std::vector<std::string> all = processArgs();
    if (!all.empty()) args.push_back(all[0]);
  }
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  SetGlobalCommandLine(static_cast<int>(argv.size()), argv.data());
}

class SchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    if (scheme_name.empty()) return false;
    if (!schemes_.insert(scheme_name.ToString()).second) return false;
    NoteCustomScheme(scheme_name.ToString(), options);
    return true;
  }

 private:
  std::set<std::string> schemes_;
};

// Every process registers its custom schemes once, on its main thread: a sub-process in
// CefExecuteProcess, the browser process in CefInitialize.
void registerCustomSchemes(CefRefPtr<CefApp> app) {
  if (!app) return;
  SchemeRegistrar registrar;
  app->OnRegisterCustomSchemes(&registrar);
}

}  // namespace

CefRefPtr<CefApp> RuntimeApp() {
  Runtime& r = runtime();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.app;
}

std::string SubprocessPath() {
  Runtime& r = runtime();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.subprocess_path;
}

}  // namespace fpcef

using namespace fpcef;


FP_CEF_ENTRY int fpcef_execute_process(const CefMainArgs&, CefRefPtr<CefApp> app, void*) {
  initGlobalCommandLine(true);
  CefRefPtr<CefCommandLine> cl = GetGlobalCommandLine();
  const CefString type = cl ? cl->GetSwitchValue("type") : CefString();
  if (type.empty()) {
    SealGlobalCommandLine();
    return -1;  // the browser process: go on to CefInitialize
  }
  if (app) app->OnBeforeCommandLineProcessing(type, cl);
  SealGlobalCommandLine();
  registerCustomSchemes(app);
  // A render process launched by a browser process runs until that ends it; other sub-processes
  // (and one started by hand, without a pipe) start up and end.
  const std::string pipe = cl ? cl->GetSwitchValue(kRenderPipeSwitch).ToString() : std::string();
  if (type == "renderer" && !pipe.empty()) {
    const int fd = std::atoi(pipe.c_str());
    return fd > 2 ? RunRenderProcess(app, fd) : 1;
  }
  return 0;
}

FP_CEF_ENTRY bool fpcef_initialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> app, void*) {
  if (ThreadsRunning()) return true;  // the context exists: CEF answers true and changes nothing
  initGlobalCommandLine(!settings.command_line_args_disabled);
  // A render process that skipped CefExecuteProcess would become a browser process and launch
  // render processes of its own, without end.
  for (const std::string& arg : processArgs()) {
    if (arg.rfind(std::string("--") + kRenderPipeSwitch + "=", 0) == 0) {
      std::fprintf(stderr, "libcef: CefInitialize in a render process: call CefExecuteProcess first\n");
      std::_Exit(1);
    }
  }
  // The application may change the process's command line before it is fixed.
  if (app) app->OnBeforeCommandLineProcessing(CefString(), GetGlobalCommandLine());
  OpenRequestContexts();
  registerCustomSchemes(app);
  SealGlobalCommandLine();
  {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.app = app;
    r.user_agent = CefString(&settings.user_agent);
    r.subprocess_path = CefString(&settings.browser_subprocess_path).ToString();
  }
  if (!StartThreads(app, settings.external_message_pump != 0, settings.multi_threaded_message_loop != 0)) return false;
  // On TID_UI: here, before CefInitialize returns, unless TID_UI is a thread of the runtime's own.
  CefRefPtr<CefBrowserProcessHandler> handler = app ? app->GetBrowserProcessHandler() : nullptr;
  if (handler) {
    if (settings.multi_threaded_message_loop)
      PostFunction(TID_UI, [handler] { handler->OnContextInitialized(); });
    else
      handler->OnContextInitialized();
  }
  return true;
}

// How long CefShutdown waits for render processes to end before it kills them.
constexpr int kRenderEndTimeoutMs = 10000;

FP_CEF_ENTRY void fpcef_shutdown() {
  if (!OnInitThread()) return;  // the thread that initialised CEF shuts it down
  // What was posted before shutdown runs, then the browsers left close (and what that posts runs).
  RunPendingTasks();
  CloseBrowsersForShutdown();
  // The closed browsers' requests end (their handlers hear Cancel, OnResourceLoadComplete comes).
  DrainResourceLoads();
  ShutdownBrowsers();
  StopRenderProcesses(kRenderEndTimeoutMs);
  StopThreads();
  StopResourceSequence();
  ClearGlobalCommandLine();
  CefRefPtr<CefApp> app;
  Runtime& r = runtime();
  std::lock_guard<std::mutex> lock(r.mutex);
  app.swap(r.app);
  ResetScriptInjections();
}

FP_CEF_ENTRY void fpcef_do_message_loop_work() { DoMessageLoopWork(); }
FP_CEF_ENTRY void fpcef_run_message_loop() { RunMessageLoop(); }
FP_CEF_ENTRY void fpcef_quit_message_loop() { QuitMessageLoop(); }
FP_CEF_ENTRY void fpcef_set_os_modal_loop(bool) {}
FP_CEF_ENTRY void fpcef_enable_highdpi_support() {}
FP_CEF_ENTRY bool fpcef_currently_on(CefThreadId t) { return CurrentlyOn(t); }
FP_CEF_ENTRY bool fpcef_post_task(CefThreadId t, CefRefPtr<CefTask> task) { return PostTask(t, task, 0); }
FP_CEF_ENTRY bool fpcef_post_delayed_task(CefThreadId t, CefRefPtr<CefTask> task, int64 ms) {
  return PostTask(t, task, ms);
}
FP_CEF_ENTRY CefRefPtr<CefTaskRunner> fpcef_task_runner_for_current_thread() { return TaskRunnerForCurrentThread(); }
FP_CEF_ENTRY CefRefPtr<CefTaskRunner> fpcef_task_runner_for_thread(CefThreadId t) { return TaskRunnerForThread(t); }

FP_CEF_ENTRY CefRefPtr<CefValue> fpcef_value_create() { return CreateValue(); }
FP_CEF_ENTRY CefRefPtr<CefBinaryValue> fpcef_binary_value_create(const void* d, size_t n) { return CreateBinary(d, n); }
FP_CEF_ENTRY CefRefPtr<CefDictionaryValue> fpcef_dictionary_value_create() { return CreateDictionary(); }
FP_CEF_ENTRY CefRefPtr<CefListValue> fpcef_list_value_create() { return CreateList(); }
FP_CEF_ENTRY CefRefPtr<CefProcessMessage> fpcef_process_message_create(const CefString& name) {
  return CreateProcessMessage(name);
}
FP_CEF_ENTRY CefRefPtr<CefCommandLine> fpcef_command_line_create() { return CreateCommandLine(); }
FP_CEF_ENTRY CefRefPtr<CefCommandLine> fpcef_command_line_get_global() { return GetGlobalCommandLine(); }
FP_CEF_ENTRY CefRefPtr<CefRequest> fpcef_request_create() { return CreateRequest(); }
FP_CEF_ENTRY CefRefPtr<CefPostData> fpcef_post_data_create() { return CreatePostData(); }
FP_CEF_ENTRY CefRefPtr<CefPostDataElement> fpcef_post_data_element_create() { return CreatePostDataElement(); }
FP_CEF_ENTRY CefRefPtr<CefResponse> fpcef_response_create() { return CreateResponse(); }

FP_CEF_ENTRY bool fpcef_browser_host_create_browser(const CefWindowInfo& w, CefRefPtr<CefClient> c, const CefString& u,
                                                    const CefBrowserSettings& s, CefRefPtr<CefDictionaryValue> e,
                                                    CefRefPtr<CefRequestContext> r) {
  return CreateBrowser(w, c, u, s, e, r);
}
FP_CEF_ENTRY CefRefPtr<CefBrowser> fpcef_browser_host_create_browser_sync(const CefWindowInfo& w,
                                                                          CefRefPtr<CefClient> c, const CefString& u,
                                                                          const CefBrowserSettings& s,
                                                                          CefRefPtr<CefDictionaryValue> e,
                                                                          CefRefPtr<CefRequestContext> r) {
  return CreateBrowserSync(w, c, u, s, e, r);
}
FP_CEF_ENTRY CefRefPtr<CefRequestContext> fpcef_request_context_get_global() { return GlobalRequestContext(); }
FP_CEF_ENTRY CefRefPtr<CefRequestContext> fpcef_request_context_create(const CefRequestContextSettings& s,
                                                                       CefRefPtr<CefRequestContextHandler> h) {
  return CreateRequestContext(s, h);
}
FP_CEF_ENTRY CefRefPtr<CefRequestContext> fpcef_request_context_create_shared(CefRefPtr<CefRequestContext> o,
                                                                              CefRefPtr<CefRequestContextHandler> h) {
  return CreateSharedRequestContext(o, h);
}
// Without a running CEF there is no global context: no manager, no registration.
FP_CEF_ENTRY CefRefPtr<CefCookieManager> fpcef_cookie_manager_get_global(CefRefPtr<CefCompletionCallback> c) {
  CefRefPtr<CefRequestContext> global = GlobalRequestContext();
  return global ? global->GetCookieManager(c) : nullptr;
}
FP_CEF_ENTRY bool fpcef_register_scheme_handler_factory(const CefString& s, const CefString& d,
                                                        CefRefPtr<CefSchemeHandlerFactory> f) {
  CefRefPtr<CefRequestContext> global = GlobalRequestContext();
  return global && global->RegisterSchemeHandlerFactory(s, d, f);
}
FP_CEF_ENTRY bool fpcef_clear_scheme_handler_factories() {
  CefRefPtr<CefRequestContext> global = GlobalRequestContext();
  return global && global->ClearSchemeHandlerFactories();
}

// A copy the caller frees with cef_string_userfree_utf16_free.
FP_CEF_ENTRY cef_string_userfree_t cef_get_user_agent() {
  CefString agent;
  {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    agent = r.user_agent;
  }
  return agent.DetachToUserFree();
}

FP_CEF_ENTRY void fpcef_driver_define_page(const std::string& u, const cef_test_driver::Page& p) {
  driver::DefinePage(u, p);
}
FP_CEF_ENTRY void fpcef_driver_clear_pages() { driver::ClearPages(); }
FP_CEF_ENTRY bool fpcef_driver_navigate_frame(int b, int64 f, const std::string& u, bool g) {
  return driver::NavigateFrame(b, f, u, g);
}
FP_CEF_ENTRY bool fpcef_driver_open_popup(int b, int64 f, const std::string& u, const std::string& n,
                                          cef_window_open_disposition_t d, bool g) {
  return driver::OpenPopup(b, f, u, n, d, g);
}
FP_CEF_ENTRY bool fpcef_driver_send_to_browser(int b, int64 f, CefRefPtr<CefProcessMessage> m) {
  return driver::SendToBrowser(b, f, m);
}
FP_CEF_ENTRY bool fpcef_driver_crash_render_process(int b, cef_termination_status_t s) {
  return driver::CrashRenderProcess(b, s);
}
FP_CEF_ENTRY std::vector<std::string> fpcef_driver_loaded_urls() { return driver::LoadedUrls(); }
FP_CEF_ENTRY std::vector<cef_test_driver::RenderMessage> fpcef_driver_messages_to_renderer() {
  return driver::MessagesToRenderer();
}
FP_CEF_ENTRY std::vector<cef_test_driver::ExecutedScript> fpcef_driver_executed_scripts() {
  return driver::ExecutedScripts();
}
FP_CEF_ENTRY void fpcef_driver_clear_records() { driver::ClearRecords(); }
// Idle on both sides: nothing in flight here, and every render process has answered a ping sent
// after that without sending anything else meanwhile.
FP_CEF_ENTRY bool fpcef_driver_run_until_idle(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto left = [&] {
    const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, d.count()));
  };
  auto idle = [] { return WorkInFlight() == 0; };
  for (;;) {
    if (!RunUiUntil(idle, left())) return false;
    const uint64_t traffic = RenderTraffic();
    if (PingRenderProcesses() == 0) return true;
    if (!RunUiUntil(idle, left())) return false;
    if (RenderTraffic() == traffic) return true;
  }
}
FP_CEF_ENTRY int fpcef_driver_live_browser_count() { return driver::LiveBrowserCount(); }
FP_CEF_ENTRY int fpcef_driver_render_process_id(int b) { return driver::RenderProcessId(b); }
FP_CEF_ENTRY bool fpcef_driver_render_live_objects(int b, cef_test_driver::ObjectCounts* c, int ms) {
  return driver::RenderLiveObjects(b, c, ms);
}
FP_CEF_ENTRY bool fpcef_driver_raise_render_event(int b, int64 f, cef_test_driver::RenderEvent e, const std::string& m) {
  return driver::RaiseRenderEvent(b, f, e, m);
}
FP_CEF_ENTRY bool fpcef_driver_evaluate_in_frame(int b, int64 f, const std::string& c, std::string* r, int ms) {
  return driver::EvaluateInFrame(b, f, c, r, ms);
}

namespace {
std::atomic<int> undeletedObjects{0};
}
FP_CEF_ENTRY void fpcef_note_undeleted_object() { undeletedObjects.fetch_add(1); }
FP_CEF_ENTRY int fpcef_driver_undeleted_objects() { return undeletedObjects.load(); }

// Every entry of the table, so that one without a definition fails the link (--no-undefined).
#define FP_CEF_ENTRY_ADDRESS(ret, name, params, args) reinterpret_cast<const void*>(&name),
__attribute__((used)) const void* const kEntryAddresses[] = {FP_CEF_ALL_ENTRIES(FP_CEF_ENTRY_ADDRESS)};
#undef FP_CEF_ENTRY_ADDRESS
