#include "core/account_module.h"

#include <QDir>
#include <QFileInfo>

#include "xrt.h"

namespace {

// A file name that names a file of the folder it is put in, and no other folder: no separator of any
// platform, no drive, not "." or "..".
bool isPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull()) return false;
  return true;
}

// name in folder; empty for a folder that is not given in full (a relative one would be found from
// wherever the process happens to run).
QString fileIn(const QString& folder, const QString& name) {
  if (folder.isEmpty() || QDir::isRelativePath(folder)) return QString();
  return QDir::toNativeSeparators(QDir::cleanPath(folder + QLatin1Char('/') + name));
}

}  // namespace

QString accountModulePath() {
  const QString name = xrt::getLibFileName(QStringLiteral("jsaccountapi"));
  if (!isPlainFileName(name)) return QString();
  QString folder;
  if (xrt::pluginconfig::hasPlugin(QStringLiteral("xnivoaccountsdk"), &folder, QString())) {
    const QString path = fileIn(folder, name);
    if (!path.isEmpty() && QFileInfo::exists(path)) return path;
  }
  return fileIn(xrt::dirs::frameworks(QString()), name);
}

QLibrary& accountLibrary() {
  // Destroyed at process exit; QLibrary's destructor leaves the module loaded. Qt loads nothing for
  // an empty file name.
  static QLibrary library(accountModulePath());
  return library;
}

void preloadAccountModule() { accountLibrary().load(); }
