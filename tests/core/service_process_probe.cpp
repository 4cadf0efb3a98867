// A host process that runs CEF's sub-process entry through the service, for tests that start it as a
// child: argv[1] is the IPC module's path, the further arguments are the process's own (CEF reads
// "--type" from them); with FRAMEPORT_PROBE_RAISE set, the host application's command-line hook raises
// a structured exception. Prints "hook <ready|not ready> exit <code> ready <yes|no>" (in a sub-process
// followed by Initialize's answer and the init times) and exits with the entry's exit code (101
// when the entry answered the browser process's -1, 100 when no service was handed out).
#include <cstdio>

#include <QString>

#include <windows.h>

#include "core/frameport_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "recording_host_app.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  IJSApiCefService* service = nullptr;
  CreateJSApiCefService(0, QString::fromLocal8Bit(argv[1]).toStdWString().c_str(), false, false, &service);
  if (!service) return 100;
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  RecordingHostApp app(service, !qEnvironmentVariableIsEmpty("FRAMEPORT_PROBE_RAISE"));
  const int exitCode = service->ExecuteProcess(&args, &app, nullptr);
  std::printf("hook %s exit %d ready %s", app.hookCalls == 0 ? "not called" : app.readyInHook ? "ready" : "not ready",
              exitCode, service->IsReady() == S_OK ? "yes" : "no");
  if (exitCode >= 0) {
    // A sub-process is ready: Initialize answers at once, without CEF, and the times stay 0.
    JSApiCefSettings settings;
    const bool initialized = service->Initialize(&args, &settings, nullptr, nullptr);
    int64_t before = -1, after = -1;
    service->GetInitTimes(&before, &after);
    std::printf(" initialize %s times %lld %lld", initialized ? "yes" : "no", (long long)before, (long long)after);
  }
  std::printf("\n");
  std::fflush(stdout);
  service->Release();
  return exitCode < 0 ? 101 : exitCode;
}
