// The suite build's script-injection list (cef_add_js_inject_info and its siblings).
#pragma once

#include <string>
#include <vector>

#include "testing/cef_test_page.h"

namespace fpcef {

// For the test driver: the calls as they came, the list now (synced: as the last sync left it),
// each entry its five texts in the order given.
std::vector<cef_test_driver::ScriptInjectionCall> ScriptInjectionCalls();
std::vector<std::vector<std::string>> ScriptInjections(bool synced);
void ClearScriptInjectionCalls();
// At CefShutdown the list goes.
void ResetScriptInjections();

}  // namespace fpcef
