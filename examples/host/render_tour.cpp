#include "render_tour.h"

#include <string>

#include <windows.h>

#include "e2e_render_host.h"
#include "host_client.h"
#include "host_output.h"

namespace {

constexpr int kWaitMs = 30000;

// What code gave in the main frame's document of the browser, as JSON text, or why it did not.
QString evaluate(int browserId, const std::string& code) {
  std::string result;
  const bool ok = cef_test_host_driver::EvaluateInFrame(browserId, 0, code, &result, kWaitMs);
  return (ok ? QString() : QStringLiteral("threw ")) + QString::fromStdString(result);
}

// The page fills a block of this process: made here, duplicated into the render process, written and
// committed by page script, read back here.
void shareMemory(IJSApiCefService* service, int browserId) {
  const QString pid = evaluate(browserId, "processId");
  print("  render process  " + pid + " (the page's processId)");
  constexpr DWORD kSize = 32;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, nullptr);
  HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid.toUInt());
  HANDLE remote = nullptr;
  if (!section || !process ||
      !DuplicateHandle(GetCurrentProcess(), section, process, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    print(QStringLiteral("  shared memory   could not be given to the render process (error %1)").arg(GetLastError()));
    if (process) CloseHandle(process);
    if (section) CloseHandle(section);
    return;
  }
  const QString handle = QString::number(uint32_t(reinterpret_cast<uintptr_t>(remote)));
  print(QStringLiteral("  shared memory   %1 bytes, handle %2 in the render process").arg(kSize).arg(handle));
  IJSApiCefBrowser* browser = nullptr;
  service->GetBrowser(browserId, &browser);
  IJSApiCefFrame* frame = nullptr;
  if (browser) browser->GetMainFrame(&frame);
  if (frame) {
    frame->ExecuteJavaScript(QStringLiteral("var block = map2ArrayBuffer(%1, %2, false);"
                                            "var text = 'written by the page';"
                                            "var bytes = new Uint8Array(block);"
                                            "for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);"
                                            "var committed = commitArrayBuffer(block, true);")
                                 .arg(handle)
                                 .arg(kSize),
                             QStringLiteral("https://trusted.example/render"), 1);
    frame->Release();
  }
  if (browser) browser->Release();
  cef_test_host_driver::RunUntilIdle(kWaitMs);
  print("  page committed  " + evaluate(browserId, "committed"));
  if (const auto* view = static_cast<const char*>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, kSize))) {
    print(QStringLiteral("  read back here  '%1'").arg(QString::fromLatin1(view, int(qstrnlen(view, kSize)))));
    UnmapViewOfFile(view);
  }
  CloseHandle(process);
  CloseHandle(section);
}

}  // namespace

int runRenderSubprocess(int argc, char** argv, const QString& libraryPath) {
  if (!RenderSide::isSubprocess(argc, argv)) return -1;
  RenderSide side;
  return side.run(libraryPath);
}

void showRenderTour(IJSApiCefService* service) {
  cef_test_host_driver::Page page;
  page.title = "Render page";
  page.script = "var crossed = hostCall('from the page', 42, 2.5, [true, null], {unit: 'mm'});";
  // A host the sample rules trust, so that the URL block policy lets the page load.
  cef_test_host_driver::DefinePage("https://trusted.example/render", page);

  print("\nrender tour:");
  SampleHostClient client;
  SampleBrowser browser(service, &client);
  if (!browser.open(QStringLiteral("https://trusted.example/render"))) {
    print("  no browser");
    return;
  }
  print("  globals         " +
        evaluate(browser.id(), "['processId', 'map2ArrayBuffer', 'commitArrayBuffer', 'cefPagePerf', 'hostCall']"
                               ".map(function (n) { return n + ':' + typeof this[n]; }, this).join(' ')"));
  print("  host saw        " + evaluate(browser.id(), "hostSaw") + " (the library's globals come after its OnContextCreated)");
  print("  hostCall gave   " + evaluate(browser.id(), "crossed"));
  print("  host threw      " + evaluate(browser.id(), "try { hostCall('throw') } catch (e) { e.message }"));
  shareMemory(service, browser.id());
  browser.close();
  client.releaseKept();
}
