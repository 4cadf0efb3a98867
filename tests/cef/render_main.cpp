// See render_main.h. The runtime is bound only in a sub-process: a test binary's own process makes
// its first CEF call when its tests do.
#include <gtest/gtest.h>

#include <cstring>

#include "render_main.h"

namespace cef_test_render {
namespace {
AppFactory registered = nullptr;
}  // namespace

RenderApp::RenderApp(AppFactory factory) { registered = factory; }

}  // namespace cef_test_render

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--type=", 7) != 0) continue;
    CefMainArgs args;
    CefRefPtr<CefApp> app = cef_test_render::registered ? cef_test_render::registered() : nullptr;
    const int code = CefExecuteProcess(args, app, nullptr);
    return code < 0 ? 1 : code;  // a sub-process never goes on to the tests
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
