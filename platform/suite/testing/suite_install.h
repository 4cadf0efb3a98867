// A simulated suite install in a temporary folder, for tests and the sample host.
//
//   <temp>/Corvane/ordala6/            install root and frameworks folder: "vra.dll" (core marker),
//                                      "vralog.dll", "frameportipc.dll", "xdcsdk.dll" (which only a test
//                                      or host loads), "jsaccountapi.dll" (see Options::accountModule)
//   <temp>/Corvane/ordala6/plugins/cef/          "libcef.dll" (when built) and the marker "__attr.plg"
//   <temp>/Corvane/ordala6/plugins/xblockhost/   (empty: a test puts its "xblockhost.ini" there)
//   <temp>/Corvane/ordala6/plugins/xnivoaccountsdk/  the account SDK plug-in, when installed (see
//                                      Options::accountModule): "jsaccountapi.dll" when placed there
//   <temp>/home/                       corvaneHome (officedata/ and usersettings.ini below it)
//   <temp>/home/native/                Qt's native-format user-scope settings, one file per organisation and
//                                      application (QSettings::setPath), e.g. corvane/Ordala.conf
//   <temp>/suite.ini                   the suite configuration (keys: xrt.h)
//   <temp>/registry.ini                the registry file (format: fpwin_testing.h), with
//                                      HKCU\Software\Corvane\Ordala\6.0\Common InstallRoot = <temp>/Corvane
//   <temp>/vralog.txt                  what the log module writes
//   <temp>/ipc-calls.txt               what the sample IPC module records
//   <temp>/dc-events.jsonl             the events the data-collection module received
//   <temp>/account-calls.jsonl         the calls the account module got (format: jsaccountapi_module.cpp)
//
// Construction sets FRAMEPORT_SUITE_CONFIG and FRAMEPORT_REGISTRY_FILE (and clears FRAMEPORT_VRALOG_FILE,
// FRAMEPORT_IPC_RECORD_FILE, FRAMEPORT_XDCSDK_FILE and FRAMEPORT_ACCOUNT_RECORD_FILE so the configuration
// decides) and points Qt's
// native user-scope settings into the install; destruction restores them (the settings path to Qt's
// default) and removes the folder. Modules are copied from the build's module folder (not linked), so each install is a
// distinct file the loader reports under the install's own path.
#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace fpsuite {

struct LogLine {
  QString level;
  QString name;
  QString message;
  bool operator==(const LogLine& o) const { return level == o.level && name == o.name && message == o.message; }
};

// The lines of a file the log module wrote (escapes undone); empty when it does not exist.
std::vector<LogLine> readLogFile(const QString& path);

// One event the data-collection module received (format: xdcsdk_module.cpp).
struct DataCollectionEvent {
  QString event;
  std::vector<std::pair<QString, QString>> fields;  // in the order they were added
  std::vector<qint64> args;                        // the four further arguments of the send call
  int openHandles = 0;                             // handles open when it was sent, its own included
};

// The events of a file the data-collection module wrote; empty when it does not exist. A line that is
// not such an event gives an event named "<unreadable>" with no fields.
std::vector<DataCollectionEvent> readDataCollectionFile(const QString& path);

// One call the account module got (format: jsaccountapi_module.cpp).
struct AccountCall {
  QString call;     // the entry, "getUserInfo", or "AccountObjectDestroyed"
  QStringList args;
  QString result;
  qint64 pid = 0;
  qint64 thread = 0;
  bool mainThread = false;  // on the process's first thread (a render process's main thread)
  QString module;           // the module file that answered
};

// The calls of a file the account module wrote; empty when it does not exist. A line that is not such
// a call gives a call named "<unreadable>".
std::vector<AccountCall> readAccountRecord(const QString& path);

class SuiteInstall {
 public:
  struct Options {
    bool coreMarker = true;         // "vra.dll" in the install root
    bool logModule = true;          // "vralog.dll" in the install root
    bool ipcModule = true;          // "frameportipc.dll" in the install root
    bool cefRuntime = true;         // "libcef.dll" in the cef plug-in folder, when it was built
    bool dataCollectionModule = true;  // "xdcsdk.dll" in the install root
    // Where "jsaccountapi.dll" goes: the frameworks folder, the account SDK plug-in's folder (which
    // installs the plug-in), both (distinct copies), or nowhere.
    enum class AccountModule { kNone, kFrameworks, kAccountPlugin, kBoth };
    AccountModule accountModule = AccountModule::kFrameworks;
    bool accountPlugin = false;     // the account SDK plug-in installed even without the module in it
    bool registryInstallRoot = true;
    QString moduleDir;              // where built modules are taken from; empty: the build's module folder
  };

  SuiteInstall();
  explicit SuiteInstall(const Options& options);
  ~SuiteInstall();
  SuiteInstall(const SuiteInstall&) = delete;
  SuiteInstall& operator=(const SuiteInstall&) = delete;

  // False when the temporary folder or a file of the layout could not be made.
  bool isValid() const { return valid_; }
  QString errorString() const { return error_; }

  QString tempDir() const;        // the temporary folder (for a test's own files)
  QString root() const;           // the install root
  QString configPath() const;
  QString registryPath() const;
  QString logFilePath() const;
  QString ipcModulePath() const;  // the sample IPC module in the install root
  QString ipcRecordPath() const;
  QString cefPluginDir() const;
  QString xblockhostDir() const;
  QString userSettingsPath() const;
  QString nativeSettingsDir() const;      // where Qt's native user-scope settings of the install live
  QString dataCollectionModulePath() const;
  QString dataCollectionEventsPath() const;
  QString accountPluginDir() const;           // the "xnivoaccountsdk" plug-in's folder (when installed)
  QString accountModuleInFrameworks() const;  // where the account module is in the frameworks folder
  QString accountModuleInPlugin() const;      // and in the plug-in's folder
  QString accountRecordPath() const;
  QString moduleDir() const;      // the build's module folder the install copies from

  // Sets (or, with an invalid QVariant, removes) a configuration key and writes the file.
  void setConfig(const QString& key, const QVariant& value);
  // Sets a registry value: data in the registry file's notation, e.g. "sz:/opt", "dword:1",
  // "hex(1):41,00"; an empty data removes the value. keyPath like "HKEY_LOCAL_MACHINE\Software\...".
  void setRegistryValue(const QString& keyPath, const QString& name, const QString& data);
  // Adds an empty key (a section without values).
  void addRegistryKey(const QString& keyPath);

  // Copies a built module (or any file) into the install under a name of the caller's choice.
  bool installFile(const QString& source, const QString& relativeTarget);
  // Links a built module into the install: the loader sees the same file, so a module the test
  // loads itself and the one the library loads from the install are one module.
  bool linkFile(const QString& source, const QString& relativeTarget);

  std::vector<LogLine> logLines() const { return readLogFile(logFilePath()); }
  std::vector<DataCollectionEvent> dataCollectionEvents() const {
    return readDataCollectionFile(dataCollectionEventsPath());
  }
  // The sample IPC module's record, one call per entry.
  QStringList ipcCalls() const;
  std::vector<AccountCall> accountCalls() const { return readAccountRecord(accountRecordPath()); }

 private:
  void writeRegistry();
  bool fail(const QString& error);

  struct Saved;
  std::unique_ptr<QTemporaryDir> temp_;
  std::unique_ptr<Saved> saved_;
  std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> registry_;
  QString moduleDir_;
  bool valid_ = false;
  QString error_;
};

// The registry key of the install root value and the value's name.
QString installRootRegistryKey(bool currentUser);

}  // namespace fpsuite
