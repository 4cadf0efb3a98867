#include "reports/data_collection_sender.h"

#include <string>

#include <QSettings>
#include <QVariant>

void DataCollectionApi::Send(const QString& event, const std::map<QString, QString>& fields, int sample) const {
  if (!isComplete()) return;
  const Handle handle = createDataHandle();
  if (!handle) return;
  for (const auto& field : fields) {
    const std::wstring key = field.first.toStdWString();
    const std::wstring value = field.second.toStdWString();
    addKeyValue(handle, key.c_str(), value.c_str());
  }
  const std::wstring sampleText = QString::number(sample).toStdWString();
  addKeyValue(handle, L"sample", sampleText.c_str());
  const std::wstring eventName = event.toStdWString();
  sendCommonEventInfoc(eventName.c_str(), handle, 0, 0, 0, 0);
  closeDataHandle(handle);
}

DataCollectionApi resolveDataCollectionApi() {
  DataCollectionApi api;
  const HMODULE module = GetModuleHandleW(L"xdcsdk.dll");
  if (!module) return api;
  api.createDataHandle =
      procAs<DataCollectionApi::CreateDataHandleFunction>(GetProcAddress(module, "dc_CreateDataHandle"));
  api.addKeyValue = procAs<DataCollectionApi::AddKeyValueFunction>(GetProcAddress(module, "dc_AddKeyValue"));
  api.sendCommonEventInfoc =
      procAs<DataCollectionApi::SendCommonEventInfocFunction>(GetProcAddress(module, "dc_SendCommonEventInfoc"));
  api.closeDataHandle =
      procAs<DataCollectionApi::CloseDataHandleFunction>(GetProcAddress(module, "dc_CloseDataHandle"));
  return api;
}

QString readInfoHD3C() {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("corvane"),
                     QStringLiteral("Ordala"));
  settings.beginGroup(QStringLiteral("6.0"));
  settings.beginGroup(QStringLiteral("Common"));
  return settings.value(QStringLiteral("InfoHD3_C")).toString();
}

std::optional<int> dataCollectionSample(int forceSend, const QString& device) {
  if (forceSend != 0) return 1;
  if (device.endsWith(QLatin1String("AC"), Qt::CaseInsensitive)) return 1000;
  return std::nullopt;
}

void sendDataCollectionEvent(const QString& event, const std::map<QString, QString>& fields, int forceSend) {
  struct Resolved {
    DataCollectionApi api = resolveDataCollectionApi();
    QString device = readInfoHD3C();
  };
  static const Resolved resolved;
  const std::optional<int> sample = dataCollectionSample(forceSend, resolved.device);
  if (sample) resolved.api.Send(event, fields, *sample);
}

void sendUrlBlockEvent(bool isMain, int level, int reason, const QString& appId, const QString& url) {
  const std::map<QString, QString> fields = {
      {QStringLiteral("ismain"), isMain ? QStringLiteral("1") : QStringLiteral("0")},
      {QStringLiteral("level"), QString::number(level)},
      {QStringLiteral("result"), QString::number(reason)},
      {QStringLiteral("trace"), appId},
      {QStringLiteral("url"), url},
  };
  sendDataCollectionEvent(QStringLiteral("common_cef_url_block"), fields, reason);
}
