// What the suite's small modules share: where a file of theirs is configured, and appending one line
// to it atomically with respect to other threads of the process.
#pragma once

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>

namespace suite_modules {

// The environment variable when set, else the key of the suite configuration (FRAMEPORT_SUITE_CONFIG);
// empty when neither names a file.
inline QString configuredFile(const char* environmentVariable, const QString& configKey) {
  const QByteArray direct = qgetenv(environmentVariable);
  if (!direct.isEmpty()) return QString::fromLocal8Bit(direct);
  const QByteArray config = qgetenv("FRAMEPORT_SUITE_CONFIG");
  if (config.isEmpty()) return QString();
  return QSettings(QString::fromLocal8Bit(config), QSettings::IniFormat).value(configKey).toString();
}

// One write(2) of the whole line on an O_APPEND descriptor, under a lock of the calling module.
inline bool appendLine(const QString& path, const QByteArray& line) {
  static std::mutex mutex;
  if (path.isEmpty()) return false;
  std::lock_guard<std::mutex> lock(mutex);
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
  ::close(fd);
  return written == ssize_t(line.size());
}

}  // namespace suite_modules
