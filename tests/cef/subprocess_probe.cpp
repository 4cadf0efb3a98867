// A process of the application started as CEF starts its sub-processes (--type=...): it runs
// CefExecuteProcess and writes what its application was asked, one "key=value" a line, to the file
// named by --record=, then ends with CefExecuteProcess's answer as its exit code.
#include <cstdio>
#include <cstring>
#include <string>

#include "include/cef_app.h"

namespace {

class ProbeApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine>) override {
    process_type = type.ToString();
  }
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override {
    ++scheme_calls;
    added = registrar->AddCustomScheme("probe", 0);
  }
  std::string process_type = "unset";
  int scheme_calls = 0;
  bool added = false;
  IMPLEMENT_REFCOUNTING(ProbeApp);
};

}  // namespace

int main(int argc, char** argv) {
  std::string record;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--record=", 9) == 0) record = argv[i] + 9;
  }
  CefRefPtr<ProbeApp> app = new ProbeApp();
  CefMainArgs args;
  const int code = CefExecuteProcess(args, app.get(), nullptr);
  if (FILE* out = std::fopen(record.c_str(), "w")) {
    std::fprintf(out, "exit=%d\ntype=%s\nscheme_calls=%d\nadded=%d\n", code, app->process_type.c_str(),
                 app->scheme_calls, app->added ? 1 : 0);
    std::fclose(out);
  }
  return code < 0 ? 100 : code;
}
