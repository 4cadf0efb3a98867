#include "urlblock/url_allow_lists.h"

#include <QDir>
#include <QSet>

#include <windows.h>

#include <mutex>
#include <vector>

#include "xrt.h"

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QDir::separator(); }

// The absolute, native, long form of a folder below base; empty when base is unset.
QString folderRoot(const QString& base, const QString& below) {
  if (base.isEmpty()) return QString();
  const QString absolute = QDir::cleanPath(QDir(base + below).absolutePath());
  return toLongPathName(QDir::toNativeSeparators(absolute));
}

}  // namespace

bool isAllowedScheme(const QString& scheme) {
  static const QSet<QString> schemes = {
      QStringLiteral("vranivo"),        QStringLiteral("vraapp"),
      QStringLiteral("vralink"),        QStringLiteral("vratilocloudsvr"),
      QStringLiteral("vratilo"),        QStringLiteral("vrazu"),
      QStringLiteral("vrapvx"),         QStringLiteral("vrapdf"),
      QStringLiteral("vrawebstartuptilo"), QStringLiteral("vrawebstartupzu"),
      QStringLiteral("vrawebstartuppvx"), QStringLiteral("vracustomprotocol"),
      QStringLiteral("vraxz"),          QStringLiteral("qzo"),
      QStringLiteral("xmeeting"),       QStringLiteral("tilodocs"),
      QStringLiteral("devtools"),       QStringLiteral("chrome"),
      QStringLiteral("view-source"),    QStringLiteral("chrome-error"),
      QStringLiteral("mailto"),         QStringLiteral("qrc"),
  };
  return schemes.contains(scheme.toLower());
}

bool isRestrictedContainer(const QString& appId) {
  static const QSet<QString> containers = {
      QStringLiteral("xloginwebviewcontainer"),
      QStringLiteral("xwebshapeosrcefhandler"),
      QStringLiteral("xwebshapecefhandler"),
  };
  return containers.contains(appId);
}

QString toLongPathName(const QString& path) {
  // The system call reads the path up to its first NUL: it would expand a shorter path than this one.
  if (path.contains(QChar(0))) return path;
  const std::wstring shortPath = path.toStdWString();
  const DWORD needed = GetLongPathNameW(shortPath.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 1, L'\0');
  const DWORD written = GetLongPathNameW(shortPath.c_str(), buffer.data(), needed);
  if (written == 0 || written >= needed + 1) return path;
  return QString::fromWCharArray(buffer.data(), static_cast<int>(written));
}

QString pluginPlatformProductName() {
  static const QString stored = xrt::xcmc::value(QStringLiteral("PluginPlatformProductName"), QStringLiteral("value"));
  return stored.isEmpty() ? QStringLiteral("tilo") : stored;
}

const QStringList& allowedFileRoots() {
  static const QStringList roots = [] {
    const QString home = xrt::xcmc::support(QStringLiteral("PDFJsAddonsPath")) ? QStringLiteral("/pdf")
                                                                               : QStringLiteral("/tilo");
    const QString corvaneHome = xrt::dirs::corvaneHome();
    const QString launch = xrt::dirs::launchPath();
    return QStringList{
        launch.isEmpty() ? QString() : toLongPathName(QDir::toNativeSeparators(launch)),
        folderRoot(corvaneHome, QLatin1Char('/') + pluginPlatformProductName() + QStringLiteral("/addons/pool/win-i386")),
        folderRoot(corvaneHome, QStringLiteral("/tilo/webaddons")),
        folderRoot(corvaneHome, home + QStringLiteral("/jsaddons")),
        folderRoot(xrt::dirs::officeData(false), QString()),
    };
  }();
  return roots;
}

bool pathIsUnderRoot(const QString& path, const QString& root) {
  if (root.isEmpty() || !path.startsWith(root, Qt::CaseInsensitive)) return false;
  return path.size() == root.size() || isSeparator(root.back()) || isSeparator(path.at(root.size()));
}

bool isAllowedFilePath(const QString& path) {
  const QString candidate = toLongPathName(QDir::toNativeSeparators(path));
  for (const QString& root : allowedFileRoots()) {
    if (pathIsUnderRoot(candidate, root)) return true;
  }
  return false;
}
