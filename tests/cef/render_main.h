// The main of test binaries that host render processes: the browser side launches this same
// executable with --type=renderer, and that process runs CefExecuteProcess with the application a
// test file registered (none: a render process without a render-process handler) instead of the
// tests. A registration is a namespace-scope object:
//   const cef_test_render::RenderApp kRenderApp([] { return CefRefPtr<CefApp>(new MyRenderApp()); });
#pragma once

#include "include/cef_app.h"

namespace cef_test_render {

using AppFactory = CefRefPtr<CefApp> (*)();

struct RenderApp {
  explicit RenderApp(AppFactory factory);
};

}  // namespace cef_test_render
