// V8 as the browser process sees it: it has no V8 context, so there is no current or entered
// context and no promise can be made (render processes, where V8 runs, are not built yet).
#include "runtime/runtime_entries.h"

FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_promise() { return nullptr; }
FP_CEF_ENTRY CefRefPtr<CefV8Context> fpcef_v8context_get_current() { return nullptr; }
FP_CEF_ENTRY CefRefPtr<CefV8Context> fpcef_v8context_get_entered() { return nullptr; }
FP_CEF_ENTRY bool fpcef_v8context_in_context() { return false; }
