// Shared pieces of the URL block tests: signing rules files with the development key and a simulated
// suite install with the network module.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "host_frame.h"
#include "include/internal/cef_types.h"  // the load error codes that frames report
#include "suite_install.h"

namespace urlblock_test {

inline QString fixture(const QString& name) {
  return QStringLiteral(FRAMEPORT_SOURCE_DIR "/tests/fixtures/urlblock/") + name;
}
inline QString signingTool() { return QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_rules_sign"); }

// Runs the signing tool; the standard output, or a failed assertion.
inline QByteArray runTool(const QStringList& arguments, int* exitCode = nullptr) {
  QProcess tool;
  tool.start(signingTool(), arguments);
  if (!tool.waitForFinished(60000)) ADD_FAILURE() << "fp_rules_sign did not finish";
  if (exitCode) {
    *exitCode = tool.exitCode();
  } else if (tool.exitCode() != 0) {
    ADD_FAILURE() << "fp_rules_sign failed: " << tool.readAllStandardError().constData();
  }
  return tool.readAllStandardOutput();
}

// The INI text signed with the development key, as the tool writes it.
inline QByteArray signRules(const QByteArray& ini) {
  QTemporaryDir dir;
  const QString in = dir.filePath(QStringLiteral("in.ini")), out = dir.filePath(QStringLiteral("out.ini"));
  QFile file(in);
  if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) ADD_FAILURE() << "cannot write " << in.toStdString();
  file.close();
  runTool({QStringLiteral("sign"), fixture(QStringLiteral("xblockhost_dev_private.pem")), in, out});
  QFile signedFile(out);
  if (!signedFile.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no signed file";
  return signedFile.readAll();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The URL block policy needs neither the CEF runtime nor the IPC module in its install.
inline fpsuite::SuiteInstall::Options suiteOptions() {
  fpsuite::SuiteInstall::Options options;
  options.cefRuntime = false;
  options.ipcModule = false;
  return options;
}

// A suite install whose network module is installed and whose check service is not configured (its
// default host never resolves, so unruled hosts answer "unknown" at once).
inline void installNetworkModule(fpsuite::SuiteInstall& suite) {
  suite.setConfig(QStringLiteral("modules/xnetwork"), QStringLiteral(FRAMEPORT_MODULE_DIR "/xnetwork.dll"));
}

}  // namespace urlblock_test
