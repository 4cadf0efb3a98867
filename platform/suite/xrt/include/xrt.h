// The suite runtime library "xrt": folders, cloud switches, settings, server addresses and checks.
// Only the operations that frameport imports are declared.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <windows.h>

#if defined(XRT_BUILDING)
#define XRT_API __attribute__((visibility("default")))
#else
#define XRT_API
#endif

namespace xrt {

namespace pluginconfig {
// The folder of a plug-in of the suite install.
XRT_API QString getPluginPath(const QString& plugin, const QString& empty = QString());
// True when the plug-in is installed; fills its folder.
XRT_API bool hasPlugin(const QString& plugin, QString* folder, const QString& empty = QString());
}  // namespace pluginconfig

// Loads a plug-in module of the suite by its base name; null when it cannot be loaded.
XRT_API HMODULE loadPluginModule(const QString& name, const QString& empty = QString());
// The platform file name of a library's base name.
XRT_API QString getLibFileName(const QString& base);

namespace dirs {
XRT_API QString frameworks(const QString& empty = QString(), void* reserved = nullptr);
XRT_API QString getLibRelativePath(const QString& name, const QString& empty = QString());
XRT_API QString launchPath();
XRT_API QString corvaneHome();
XRT_API QString officeData(bool create = false);
}  // namespace dirs

namespace xcmc {
// A cloud-configuration switch.
XRT_API bool support(const QString& name);
// A cloud-configuration value; empty when unset.
XRT_API QString value(const QString& name, const QString& key, void* reserved = nullptr);
}  // namespace xcmc

namespace xcc {
// Cloud-configured settings, read by group and key.
class XRT_API XCCBaseSettings {
 public:
  explicit XCCBaseSettings(bool writable = false);
  ~XCCBaseSettings();
  XCCBaseSettings(const XCCBaseSettings&) = delete;
  XCCBaseSettings& operator=(const XCCBaseSettings&) = delete;

  void beginGroup(const QString& group);
  void endGroup();
  QVariant value(const QString& key, const QVariant& defaultValue = QVariant(), bool reserved = false) const;

 private:
  QSettings* settings_;
};
}  // namespace xcc

// The suite's user-scope settings store.
class XRT_API XCommonSettings : public QSettings {
 public:
  explicit XCommonSettings(QSettings::Scope scope = QSettings::UserScope);
};

namespace info {
XRT_API QString version();
}  // namespace info

namespace product {
// A configured server host; empty when none.
XRT_API QString serverUrl(const QString& key);
}  // namespace product

namespace xdms {
// The host of a service key, or defaultHost when the key is unknown.
XRT_API QString getDomainHost(const QString& key, const QString& defaultHost);
}  // namespace xdms

namespace addinsettings {
// True when the host is trusted for add-ins, in general (empty app id) or for that app.
XRT_API bool query(const QString& host, const QString& appId);
}  // namespace addinsettings

namespace xsafe {
class XRT_API XProcess {
 public:
  // True when the URL may be opened outside the library.
  static bool checkUrl(const QString& url);
};
}  // namespace xsafe

namespace xcodec {
// True when signature is a valid RSA signature of digest under publicKey. publicKey is the hex text
// of an RSA public key's DER encoding, signature the hex text of the signature bytes, digest the
// text that was signed.
XRT_API bool XRSAVerifyFile(const QByteArray& publicKey, const QByteArray& digest, const QByteArray& signature);
}  // namespace xcodec

}  // namespace xrt
