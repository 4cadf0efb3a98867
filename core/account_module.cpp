#include "core/account_module.h"

#include <QDir>
#include <QFileInfo>

#include "xrt.h"

QString accountModulePath() {
  const QString name = xrt::getLibFileName(QStringLiteral("jsaccountapi"));
  QString folder;
  if (xrt::pluginconfig::hasPlugin(QStringLiteral("xnivoaccountsdk"), &folder, QString())) {
    const QString path = folder + QDir::separator() + name;
    if (QFileInfo::exists(path)) return path;
  }
  return xrt::dirs::frameworks(QString()) + QDir::separator() + name;
}

QLibrary& accountLibrary() {
  // Destroyed at process exit; QLibrary's destructor leaves the module loaded.
  static QLibrary library(accountModulePath());
  return library;
}

void preloadAccountModule() { accountLibrary().load(); }
