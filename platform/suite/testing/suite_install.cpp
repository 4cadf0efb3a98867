#include "suite_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

namespace fpsuite {

namespace {

const char* const kEnvironment[] = {"FRAMEPORT_SUITE_CONFIG", "FRAMEPORT_REGISTRY_FILE", "FRAMEPORT_VRALOG_FILE",
                                    "FRAMEPORT_IPC_RECORD_FILE", "FRAMEPORT_XDCSDK_FILE",
                                    "FRAMEPORT_ACCOUNT_RECORD_FILE"};

QString unescape(const QString& field) {
  QString out;
  out.reserve(field.size());
  for (int i = 0; i < field.size(); ++i) {
    const QChar c = field[i];
    if (c != QLatin1Char('\\') || i + 1 == field.size()) {
      out.append(c);
      continue;
    }
    const QChar next = field[++i];
    out.append(next == QLatin1Char('t') ? QChar('\t') : next == QLatin1Char('n') ? QChar('\n')
                                      : next == QLatin1Char('r') ? QChar('\r') : next);
  }
  return out;
}

bool touch(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly);
}

// One record per non-empty line of a file of JSON objects; none when the file does not exist.
template <class Record, class Read>
std::vector<Record> readJsonLines(const QString& path, Read read) {
  std::vector<Record> records;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return records;
  for (const QByteArray& raw : file.readAll().split('\n'))
    if (!raw.isEmpty()) records.push_back(read(QJsonDocument::fromJson(raw).object()));
  return records;
}

}  // namespace

std::vector<LogLine> readLogFile(const QString& path) {
  std::vector<LogLine> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    if (raw.isEmpty()) continue;
    const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
    if (fields.size() != 3) continue;
    lines.push_back({unescape(fields[0]), unescape(fields[1]), unescape(fields[2])});
  }
  return lines;
}

std::vector<DataCollectionEvent> readDataCollectionFile(const QString& path) {
  return readJsonLines<DataCollectionEvent>(path, [](const QJsonObject& record) {
    DataCollectionEvent event;
    event.event = record.value(QStringLiteral("event")).toString(QStringLiteral("<unreadable>"));
    for (const QJsonValue& field : record.value(QStringLiteral("fields")).toArray())
      event.fields.emplace_back(field.toArray().at(0).toString(), field.toArray().at(1).toString());
    for (const QJsonValue& arg : record.value(QStringLiteral("args")).toArray())
      event.args.push_back(qint64(arg.toDouble()));
    event.openHandles = record.value(QStringLiteral("openHandles")).toInt();
    return event;
  });
}

std::vector<AccountCall> readAccountRecord(const QString& path) {
  return readJsonLines<AccountCall>(path, [](const QJsonObject& record) {
    AccountCall call;
    call.call = record.value(QStringLiteral("call")).toString(QStringLiteral("<unreadable>"));
    for (const QJsonValue& arg : record.value(QStringLiteral("args")).toArray()) call.args << arg.toString();
    call.result = record.value(QStringLiteral("result")).toString();
    call.pid = qint64(record.value(QStringLiteral("pid")).toDouble());
    call.thread = qint64(record.value(QStringLiteral("thread")).toDouble());
    call.mainThread = record.value(QStringLiteral("mainThread")).toBool();
    call.module = record.value(QStringLiteral("module")).toString();
    return call;
  });
}

