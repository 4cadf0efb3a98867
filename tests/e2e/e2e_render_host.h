// The host's half of a render process, as a host with only the host's header set writes it: an
// application whose render-process handler, in each new context, notes on the global which of the
// library's globals it could see ("hostSaw") and sets a function of the host's there ("hostCall").
// hostCall answers a text naming its arguments; called with "throw" first, it throws "host refuses".
//
// RenderSide is the start of a host's main: in a CEF sub-process (an argument "--type=...") it loads
// the library, runs the process through the service's ExecuteProcess with this application and answers
// the exit code. Its objects count their references without deleting themselves (they live as long as
// the process's main), so the counts can be read after the library let go of them.
#pragma once

#include <cstring>
#include <functional>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <windows.h>

#include "../bridge/test_host_object.h"
#include "../bridge/test_render_process_handler.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"

// "hostCall": a function the host implements for page script.
class HostCall : public TestHostObject<IJSApiCefV8Handler> {
 public:
  explicit HostCall(IJSApiCefService* const* service) : service_(service) {}

  bool Execute(const QString& name, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>& arguments,
               IJSApiCefV8Value** result, QString* exception) override {
    if (!arguments.empty() && arguments[0]->IsString() && arguments[0]->GetStringValue() == QLatin1String("throw")) {
      *exception = QStringLiteral("host refuses");
      return true;
    }
    QStringList described;
    for (IJSApiCefV8Value* argument : arguments) described << describe(argument);
    return SUCCEEDED((*service_)->CreateV8String(QStringLiteral("%1(%2)").arg(name, described.join(", ")), result));
  }

 private:
  // Only ints count as ints: a whole double is a double to the host.
  static QString describe(IJSApiCefV8Value* value) {
    if (value->IsUndefined()) return QStringLiteral("undefined");
    if (value->IsNull()) return QStringLiteral("null");
    if (value->IsBool()) return value->GetBoolValue() ? QStringLiteral("true") : QStringLiteral("false");
    if (value->IsInt()) return QStringLiteral("int %1").arg(value->GetIntValue());
    if (value->IsDouble()) return QStringLiteral("double %1").arg(value->GetDoubleValue());
    if (value->IsString()) return QStringLiteral("'%1'").arg(value->GetStringValue());
    if (value->IsArray()) {
      QStringList items;
      for (int32_t i = 0; i < value->GetArrayLength(); ++i) {
        XJSComPtr<IJSApiCefV8Value> item;
        items << (SUCCEEDED(value->GetValue(i, item.put())) && item ? describe(item.get()) : QStringLiteral("?"));
      }
      return QStringLiteral("[%1]").arg(items.join(QLatin1Char(' ')));
    }
    if (value->IsFunction()) return QStringLiteral("function");
    if (value->IsObject()) {
      std::vector<QString> keys;
      value->GetKeys(&keys);
      QStringList pairs;
      for (const QString& key : keys) {
        XJSComPtr<IJSApiCefV8Value> item;
        pairs << key + QLatin1Char(':') +
                     (SUCCEEDED(value->GetValue(key, item.put())) && item ? describe(item.get()) : QStringLiteral("?"));
      }
      return QStringLiteral("{%1}").arg(pairs.join(QLatin1Char(' ')));
    }
    return QStringLiteral("?");
  }

  IJSApiCefService* const* service_;  // the process's service, set before CEF calls
};

class RenderHost : public QuietRenderProcessHandler {
 public:
  RenderHost(IJSApiCefService* const* service, HostCall* call) : service_(service), call_(call) {}

  std::function<void()> onBrowserDestroyed;  // for a host that looks around as a browser goes

  HRESULT OnBrowserDestroyed(IJSApiCefBrowser*) override {
    if (onBrowserDestroyed) onBrowserDestroyed();
    return S_OK;
  }
  HRESULT OnContextCreated(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context* context) override {
    if (!context->Enter()) return E_FAIL;
    XJSComPtr<IJSApiCefV8Value> global;
    HRESULT hr = context->GetGlobal(global.put());
    if (SUCCEEDED(hr) && global) {
      QStringList seen;
      for (const char* name : {"processId", "map2ArrayBuffer", "commitArrayBuffer", "cefPagePerf"})
        if (global->HasValue(QLatin1String(name))) seen << QLatin1String(name);
      XJSComPtr<IJSApiCefV8Value> saw;
      XJSComPtr<IJSApiCefV8Value> function;
      hr = (*service_)->CreateV8String(seen.isEmpty() ? QStringLiteral("none") : seen.join(QLatin1Char(',')), saw.put());
      if (SUCCEEDED(hr)) hr = (*service_)->CreateV8Function(QStringLiteral("hostCall"), call_, function.put());
      if (SUCCEEDED(hr) && !(global->SetValue(QStringLiteral("hostSaw"), saw.get(), 0) &&
                             global->SetValue(QStringLiteral("hostCall"), function.get(), 0)))
        hr = E_FAIL;
    }
    context->Exit();
    return hr;
  }

 private:
  IJSApiCefService* const* service_;
  HostCall* const call_;
};

// The render process's host objects, and its run.
class RenderSide {
 public:
  static bool isSubprocess(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
      if (std::strncmp(argv[i], "--type=", 7) == 0) return true;
    return false;
  }

  // Runs the sub-process through the library at libraryPath, with the IPC module beside it; its exit
  // code, or 1 when the library or its service could not be had.
  int run(const QString& libraryPath) {
    HMODULE library = LoadLibraryW(libraryPath.toStdWString().c_str());
    if (!library) return 1;
    auto create = procAs<CreateJSApiCefServiceFunction>(GetProcAddress(library, "CreateJSApiCefService"));
    if (!create) return 1;
    const QString ipc = QFileInfo(libraryPath).absolutePath() + QStringLiteral("/frameportipc.dll");
    create(0, ipc.toStdWString().c_str(), false, false, &service_);
    if (!service_) return 1;
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    const int code = service_->ExecuteProcess(&args, &app_, nullptr);
    service_->Release();
    service_ = nullptr;
    return code < 0 ? 1 : code;
  }

  // The references the library holds on the host's objects (0 each once it let go of them).
  ULONG appRefs() const { return app_.refs() - 1; }
  ULONG handlerRefs() const { return handler_.refs() - 1; }
  ULONG callRefs() const { return call_.refs() - 1; }
  RenderHost& handler() { return handler_; }

 private:
  IJSApiCefService* service_ = nullptr;
  HostCall call_{&service_};
  RenderHost handler_{&service_, &call_};
  RenderHandlerHostApp app_{&handler_};
};
