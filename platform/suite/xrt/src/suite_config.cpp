#include "suite_config.h"

#include <QFileInfo>

namespace xrt::detail {

QString configPath() { return QString::fromLocal8Bit(qgetenv("FRAMEPORT_SUITE_CONFIG")); }

std::unique_ptr<QSettings> openConfig() {
  const QString path = configPath();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return nullptr;
  return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString configString(const QString& key, const QString& defaultValue) {
  const auto config = openConfig();
  if (!config || !config->contains(key)) return defaultValue;
  const QVariant value = config->value(key);
  if (value.type() == QVariant::StringList) return value.toStringList().join(QLatin1Char(','));
  return value.toString();
}

QStringList configList(const QString& key) {
  const auto config = openConfig();
  return config ? config->value(key).toStringList() : QStringList();
}

bool configBool(const QString& key) {
  const auto config = openConfig();
  return config && config->value(key, false).toBool();
}

}  // namespace xrt::detail
