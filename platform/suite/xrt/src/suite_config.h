// The configuration file of the simulated suite install (keys documented in xrt.h).
#pragma once

#include <memory>

#include <QSettings>
#include <QString>
#include <QVariant>

namespace xrt::detail {

// The configuration file's path (FRAMEPORT_SUITE_CONFIG); empty when unset.
QString configPath();
// The configuration, or null when there is none.
std::unique_ptr<QSettings> openConfig();
// A string value; a list value (QSettings splits at commas) is joined again.
QString configString(const QString& key, const QString& defaultValue = QString());
QStringList configList(const QString& key);
bool configBool(const QString& key);

}  // namespace xrt::detail
