// Folders, plug-ins, switches, settings and server addresses of the simulated suite install.
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "suite_config.h"
#include "xrt.h"

using xrt::detail::configBool;
using xrt::detail::configList;
using xrt::detail::configString;

namespace {

QString installRoot() { return configString(QStringLiteral("install/root")); }

QString configFolder() {
  const QString path = xrt::detail::configPath();
  return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

}  // namespace

namespace xrt {

QString pluginconfig::getPluginPath(const QString& plugin, const QString&) {
  if (plugin.isEmpty()) return QString();
  const QString folder = configString(QStringLiteral("plugins/") + plugin);
  return folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir::cleanPath(folder));
}

bool pluginconfig::hasPlugin(const QString& plugin, QString* folder, const QString& empty) {
  const QString path = getPluginPath(plugin, empty);
  if (path.isEmpty()) return false;
  if (folder) *folder = path;
  return true;
}

HMODULE loadPluginModule(const QString& name, const QString& empty) {
  if (name.isEmpty()) return nullptr;
  QString path = configString(QStringLiteral("modules/") + name);
  if (path.isEmpty()) {
    const QString folder = pluginconfig::getPluginPath(name, empty);
    if (folder.isEmpty()) return nullptr;
    path = folder + QDir::separator() + getLibFileName(name);
  }
  return LoadLibraryW(QDir::toNativeSeparators(path).toStdWString().c_str());
}

QString getLibFileName(const QString& base) { return base + QStringLiteral(".dll"); }

QString dirs::frameworks(const QString&, void*) { return configString(QStringLiteral("dirs/frameworks"), installRoot()); }

QString dirs::getLibRelativePath(const QString& name, const QString&) {
  return configString(QStringLiteral("libs/") + name, getLibFileName(name));
}

QString dirs::launchPath() { return configString(QStringLiteral("dirs/launch"), installRoot()); }

QString dirs::corvaneHome() { return configString(QStringLiteral("dirs/corvaneHome"), configFolder()); }

QString dirs::officeData(bool create) {
  const QString home = corvaneHome();
  const QString path =
      configString(QStringLiteral("dirs/officeData"), home.isEmpty() ? QString() : home + QStringLiteral("/officedata"));
  if (create && !path.isEmpty()) QDir().mkpath(path);
  return path;
}

bool xcmc::support(const QString& name) { return configBool(QStringLiteral("xcmc/switches/") + name); }

QString xcmc::value(const QString& name, const QString& key, void*) {
  return configString(QStringLiteral("xcmc/values/") + name + QLatin1Char('/') + key);
}

xcc::XCCBaseSettings::XCCBaseSettings(bool)
    : settings_(new QSettings(detail::configPath().isEmpty() ? QString() : detail::configPath(),
                              QSettings::IniFormat)) {
  settings_->beginGroup(QStringLiteral("cloud"));
}

xcc::XCCBaseSettings::~XCCBaseSettings() { delete settings_; }

void xcc::XCCBaseSettings::beginGroup(const QString& group) { settings_->beginGroup(group); }

void xcc::XCCBaseSettings::endGroup() {
  // The configuration's "cloud" group stays open.
  if (settings_->group() != QLatin1String("cloud")) settings_->endGroup();
}

QVariant xcc::XCCBaseSettings::value(const QString& key, const QVariant& defaultValue, bool) const {
  if (detail::configPath().isEmpty()) return defaultValue;
  return settings_->value(key, defaultValue);
}

namespace {
QString userSettingsFile() {
  const QString home = dirs::corvaneHome();
  return configString(QStringLiteral("settings/userFile"),
                      home.isEmpty() ? QString() : home + QStringLiteral("/usersettings.ini"));
}
}  // namespace

XCommonSettings::XCommonSettings(QSettings::Scope) : QSettings(userSettingsFile(), QSettings::IniFormat) {}

XCommonSettings::~XCommonSettings() = default;

QString info::version() { return configString(QStringLiteral("product/version")); }

QString product::serverUrl(const QString& key) { return configString(QStringLiteral("servers/") + key); }

QString xdms::getDomainHost(const QString& key, const QString& defaultHost) {
  return configString(QStringLiteral("domains/") + key, defaultHost);
}

bool addinsettings::query(const QString& host, const QString& appId) {
  if (host.isEmpty()) return false;
  const QStringList trusted = configList(QStringLiteral("addins/") + host.toLower());
  if (trusted.contains(QStringLiteral("*"))) return true;
  return !appId.isEmpty() && trusted.contains(appId);
}

bool xsafe::XProcess::checkUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  const QString scheme = parsed.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  const QString host = parsed.host().toLower();
  for (const QString& denied : configList(QStringLiteral("xsafe/deniedHosts")))
    if (denied.trimmed().toLower() == host) return false;
  return true;
}

}  // namespace xrt
