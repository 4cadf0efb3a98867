// The suite's data-collection module "xdcsdk.dll". An event is a handle that collects key/value pairs
// and is then sent under an event name. Every sent event is appended to the events file as one JSON line
//   {"event":"<name>","fields":[["<key>","<value>"],...],"args":[a,b,c,d],"openHandles":n}
// (UTF-8): the pairs in the order they were added, a key added twice listed twice; the four further
// arguments of the send call; the number of handles open when it was sent, its own included.
//
// The file is FRAMEPORT_XDCSDK_FILE, else dataCollection/file of the suite configuration; without either
// nothing is written. With dataCollection/refuseHandles true in the configuration dc_CreateDataHandle
// answers 0. Handles count up from 1 and are never reused; a call with a handle that is not open or a
// null string does nothing and answers 0. Any thread may call; the handle table is locked.
//
// A build may leave one entry out (XDCSDK_WITHOUT_<entry>), for callers that must cope with an
// incomplete module.
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "../common/suite_line_file.h"

#define XDCSDK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

struct Handles {
  std::mutex mutex;
  intptr_t last = 0;                   // guarded by mutex
  std::map<intptr_t, Fields> open;     // guarded by mutex
};

[[maybe_unused]] Handles& handles() {
  static Handles table;
  return table;
}

[[maybe_unused]] QString eventsFilePath() {
  return suite_modules::configuredFile("FRAMEPORT_XDCSDK_FILE", QStringLiteral("dataCollection/file"));
}

[[maybe_unused]] bool refusesHandles() {
  const QByteArray config = qgetenv("FRAMEPORT_SUITE_CONFIG");
  if (config.isEmpty()) return false;
  return QSettings(QString::fromLocal8Bit(config), QSettings::IniFormat)
      .value(QStringLiteral("dataCollection/refuseHandles"), false)
      .toBool();
}

}  // namespace

#ifndef XDCSDK_WITHOUT_dc_CreateDataHandle
XDCSDK_EXPORT intptr_t dc_CreateDataHandle() {
  if (refusesHandles()) return 0;
  Handles& table = handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  const intptr_t handle = ++table.last;
  table.open[handle];
  return handle;
}
#endif

#ifndef XDCSDK_WITHOUT_dc_AddKeyValue
XDCSDK_EXPORT int dc_AddKeyValue(intptr_t handle, const wchar_t* key, const wchar_t* value) {
  if (!key || !value) return 0;
  Handles& table = handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto it = table.open.find(handle);
  if (it == table.open.end()) return 0;
  it->second.emplace_back(QString::fromWCharArray(key), QString::fromWCharArray(value));
  return 1;
}
#endif

#ifndef XDCSDK_WITHOUT_dc_SendCommonEventInfoc
XDCSDK_EXPORT int dc_SendCommonEventInfoc(const wchar_t* event, intptr_t handle, intptr_t a, intptr_t b, intptr_t c,
                                          intptr_t d) {
  if (!event) return 0;
  QJsonObject record;
  {
    Handles& table = handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.open.find(handle);
    if (it == table.open.end()) return 0;
    QJsonArray fields;
    for (const auto& field : it->second) fields.append(QJsonArray{field.first, field.second});
    record.insert(QStringLiteral("fields"), fields);
    record.insert(QStringLiteral("openHandles"), qint64(table.open.size()));
  }
  record.insert(QStringLiteral("event"), QString::fromWCharArray(event));
  record.insert(QStringLiteral("args"), QJsonArray{qint64(a), qint64(b), qint64(c), qint64(d)});
  const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
  return suite_modules::appendLine(eventsFilePath(), line) ? 1 : 0;
}
#endif

#ifndef XDCSDK_WITHOUT_dc_CloseDataHandle
XDCSDK_EXPORT int dc_CloseDataHandle(intptr_t handle) {
  Handles& table = handles();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.open.erase(handle) ? 1 : 0;
}
#endif
