// The reports of a test's render processes. A test executable that is its own render sub-process has
// each render process write what it still holds, when its ExecuteProcess returns, to a file of its own
// in the folder that the browser side names in an environment variable; the browser side reads them
// once as many as it expects were written.
#pragma once

#include <unistd.h>

#include <chrono>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// In the browser process: a folder for the reports under parent, named to the render processes in the
// variable; empty when it could not be made.
inline QString openRenderReportFolder(const QString& parent, const char* folderVariable) {
  const QString folder = parent + QStringLiteral("/render-reports");
  if (!QDir().mkpath(folder)) return QString();
  qputenv(folderVariable, folder.toLocal8Bit());
  return folder;
}

// In a render process: text as this process's report, in the folder the variable names (nothing
// without one). Written under another name first, so that the browser side never reads half a report.
inline void writeRenderReport(const char* folderVariable, const QString& text) {
  const QByteArray dir = qgetenv(folderVariable);
  if (dir.isEmpty()) return;
  const QString path = QString::fromLocal8Bit(dir) + QStringLiteral("/render-%1").arg(getpid());
  QFile report(path + QStringLiteral(".part"));
  if (report.open(QIODevice::WriteOnly) && report.write(text.toUtf8()) >= 0 && report.flush()) {
    report.close();
    QFile::rename(path + QStringLiteral(".part"), path + QStringLiteral(".txt"));
  }
}

// In the browser process: the reports in folder, in the order of their names, once there are expected
// of them (or waitMs passed: then those there are).
inline QStringList readRenderReports(const QString& folder, int expected, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  QStringList names;
  while ((names = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)).size() < expected &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  QStringList texts;
  for (const QString& name : names) {
    QFile file(folder + QLatin1Char('/') + name);
    texts << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("unreadable"));
  }
  return texts;
}
