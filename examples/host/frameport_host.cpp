// The sample host: lays out a simulated suite install in a temporary folder, loads the library by
// path, obtains the service through CreateJSApiCefService with the IPC module, shows what it got,
// runs CEF's life through it (sub-process entry, initialisation, a browser that loads two pages and
// opens a popup, shutdown), releases it, and prints what its client, the IPC module and the log module
// received. Like a real host it sees only the host's header set and the library's two exports (and the
// CEF runtime's driver, which plays the pages); the URL block policy's decisions are shown by
// frameport_url_block_demo.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include "host_client.h"
#include "host_output.h"
#include "core/interfaces/jsapi_host.h"
#include "navigation_tour.h"
#include "render_tour.h"
#include "suite_install.h"

namespace {

// The library beside the build's other modules: the folder given at build time, else ../modules next
// to this executable.
QString libraryPath() {
  const QString built = QStringLiteral(FRAMEPORT_MODULE_DIR "/libframeport.so");
  if (QFileInfo::exists(built)) return built;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../modules/libframeport.so");
}

QString hresult(HRESULT hr) { return QStringLiteral("0x%1").arg(uint32_t(hr), 8, 16, QLatin1Char('0')); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (const int code = runRenderSubprocess(argc, argv, QDir::cleanPath(libraryPath())); code >= 0) return code;

  fpsuite::SuiteInstall install;
  if (!install.isValid()) {
    print("cannot lay out the suite install: " + install.errorString());
    return 1;
  }
  print("suite install:  " + install.root());
  print("  configuration " + install.configPath());
  print("  registry      " + install.registryPath());

  const QString path = QDir::cleanPath(libraryPath());
  HMODULE library = LoadLibraryW(path.toStdWString().c_str());
  if (!library) {
    print(QStringLiteral("cannot load %1 (error %2)").arg(path).arg(GetLastError()));
    return 1;
  }
  auto create = procAs<CreateJSApiCefServiceFunction>(GetProcAddress(library, "CreateJSApiCefService"));
  auto setIntranet = procAs<SetIntranetFunction>(GetProcAddress(library, "SetIntranet"));
  if (!create || !setIntranet) {
    print(QStringLiteral("the library does not export %1").arg(create ? "SetIntranet" : "CreateJSApiCefService"));
    return 1;
  }
  print("loaded          " + path);

  // A host that names a missing IPC module gets nothing, and the log says why.
  IJSApiCefService* service = nullptr;
  create(0, L"/nonexistent/frameportipc.dll", true, false, &service);
  print(QStringLiteral("\nwith a missing IPC module: service %1").arg(service ? "handed out" : "not handed out"));

  const std::wstring ipc = install.ipcModulePath().toStdWString();
  create(0, ipc.c_str(), true, false, &service);
  if (!service) {
    print("no service with " + install.ipcModulePath());
    return 1;
  }
  print("with " + install.ipcModulePath() + ":");
  print(QStringLiteral("  service         %1").arg(quintptr(service), 0, 16));
  print(QStringLiteral("  startup flag    %1").arg(service->GetStartupFlag() ? "true" : "false"));
  print(QStringLiteral("  IsReady         %1 (CEF not initialised yet)").arg(hresult(service->IsReady())));
  print(QStringLiteral("  companion       ForwardQuery(41) = %1, ForwardGet() = %2")
            .arg(service->GetServiceEx()->ForwardQuery(41))
            .arg(service->GetBrowserSideService()->ForwardGet()));

  // CEF's life as the suite's browser process drives it: the sub-process entry first (-1 here: this is
  // the browser process), then CEF initialised with settings naming the install's CEF folder, its
  // message loop pumped for a moment, and shut down.
  JSApiCefMainArgs mainArgs;
  const int exitCode = service->ExecuteProcess(&mainArgs, nullptr, nullptr);
  if (exitCode >= 0) return exitCode;  // a CEF sub-process: it has run and ended
  print(QStringLiteral("  ExecuteProcess  %1 (the browser process)").arg(exitCode));
  JSApiCefSettings settings;
  settings.no_sandbox = 1;
  settings.browser_subprocess_path = QCoreApplication::applicationFilePath();
  settings.resources_dir_path = install.cefPluginDir();
  settings.locales_dir_path = install.cefPluginDir() + QStringLiteral("/locales");
  settings.root_cache_path = install.tempDir() + QStringLiteral("/cef");
  settings.cache_path = settings.root_cache_path + QStringLiteral("/cache");
  const bool initialized = service->Initialize(&mainArgs, &settings, nullptr, nullptr);
  print(QStringLiteral("  Initialize      %1 (CEF from %2)").arg(initialized ? "true" : "false", install.cefPluginDir()));
  print(QStringLiteral("  IsReady         %1").arg(hresult(service->IsReady())));
  if (initialized) showNavigationTour(service, install);
  if (initialized) showRenderTour(service);
  int pumped = 0;
  for (; pumped < 10 && SUCCEEDED(service->DoMessageLoopWork()); ++pumped) {
  }
  print(QStringLiteral("  message loop    %1 rounds of DoMessageLoopWork").arg(pumped));
  if (initialized) runBrowserPart(service);  // shuts CEF down
  print(QStringLiteral("\n  Shutdown        %1 (again: CEF is gone)").arg(hresult(service->Shutdown())));
  int64_t before = 0, after = 0;
  service->GetInitTimes(&before, &after);
  print(QStringLiteral("  init times      before %1 ms, after %2 ms since the epoch (%3 ms)")
            .arg(before)
            .arg(after)
            .arg(after - before));
  print(QStringLiteral("  IsReady         %1 (after Shutdown)").arg(hresult(service->IsReady())));

  IJSApiCefService* again = nullptr;
  create(0, ipc.c_str(), false, false, &again);
  print(QStringLiteral("  repeated call   %1").arg(again == service ? "same service" : "another service"));
  again->Release();
  print(QStringLiteral("  released        count now %1").arg(service->Release()));

  print("\nIPC module received:");
  for (const QString& call : install.ipcCalls()) print("  " + call);
  print("\nlog module received:");
  for (const fpsuite::LogLine& line : install.logLines())
    print(QStringLiteral("  %1 %2 %3").arg(line.level, -8).arg(line.name, line.message));

  // The library's own URL block policy is switched through its export; this process holds no other copy.
  setIntranet(false);
  print("\nSetIntranet(false) through the library's export");
  return 0;
}
