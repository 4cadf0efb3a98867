#include "navigation_tour.h"

#include <QFile>

#include <windows.h>

#include "cef_test_host_driver.h"
#include "desktop_url_recorder.h"
#include "host_output.h"
#include "e2e_host_client.h"
#include "suite_install.h"

namespace {

// A host client that reports the tour's block level and app id and lets every page load.
class TourHostClient : public E2EHostClient {
 public:
  int level = 0;
  HRESULT GetUrlBlockLevel(int* out) override {
    RecordingHostClient::GetUrlBlockLevel(out);
    *out = level;
    return S_OK;
  }
  HRESULT GetAppId(QString* out) override {
    RecordingHostClient::GetAppId(out);
    *out = QStringLiteral("tour");
    return S_OK;
  }
};

struct TourStop {
  int level;
  const char* url;
  const char* why;
};

// The sample rules trust trusted.example (level0) and know partner.example as low risk (level1); the
// runtime refuses to open denied.example outside the library.
const TourStop kStops[] = {
    {0, "https://trusted.example/", "a trusted host"},
    {0, "https://partner.example/", "a low-risk host at level 0"},
    {1, "https://partner.example/", "the same at level 1"},
    {3, "https://trusted.example/docs", "any host at level 3"},
    {0, "ftp://trusted.example/", "a scheme the policy does not load"},
    {0, "https://denied.example/", "an unruled host the runtime will not open"},
};

// Lets CEF finish what the last step started.
void settle() {
  if (!cef_test_host_driver::RunUntilIdle()) print(QStringLiteral("  (CEF did not settle)"));
}

// The decisions the library logged, oldest first.
QStringList decisions(const fpsuite::SuiteInstall& install) {
  QStringList reasons;
  for (const fpsuite::LogLine& line : install.logLines()) {
    const int at = line.message.lastIndexOf(QStringLiteral("reason:"));
    if (line.message.startsWith(QStringLiteral("[XCefClient::OnBeforeBrowse]")) && at >= 0)
      reasons << line.message.mid(at + 7);
  }
  return reasons;
}

}  // namespace

void showNavigationTour(IJSApiCefService* service, fpsuite::SuiteInstall& install) {
  print(QStringLiteral("\nnavigation tour (app id \"tour\"):"));
  if (!QFile::copy(QStringLiteral(FRAMEPORT_BINARY_DIR "/fixtures/urlblock/xblockhost.ini"),
                   install.xblockhostDir() + QStringLiteral("/xblockhost.ini")))
    print(QStringLiteral("  (no signed sample rules: build fp_urlblock_sample_rules)"));
  install.setConfig(QStringLiteral("xsafe/deniedHosts"), QStringList{QStringLiteral("denied.example")});
  // The suite loads its data-collection module itself; the library only finds it.
  if (!LoadLibraryW(install.dataCollectionModulePath().toStdWString().c_str()))
    print(QStringLiteral("  (no data-collection module)"));
  DesktopUrlRecorder desktop;
  for (const TourStop& stop : kStops) cef_test_host_driver::DefinePage(stop.url, cef_test_host_driver::Page());
  cef_test_host_driver::DefinePage("https://trusted.example/start", cef_test_host_driver::Page());
  TourHostClient host;
  // The browser lives in a window of the host's: destroying it ends the browser before the host client goes.
  HWND window = service->CreateHiddenWindow();
  JSApiCefWindowInfo windowInfo;
  windowInfo.parent_window = window;
  windowInfo.style = WS_CHILD | WS_VISIBLE;
  windowInfo.width = 640;
  windowInfo.height = 480;
  JSApiCefBrowserSettings settings;
  IJSApiCefBrowser* browser = nullptr;
  service->CreateBrowserSync(&windowInfo, &host, QStringLiteral("https://trusted.example/start"), &settings, nullptr,
                             nullptr, &browser);
  if (!browser) {
    print(QStringLiteral("  no browser"));
    DestroyWindow(window);
    return;
  }
  settle();
  for (const TourStop& stop : kStops) {
    host.level = stop.level;
    host.clearCalls();
    const int decided = decisions(install).size();
    // The main frame of the moment: a navigation to another site gives the browser a new one.
    IJSApiCefFrame* main = nullptr;
    browser->GetMainFrame(&main);
    if (main) {
      main->LoadURL(QString::fromLatin1(stop.url));
      main->Release();
    }
    settle();
    print(QStringLiteral("  level %1  %2  (%3): reason %4")
              .arg(stop.level)
              .arg(QLatin1String(stop.url))
              .arg(QLatin1String(stop.why))
              .arg(decisions(install).mid(decided).join(QStringLiteral(", "))));
    for (const QString& call : host.calls()) {
      if (call.startsWith(QStringLiteral("OnNavigationBlocked(")) || call.startsWith(QStringLiteral("OnBeforeBrowse(")) ||
          call.startsWith(QStringLiteral("OnLoadError(")) || call.startsWith(QStringLiteral("OnLoadEnd(")))
        print(QStringLiteral("      host told   ") + call);
    }
    for (const QString& opened : desktop.takeOpened()) print(QStringLiteral("      desktop opens ") + opened);
    for (const cef_test_host_driver::RenderMessage& message : cef_test_host_driver::MessagesToRenderer()) {
      QStringList arguments;
      for (const std::string& argument : message.arguments) arguments << QString::fromStdString(argument);
      print(QStringLiteral("      render process gets %1(%2)")
                .arg(QString::fromStdString(message.name), arguments.join(QStringLiteral(", "))));
    }
    cef_test_host_driver::ClearRecords();
  }
  browser->Release();
  DestroyWindow(window);
  settle();
  host.releaseKept();

  print(QStringLiteral("\n  data-collection module received:"));
  for (const fpsuite::DataCollectionEvent& event : install.dataCollectionEvents()) {
    QStringList fields;
    for (const auto& field : event.fields) fields << field.first + QLatin1Char('=') + field.second;
    print(QStringLiteral("    %1 %2").arg(event.event, fields.join(QStringLiteral(" "))));
  }
}