QString installRootRegistryKey(bool currentUser) {
  return QString::fromLatin1(currentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE") +
         QStringLiteral("\\Software\\Corvane\\Ordala\\6.0\\Common");
}

struct SuiteInstall::Saved {
  QList<QPair<bool, QByteArray>> values;  // (was set, value) per kEnvironment entry
};

SuiteInstall::SuiteInstall() : SuiteInstall(Options()) {}

SuiteInstall::SuiteInstall(const Options& options)
    : temp_(std::make_unique<QTemporaryDir>()), saved_(std::make_unique<Saved>()) {
  for (const char* name : kEnvironment) saved_->values.append({qEnvironmentVariableIsSet(name), qgetenv(name)});
  moduleDir_ = options.moduleDir.isEmpty() ? QStringLiteral(FRAMEPORT_MODULE_DIR) : options.moduleDir;
  if (!temp_->isValid()) {
    fail(QStringLiteral("cannot create a temporary folder"));
    return;
  }
  QDir dir(temp_->path());
  if (!dir.mkpath(root()) || !dir.mkpath(cefPluginDir()) || !dir.mkpath(xblockhostDir()) ||
      !dir.mkpath(tempDir() + QStringLiteral("/home/officedata")) || !dir.mkpath(nativeSettingsDir())) {
    fail(QStringLiteral("cannot create the install folders"));
    return;
  }
  if (options.coreMarker && !touch(root() + QStringLiteral("/vra.dll"))) {
    fail(QStringLiteral("cannot create vra.dll"));
    return;
  }
  if (!touch(cefPluginDir() + QStringLiteral("/__attr.plg"))) {
    fail(QStringLiteral("cannot create __attr.plg"));
    return;
  }
  if (options.logModule && !installFile(moduleDir_ + QStringLiteral("/vralog.dll"), QStringLiteral("vralog.dll"))) return;
  if (options.ipcModule &&
      !installFile(moduleDir_ + QStringLiteral("/frameportipc.dll"), QStringLiteral("frameportipc.dll")))
    return;
  if (options.dataCollectionModule &&
      !installFile(moduleDir_ + QStringLiteral("/xdcsdk.dll"), QStringLiteral("xdcsdk.dll")))
    return;
  using AccountModule = Options::AccountModule;
  const QString accountModule = moduleDir_ + QStringLiteral("/jsaccountapi.dll");
  const bool accountPlugin = options.accountPlugin || options.accountModule == AccountModule::kAccountPlugin ||
                             options.accountModule == AccountModule::kBoth;
  if (accountPlugin && !dir.mkpath(accountPluginDir())) {
    fail(QStringLiteral("cannot create the account plug-in folder"));
    return;
  }
  if ((options.accountModule == AccountModule::kFrameworks || options.accountModule == AccountModule::kBoth) &&
      !installFile(accountModule, QDir(root()).relativeFilePath(accountModuleInFrameworks())))
    return;
  if ((options.accountModule == AccountModule::kAccountPlugin || options.accountModule == AccountModule::kBoth) &&
      !installFile(accountModule, QDir(root()).relativeFilePath(accountModuleInPlugin())))
    return;
  const QString cefRuntime = moduleDir_ + QStringLiteral("/libcef.dll");
  if (options.cefRuntime && QFileInfo::exists(cefRuntime) &&
      !linkFile(cefRuntime, QStringLiteral("plugins/cef/libcef.dll")))
    return;

  {
    QSettings config(configPath(), QSettings::IniFormat);
    config.setValue(QStringLiteral("install/root"), root());
    config.setValue(QStringLiteral("product/version"), QStringLiteral("6.0.0.1"));
    config.setValue(QStringLiteral("plugins/cef"), cefPluginDir());
    config.setValue(QStringLiteral("plugins/xblockhost"), xblockhostDir());
    if (accountPlugin) config.setValue(QStringLiteral("plugins/xnivoaccountsdk"), accountPluginDir());
    config.setValue(QStringLiteral("dirs/frameworks"), root());
    config.setValue(QStringLiteral("dirs/launch"), root());
    config.setValue(QStringLiteral("dirs/corvaneHome"), tempDir() + QStringLiteral("/home"));
    config.setValue(QStringLiteral("dirs/officeData"), tempDir() + QStringLiteral("/home/officedata"));
    config.setValue(QStringLiteral("settings/userFile"), userSettingsPath());
    config.setValue(QStringLiteral("log/file"), logFilePath());
    config.setValue(QStringLiteral("ipc/recordFile"), ipcRecordPath());
    config.setValue(QStringLiteral("dataCollection/file"), dataCollectionEventsPath());
    config.setValue(QStringLiteral("account/recordFile"), accountRecordPath());
    config.sync();
    if (config.status() != QSettings::NoError) {
      fail(QStringLiteral("cannot write the suite configuration"));
      return;
    }
  }
  if (options.registryInstallRoot)
    setRegistryValue(installRootRegistryKey(true), QStringLiteral("InstallRoot"),
                     QStringLiteral("sz:") + QFileInfo(root()).absolutePath());
  else
    writeRegistry();

  qputenv("FRAMEPORT_SUITE_CONFIG", QFile::encodeName(configPath()));
  qputenv("FRAMEPORT_REGISTRY_FILE", QFile::encodeName(registryPath()));
  qunsetenv("FRAMEPORT_VRALOG_FILE");
  qunsetenv("FRAMEPORT_IPC_RECORD_FILE");
  qunsetenv("FRAMEPORT_XDCSDK_FILE");
  qunsetenv("FRAMEPORT_ACCOUNT_RECORD_FILE");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nativeSettingsDir());
  valid_ = true;
}

