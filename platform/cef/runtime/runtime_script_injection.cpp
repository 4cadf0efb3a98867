// The suite build's script-injection list: entries by their key (the first of five texts), each
// call recorded as it came. An entry needs all five texts and a removal its key; the list that counts
// for documents is the one the last sync left.
#include "runtime/runtime_script_injection.h"

#include <map>
#include <mutex>

#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

struct Injections {
  std::mutex mutex;
  std::vector<cef_test_driver::ScriptInjectionCall> calls;
  std::map<std::string, std::vector<std::string>> list, synced;
};

Injections& injections() {
  static Injections* i = new Injections();
  return *i;
}

std::string text(const cef_string_t* s) { return CefString(s).ToString(); }

std::vector<std::vector<std::string>> entries(const std::map<std::string, std::vector<std::string>>& list) {
  std::vector<std::vector<std::string>> out;
  for (auto& entry : list) out.push_back(entry.second);
  return out;
}

}  // namespace

std::vector<cef_test_driver::ScriptInjectionCall> ScriptInjectionCalls() {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  return i.calls;
}

std::vector<std::vector<std::string>> ScriptInjections(bool synced) {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  return entries(synced ? i.synced : i.list);
}

void ClearScriptInjectionCalls() {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.calls.clear();
}

void ResetScriptInjections() {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.list.clear();
  i.synced.clear();
}

}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY void cef_add_js_inject_info(const cef_string_t* a, const cef_string_t* b, const cef_string_t* c,
                                         const cef_string_t* d, const cef_string_t* e) {
  const std::vector<std::string> args = {text(a), text(b), text(c), text(d), text(e)};
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.calls.push_back({"add", args});
  for (const std::string& arg : args)
    if (arg.empty()) return;
  i.list[args[0]] = args;
}

FP_CEF_ENTRY void cef_remove_js_inject_info(const cef_string_t* k) {
  const std::string key = text(k);
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.calls.push_back({"remove", {key}});
  if (!key.empty()) i.list.erase(key);
}

FP_CEF_ENTRY void cef_sync_js_inject_info() {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.calls.push_back({"sync", {}});
  i.synced = i.list;
}

FP_CEF_ENTRY void cef_clear_all_js_inject_info() {
  Injections& i = injections();
  std::lock_guard<std::mutex> lock(i.mutex);
  i.calls.push_back({"clear", {}});
  i.list.clear();
}
