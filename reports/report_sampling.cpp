#include "reports/report_sampling.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QVariant>

#include "reports/perf_settings.h"
#include "xrt.h"

XJSPerfDeviceId::XJSPerfDeviceId(UuidSource newUuid) : newUuid_(std::move(newUuid)) {}

QString XJSPerfDeviceId::read() {
  std::lock_guard<std::mutex> lock(mutex_);
  xrt::XCommonSettings settings;
  if (infoHD3C_.isEmpty()) infoHD3C_ = settings.value(QStringLiteral("InfoHD3_C")).toString();
  const QString id = infoHD3C_.trimmed();
  if (!id.isEmpty()) return id;

  settings.beginGroup(QStringLiteral("Cef"));
  const QString stored = settings.value(QStringLiteral("fakeUuid")).toString().trimmed();
  if (!stored.isEmpty()) return stored;
  // Kept in the settings so that the installation stays in one bucket.
  const QString made = newUuid_().toString(QUuid::WithoutBraces);
  settings.setValue(QStringLiteral("fakeUuid"), made);
  return made;
}

XJSPerfSampling::XJSPerfSampling(DeviceIdSource deviceId) : deviceId_(std::move(deviceId)) {}

bool XJSPerfSampling::isSampled(int rate) {
  if (rate == CEF_PERF_REPORT_RATE_ALL) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!built_) {
    const QByteArray digest = QCryptographicHash::hash(deviceId_().toUtf8(), QCryptographicHash::Md5);
    // The digest's last two bytes, big-endian.
    const unsigned bucket = (static_cast<unsigned char>(digest[digest.size() - 2]) << 8) |
                            static_cast<unsigned char>(digest[digest.size() - 1]);
    sampled_[CEF_PERF_REPORT_RATE_1_IN_100] = bucket % 100 == 3;
    sampled_[CEF_PERF_REPORT_RATE_1_IN_1000] = bucket % 1000 == 7;
    built_ = true;
  }
  const auto it = sampled_.find(rate);
  return it != sampled_.end() && it->second;
}

QString readPerfDeviceId() {
  static XJSPerfDeviceId deviceId([] { return QUuid::createUuid(); });
  return deviceId.read();
}

bool isPerfSampled(int rate) {
  static XJSPerfSampling sampling(readPerfDeviceId);
  return sampling.isSampled(rate);
}