SuiteInstall::~SuiteInstall() {
  if (valid_)
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  int i = 0;
  for (const char* name : kEnvironment) {
    const auto& saved = saved_->values[i++];
    if (saved.first) qputenv(name, saved.second);
    else qunsetenv(name);
  }
}

bool SuiteInstall::fail(const QString& error) {
  valid_ = false;
  error_ = error;
  return false;
}

QString SuiteInstall::tempDir() const { return temp_->path(); }
QString SuiteInstall::root() const { return tempDir() + QStringLiteral("/Corvane/ordala6"); }
QString SuiteInstall::configPath() const { return tempDir() + QStringLiteral("/suite.ini"); }
QString SuiteInstall::registryPath() const { return tempDir() + QStringLiteral("/registry.ini"); }
QString SuiteInstall::logFilePath() const { return tempDir() + QStringLiteral("/vralog.txt"); }
QString SuiteInstall::ipcModulePath() const { return root() + QStringLiteral("/frameportipc.dll"); }
QString SuiteInstall::ipcRecordPath() const { return tempDir() + QStringLiteral("/ipc-calls.txt"); }
QString SuiteInstall::cefPluginDir() const { return root() + QStringLiteral("/plugins/cef"); }
QString SuiteInstall::xblockhostDir() const { return root() + QStringLiteral("/plugins/xblockhost"); }
QString SuiteInstall::userSettingsPath() const { return tempDir() + QStringLiteral("/home/usersettings.ini"); }
QString SuiteInstall::nativeSettingsDir() const { return tempDir() + QStringLiteral("/home/native"); }
QString SuiteInstall::dataCollectionModulePath() const { return root() + QStringLiteral("/xdcsdk.dll"); }
QString SuiteInstall::dataCollectionEventsPath() const { return tempDir() + QStringLiteral("/dc-events.jsonl"); }
QString SuiteInstall::accountPluginDir() const { return root() + QStringLiteral("/plugins/xnivoaccountsdk"); }
QString SuiteInstall::accountModuleInFrameworks() const { return root() + QStringLiteral("/jsaccountapi.dll"); }
QString SuiteInstall::accountModuleInPlugin() const { return accountPluginDir() + QStringLiteral("/jsaccountapi.dll"); }
QString SuiteInstall::accountRecordPath() const { return tempDir() + QStringLiteral("/account-calls.jsonl"); }
QString SuiteInstall::moduleDir() const { return moduleDir_; }

bool SuiteInstall::installFile(const QString& source, const QString& relativeTarget) {
  const QString target = root() + QLatin1Char('/') + relativeTarget;
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::remove(target);
  if (!QFile::copy(source, target)) return fail(QStringLiteral("cannot copy %1 to %2").arg(source, target));
  return true;
}

bool SuiteInstall::linkFile(const QString& source, const QString& relativeTarget) {
  const QString target = root() + QLatin1Char('/') + relativeTarget;
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::remove(target);
  if (!QFile::link(QFileInfo(source).absoluteFilePath(), target))
    return fail(QStringLiteral("cannot link %1 to %2").arg(source, target));
  return true;
}

void SuiteInstall::setConfig(const QString& key, const QVariant& value) {
  QSettings config(configPath(), QSettings::IniFormat);
  if (value.isValid()) config.setValue(key, value);
  else config.remove(key);
  config.sync();
}

void SuiteInstall::addRegistryKey(const QString& keyPath) {
  for (const auto& key : registry_)
    if (key.first.compare(keyPath, Qt::CaseInsensitive) == 0) return;
  registry_.push_back({keyPath, {}});
  writeRegistry();
}

void SuiteInstall::setRegistryValue(const QString& keyPath, const QString& name, const QString& data) {
  auto key = registry_.begin();
  while (key != registry_.end() && key->first.compare(keyPath, Qt::CaseInsensitive) != 0) ++key;
  if (key == registry_.end()) {
    registry_.push_back({keyPath, {}});
    key = registry_.end() - 1;
  }
  auto& values = key->second;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
      values.erase(it);
      break;
    }
  }
  if (!data.isEmpty()) values.push_back({name, data});
  writeRegistry();
}

void SuiteInstall::writeRegistry() {
  QByteArray text;
  for (const auto& key : registry_) {
    text += '[' + key.first.toUtf8() + "]\n";
    for (const auto& value : key.second) text += value.first.toUtf8() + '=' + value.second.toUtf8() + '\n';
  }
  QFile file(registryPath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
    fail(QStringLiteral("cannot write the registry file"));
}

QStringList SuiteInstall::ipcCalls() const {
  QFile file(ipcRecordPath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace fpsuite
