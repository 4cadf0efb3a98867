// The suite runtime library "xrt" ("xrt.dll"): folders, cloud switches, settings, server addresses and
// checks. Only the operations that frameport imports are declared.
//
// Every answer comes from ONE configuration file describing a simulated suite install: an INI file
// (Qt's QSettings INI format) named by the environment variable FRAMEPORT_SUITE_CONFIG. It is read on
// every call, so a test may rewrite it between calls. Without the variable, or with a missing file, every
// operation gives its empty answer (empty string, false, null). Keys, as QSettings key paths:
//
//   install/root                 the install root (informational; the default of several dirs below)
//   product/version              xrt::info::version()
//   plugins/<name>               folder of plug-in <name> ("cef", "xblockhost", "xnivoaccountsdk", ...);
//                                unset = the plug-in is not installed
//   modules/<name>               full path of the module that loadPluginModule(<name>) loads; default:
//                                plugins/<name> + "/" + getLibFileName(<name>)
//   dirs/frameworks              xrt::dirs::frameworks(); default install/root
//   dirs/launch                  xrt::dirs::launchPath(); default install/root
//   dirs/corvaneHome             xrt::dirs::corvaneHome(); default: the configuration file's folder
//   dirs/officeData              xrt::dirs::officeData(); default: corvaneHome + "/officedata"
//   libs/<name>                  xrt::dirs::getLibRelativePath(<name>); default getLibFileName(<name>)
//   xcmc/switches/<name>         bool, xrt::xcmc::support(<name>); default false
//   xcmc/values/<name>/<key>     string, xrt::xcmc::value(<name>, <key>); default empty
//   cloud/<group>/<key>          what XCCBaseSettings reads after beginGroup(<group>), e.g.
//                                cloud/tilooffice/plugins/cef/disablecefverification
//   servers/<key>                xrt::product::serverUrl(<key>), e.g. servers/UrlCheckHost
//   domains/<key>                xrt::xdms::getDomainHost(<key>, default); unset = the default
//   addins/<host>                string list of app ids trusted on <host>; "*" = trusted in general.
//                                query(host, "") is true only for "*"; query(host, app) for "*" or app
//   xsafe/deniedHosts            string list of hosts (lower case) that checkUrl refuses
//   settings/userFile            the user settings INI of XCommonSettings; default corvaneHome +
//                                "/usersettings.ini"
//   log/file                     where the log module "vralog.dll" appends its lines (the environment
//                                variable FRAMEPORT_VRALOG_FILE wins over it)
//   network/extraCaFile          a PEM file of extra CA certificates the network module trusts
//   ipc/recordFile               where the sample IPC module records the calls it gets
//                                (FRAMEPORT_IPC_RECORD_FILE wins over it)
//   dataCollection/file          where the data-collection module "xdcsdk.dll" appends the events it is
//                                sent (FRAMEPORT_XDCSDK_FILE wins over it)
//   dataCollection/refuseHandles bool: the data-collection module refuses every handle
//   account/recordFile           where the account module "jsaccountapi.dll" records the calls it gets
//                                (FRAMEPORT_ACCOUNT_RECORD_FILE wins over it)
//   account/refuseObject         bool: its CreateJsAccountObject answers null
//   account/supportSecureLogin   bool: its IsSupportSecureLogin answer
//   account/handledMessages      string list: the first arguments its HandleProcessMessage takes ("*": any)
//   account/loggedIn             bool: the page object's isLoggedIn
//   account/userInfo/<key>       string: the page object's getUserInfo(<key>); unset = null
//
// In the INI text a key path a/b/c is written as group [a] and key b\c (QSettings' own form); write the
// file with QSettings (or with fp_suite_install, the test helper) rather than by hand.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <windows.h>

#define XRT_API __attribute__((visibility("default")))

namespace xrt {

namespace pluginconfig {
// The folder of a plug-in of the suite install (native separators); empty when it is not installed.
XRT_API QString getPluginPath(const QString& plugin, const QString& empty = QString());
// True when the plug-in is installed; fills its folder (when folder is not null).
XRT_API bool hasPlugin(const QString& plugin, QString* folder, const QString& empty = QString());
}  // namespace pluginconfig

// Loads a plug-in module of the suite by its base name; null when it cannot be loaded.
XRT_API HMODULE loadPluginModule(const QString& name, const QString& empty = QString());
// The platform file name of a library's base name: base + ".dll" (the suite's file names are kept
// literally on every platform).
XRT_API QString getLibFileName(const QString& base);

namespace dirs {
XRT_API QString frameworks(const QString& empty = QString(), void* reserved = nullptr);
XRT_API QString getLibRelativePath(const QString& name, const QString& empty = QString());
XRT_API QString launchPath();
XRT_API QString corvaneHome();
// The suite's data folder; created when create is true.
XRT_API QString officeData(bool create = false);
}  // namespace dirs

namespace xcmc {
// A cloud-configuration switch.
XRT_API bool support(const QString& name);
// A cloud-configuration value; empty when unset.
XRT_API QString value(const QString& name, const QString& key, void* reserved = nullptr);
}  // namespace xcmc

namespace xcc {
// Cloud-configured settings, read by group and key (the configuration's "cloud" group).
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

// The suite's user-scope settings store: a QSettings INI file (settings/userFile of the configuration).
class XRT_API XCommonSettings : public QSettings {
 public:
  explicit XCommonSettings(QSettings::Scope scope = QSettings::UserScope);
  ~XCommonSettings() override;
};

namespace info {
// The product version; empty when unset.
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
  // True when the URL may be opened outside the library: a valid http or https URL whose host is not
  // listed in xsafe/deniedHosts.
  static bool checkUrl(const QString& url);
};
}  // namespace xsafe

namespace xcodec {
// True when signature is a valid RSA signature of digest under publicKey. The scheme (fixed; rules files
// are signed with it):
//   publicKey  hex text (either case) of the DER encoding of an RSA public key as SubjectPublicKeyInfo;
//              an RSA-2048 key is 294 bytes, 588 characters
//   digest     the signed message: its bytes exactly as given (frameport passes the 32 lower-case hex
//              characters of an MD5)
//   signature  hex text (either case) of the signature bytes; 256 bytes, 512 characters for RSA-2048
//   algorithm  RSASSA-PKCS1-v1_5 with SHA-256 over the digest bytes, i.e. what
//              `openssl dgst -sha256 -sign key.pem` produces for a file holding exactly the digest text
// Anything malformed (odd length, a non-hex character, a key that is not RSA or below 2048 bits)
// answers false.
XRT_API bool XRSAVerifyFile(const QByteArray& publicKey, const QByteArray& digest, const QByteArray& signature);
}  // namespace xcodec

}  // namespace xrt
