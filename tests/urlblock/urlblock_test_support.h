// Shared pieces of the URL block tests: signing rules files with the development key, a host frame,
// and a simulated suite install with the network module.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

#include "bridge/browser_api.h"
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

// A frame of the host: only its identifier matters to the policy.
class FakeFrame final : public IJSApiCefFrame {
 public:
  explicit FakeFrame(int64_t id) : id_(id) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  bool IsValid() override { return true; }
  HRESULT Undo() override { return S_OK; }
  HRESULT Redo() override { return S_OK; }
  HRESULT Cut() override { return S_OK; }
  HRESULT Copy() override { return S_OK; }
  HRESULT Paste() override { return S_OK; }
  HRESULT Delete() override { return S_OK; }
  HRESULT SelectAll() override { return S_OK; }
  HRESULT ViewSource() override { return S_OK; }
  HRESULT GetSource(IJSApiCefStringVisitor*) override { return S_OK; }
  HRESULT GetText(IJSApiCefStringVisitor*) override { return S_OK; }
  HRESULT LoadRequest(IJSApiCefRequest*) override { return S_OK; }
  HRESULT LoadURL(const QString&) override { return S_OK; }
  HRESULT ExecuteJavaScript(const QString&, const QString&, int32_t) override { return S_OK; }
  bool IsMain() override { return true; }
  bool IsFocused() override { return false; }
  QString GetName() override { return QString(); }
  int64_t GetIdentifier() override { return id_; }
  HRESULT GetParent(IJSApiCefFrame**) override { return S_OK; }
  QString GetURL() override { return QString(); }
  HRESULT GetBrowser(IJSApiCefBrowser**) override { return S_OK; }
  HRESULT SendProcessMessage(int32_t, IJSApiCefProcessMessage*) override { return S_OK; }
  ULONG refs() const { return refs_; }

 private:
  int64_t id_;
  std::atomic<ULONG> refs_{1};
};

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
