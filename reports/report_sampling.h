// Which installations send performance reports: a sample bucket derived from a device id.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include <QString>
#include <QUuid>

// The device id that sampling is derived from: "InfoHD3_C" at the root of the user settings, else the
// stand-by id "fakeUuid" of group "Cef", else a new id (made by newUuid) stored there as "fakeUuid".
class XJSPerfDeviceId {
 public:
  using UuidSource = std::function<QUuid()>;
  explicit XJSPerfDeviceId(UuidSource newUuid);
  XJSPerfDeviceId(const XJSPerfDeviceId&) = delete;
  XJSPerfDeviceId& operator=(const XJSPerfDeviceId&) = delete;

  // Safe from any thread.
  QString read();

 private:
  const UuidSource newUuid_;
  std::mutex mutex_;
  QString infoHD3C_;  // guarded by mutex_; read again from the settings while it is empty
};

// The sampling table of one device id, built on the first question and kept.
class XJSPerfSampling {
 public:
  using DeviceIdSource = std::function<QString()>;
  explicit XJSPerfSampling(DeviceIdSource deviceId);
  XJSPerfSampling(const XJSPerfSampling&) = delete;
  XJSPerfSampling& operator=(const XJSPerfSampling&) = delete;

  // Rate 1 always; 100 and 1000 by the device's bucket; any other rate never. Safe from any thread.
  bool isSampled(int rate);

 private:
  const DeviceIdSource deviceId_;
  std::mutex mutex_;
  bool built_ = false;             // guarded by mutex_
  std::map<int, bool> sampled_;    // guarded by mutex_: rate -> this device reports at it
};

// The process's device id (a new stand-by id comes from QUuid::createUuid).
QString readPerfDeviceId();
// Whether this installation sends reports at rate; the process's table, built once.
bool isPerfSampled(int rate);
