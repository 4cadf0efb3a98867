// The URL block demo: the policy with the signed sample rules and a local check server, shown as a
// table of decisions. It links the library's code and drives a block manager of its own, so it never
// loads the shared library: one process holds one copy of the policy's state, the linked one.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>

#include <vector>

#include "core/interfaces/jsapi_entry.h"
#include "host_frame.h"
#include "host_output.h"
#include "suite_install.h"
#include "url_check_server.h"
#include "urlblock/XJSCefUrlBlockManager.h"

namespace {

QString reasonName(int reason) {
  static const char* const names[] = {
      "URL_BLOCK_REASON_NONE",       "URL_BLOCK_REASON_INVALID_URL",      "URL_BLOCK_REASON_DENIED",
      "URL_BLOCK_REASON_RESTRICTED", "URL_BLOCK_REASON_FORBIDDEN",        "URL_BLOCK_REASON_NOT_WEB_EXTENSION",
      "URL_BLOCK_REASON_SCHEME"};
  return reason >= 0 && reason < int(sizeof names / sizeof names[0]) ? QString::fromLatin1(names[reason])
                                                                       : QStringLiteral("?");
}

// What the browser client does with a reason before (or instead of) asking the host client.
QString clientReaction(int reason, bool isMain) {
  switch (reason) {
    case URL_BLOCK_REASON_NONE:
      return QStringLiteral("host client decides");
    case URL_BLOCK_REASON_RESTRICTED:
      return QStringLiteral("host client decides; render process restricts the frame");
    case URL_BLOCK_REASON_NOT_WEB_EXTENSION:
      return QStringLiteral("host told of the blocked navigation; cancelled");
    case URL_BLOCK_REASON_INVALID_URL:
    case URL_BLOCK_REASON_DENIED:
      if (isMain) return QStringLiteral("cancelled; opened in the desktop browser");
      break;
    default:
      if (isMain) return QStringLiteral("cancelled");
      break;
  }
  return QStringLiteral("host client decides");
}

struct Navigation {
  int level;  // the block level the host client reports for the browser
  const char* url;
  bool isMain;
};

// Prints the decisions; false (after saying why) when the rules, the module or the server are missing.
bool showUrlBlockPolicy(fpsuite::SuiteInstall& install) {
  print(QStringLiteral("\nURL block policy:"));

  const QString rules = install.xblockhostDir() + QStringLiteral("/xblockhost.ini");
  if (!QFile::copy(QStringLiteral(FRAMEPORT_BINARY_DIR "/fixtures/urlblock/xblockhost.ini"), rules)) {
    print(QStringLiteral("cannot copy the signed sample rules (target fp_urlblock_sample_rules) to ") + rules);
    return false;
  }
  print(QStringLiteral("  rules         ") + rules);
  QSettings ruleGroups(rules, QSettings::IniFormat);
  QStringList groups;
  for (const QString& group : {QStringLiteral("level0"), QStringLiteral("level1")}) {
    ruleGroups.beginGroup(group);
    groups << group + QLatin1Char(' ') + ruleGroups.childKeys().join(QStringLiteral(", "));
    ruleGroups.endGroup();
  }
  print(QStringLiteral("                ") + groups.join(QStringLiteral("; ")));

  if (!install.installFile(install.moduleDir() + QStringLiteral("/xnetwork.dll"), QStringLiteral("xnetwork.dll"))) {
    print(QStringLiteral("cannot install the network module: ") + install.errorString());
    return false;
  }
  install.setConfig(QStringLiteral("modules/xnetwork"), install.root() + QStringLiteral("/xnetwork.dll"));

  const QString serverFolder = install.tempDir() + QStringLiteral("/check-server");
  QDir().mkpath(serverFolder);
  UrlCheckServer server(serverFolder);
  if (!server.isListening()) {
    print(QStringLiteral("cannot start the check server: ") + server.errorString());
    return false;
  }
  server.setReply([](const ReceivedRequest& request) {
    return ScriptedReply::risk(request.body.contains("risky") ? 4 : 3);
  });
  install.setConfig(QStringLiteral("servers/UrlCheckHost"), server.hostAndPort());
  install.setConfig(QStringLiteral("network/extraCaFile"), server.certificatePath());
  print(QStringLiteral("  check server  https://%1, its certificate trusted through network/extraCaFile")
            .arg(server.hostAndPort()));
  print(QStringLiteral("                answers risk 4 for URLs with \"risky\", else risk 3"));

  // No browser client calls the manager on navigations yet, so the host drives one of its own here.
  XJSCefUrlBlockManager manager;
  const int browserId = 1;
  int64_t nextFrameId = 1;
  auto show = [&](const Navigation& navigation) {
    const QString url = QString::fromLatin1(navigation.url);
    HostFrame frame(nextFrameId++, navigation.isMain, url);
    const int reason = manager.CheckUrl(navigation.level, url, browserId, &frame, navigation.isMain, QString());
    print(QStringLiteral("  %1  %2 %3 %4 %5 %6")
              .arg(navigation.level, 5)
              .arg(url, -30)
              .arg(QLatin1String(navigation.isMain ? "main" : "sub"), -5)
              .arg(reason)
              .arg(reasonName(reason), -28)
              .arg(clientReaction(reason, navigation.isMain)));
    return reason;
  };
  // The manager is the linked library code, and so is the switch it reads.
  auto setIntranet = [&](bool intranet) {
    SetIntranet(intranet);
    print(QStringLiteral("  SetIntranet(%1)").arg(QLatin1String(intranet ? "true" : "false")));
  };

  // Allowed by a level0 rule, denied by a level1 rule in the main frame only, restricted and forbidden
  // by the server's answers, and a local file outside the suite's folders.
  const Navigation navigations[] = {
      {0, "https://trusted.example/", true},     {0, "https://partner.example/", true},
      {0, "https://partner.example/", false},    {2, "https://unknown.example/", true},
      {1, "https://risky.example/login", true},  {0, "file:///etc/passwd", true},
  };
  print(QStringLiteral("\n  level  url                            frame reason                         browser client"));
  std::vector<Navigation> stopped;
  for (const Navigation& navigation : navigations) {
    if (show(navigation) != URL_BLOCK_REASON_NONE) stopped.push_back(navigation);
  }
  // The intranet switch lets all of them through, and the policy is back once it is off.
  setIntranet(true);
  for (const Navigation& navigation : stopped) show(navigation);
  setIntranet(false);
  show(navigations[1]);

  print(QStringLiteral("\ncheck server received:"));
  for (const ReceivedRequest& request : server.requests()) {
    print(QStringLiteral("  %1 %2 %3")
              .arg(QString::fromLatin1(request.method), QString::fromLatin1(request.path),
                   QString::fromUtf8(request.body)));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  fpsuite::SuiteInstall install;
  if (!install.isValid()) {
    print("cannot lay out the suite install: " + install.errorString());
    return 1;
  }
  print("suite install:  " + install.root());
  return showUrlBlockPolicy(install) ? 0 : 1;
}
