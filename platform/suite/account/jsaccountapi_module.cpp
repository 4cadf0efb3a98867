// The suite's account module "jsaccountapi.dll". Its three entries:
//   CreateJsAccountObject(bool secureLoginEnabled) -> a new CefV8InterceptorEx with one reference for
//       the caller (null with account/refuseObject): the named properties of the page's
//       "vrainternalaccountapi" object
//         isLoggedIn          bool, account/loggedIn
//         secureLoginEnabled  bool, the flag it was made with
//         getUserInfo(key)    a function: the string account/userInfo/<key>, null when unset; it throws
//                             "getUserInfo takes one string" for other arguments
//       read-only and not deletable (a write or delete of them is refused quietly), listed by
//       enumeration; other names are left to the object.
//   HandleProcessMessage(first, second) -> true when first is listed in account/handledMessages
//       ("*": any).
//   IsSupportSecureLogin() -> account/supportSecureLogin.
// The configuration (FRAMEPORT_SUITE_CONFIG, keys as xrt.h) is read on every call. Every call, and
// every call of getUserInfo and the end of each object, is appended to the record file
// (FRAMEPORT_ACCOUNT_RECORD_FILE, else account/recordFile of the configuration) as one JSON line
//   {"call":"<entry>","args":[...],"result":"<text>","pid":n,"thread":n,"mainThread":b,"module":"<path>"}
// (args and result as text; "thread" the kernel's thread id, "mainThread" whether it is the process's
// first thread; "module" the file this module was loaded from). "AccountObjectDestroyed" has the
// object's number as its argument; CreateJsAccountObject's result is that number, or "null".
//
// In the render process the module runs beside the library, with the CEF runtime already loaded: its
// CEF calls go through its own copy of CEF's import layer, bound late, to that runtime. None of the
// three entries calls CEF itself, so the browser process may load the module and ask it before CEF is.
// A build may leave one entry out (JSACCOUNTAPI_WITHOUT_<entry>), for callers that must cope with an
// incomplete module.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <windows.h>

#include "../common/suite_line_file.h"
#include "include/cef_v8.h"

#define JSACCOUNTAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QVariant config(const QString& key, const QVariant& defaultValue = QVariant()) {
  const QByteArray path = qgetenv("FRAMEPORT_SUITE_CONFIG");
  if (path.isEmpty()) return defaultValue;
  return QSettings(QString::fromLocal8Bit(path), QSettings::IniFormat).value(key, defaultValue);
}

QString modulePath() {
  static const QString path = [] {
    Dl_info info;
    return dladdr(reinterpret_cast<void*>(&config), &info) && info.dli_fname
               ? QFile::decodeName(info.dli_fname)
               : QString();
  }();
  return path;
}

void record(const QString& call, const QStringList& args, const QString& result) {
  QJsonObject line;
  line.insert(QStringLiteral("call"), call);
  line.insert(QStringLiteral("args"), QJsonArray::fromStringList(args));
  line.insert(QStringLiteral("result"), result);
  const qint64 thread = qint64(syscall(SYS_gettid));
  line.insert(QStringLiteral("pid"), qint64(getpid()));
  line.insert(QStringLiteral("thread"), thread);
  line.insert(QStringLiteral("mainThread"), thread == qint64(getpid()));
  line.insert(QStringLiteral("module"), modulePath());
  suite_modules::appendLine(
      suite_modules::configuredFile("FRAMEPORT_ACCOUNT_RECORD_FILE", QStringLiteral("account/recordFile")),
      QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

QString text(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

constexpr char kIsLoggedIn[] = "isLoggedIn";
constexpr char kSecureLoginEnabled[] = "secureLoginEnabled";
constexpr char kGetUserInfo[] = "getUserInfo";

bool isOwnProperty(const CefString& name) {
  return name == kIsLoggedIn || name == kSecureLoginEnabled || name == kGetUserInfo;
}

class GetUserInfo : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    if (arguments.size() != 1 || !arguments[0]->IsString()) {
      record(QString::fromLatin1(kGetUserInfo), {}, QStringLiteral("exception"));
      exception = "getUserInfo takes one string";
      return true;
    }
    const QString key = QString::fromStdU16String(arguments[0]->GetStringValue().ToString16());
    const QVariant value = config(QStringLiteral("account/userInfo/") + key);
    record(QString::fromLatin1(kGetUserInfo), {key}, value.isValid() ? value.toString() : QStringLiteral("null"));
    retval = value.isValid() ? CefV8Value::CreateString(value.toString().toStdU16String()) : CefV8Value::CreateNull();
    return true;
  }
  IMPLEMENT_REFCOUNTING(GetUserInfo);
};

std::atomic<int> lastObject{0};

class AccountInterceptor : public CefV8InterceptorEx {
 public:
  explicit AccountInterceptor(bool secureLoginEnabled)
      : number_(++lastObject), secureLoginEnabled_(secureLoginEnabled) {}
  ~AccountInterceptor() override {
    record(QStringLiteral("AccountObjectDestroyed"), {QString::number(number_)}, QString());
  }
  int number() const { return number_; }

  bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
    if (name == kIsLoggedIn) {
      retval = CefV8Value::CreateBool(config(QStringLiteral("account/loggedIn"), false).toBool());
    } else if (name == kSecureLoginEnabled) {
      retval = CefV8Value::CreateBool(secureLoginEnabled_);
    } else if (name == kGetUserInfo) {
      retval = CefV8Value::CreateFunction(kGetUserInfo, new GetUserInfo());
    } else {
      return false;
    }
    return true;
  }
  bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) override {
    return isOwnProperty(name);  // refused quietly: they are read-only
  }
  bool Enumerate(const CefRefPtr<CefV8Value>, CefRefPtr<CefListValue>& names, CefString&) override {
    names = CefListValue::Create();
    names->SetString(0, kIsLoggedIn);
    names->SetString(1, kSecureLoginEnabled);
    names->SetString(2, kGetUserInfo);
    return true;
  }
  bool Query(const CefString& name, const CefRefPtr<CefV8Value>, int& attributes, CefString&) override {
    if (!isOwnProperty(name)) return false;
    attributes = V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTDELETE;
    return true;
  }
  bool Delete(const CefString& name, const CefRefPtr<CefV8Value>, bool& result, CefString&) override {
    if (!isOwnProperty(name)) return false;
    result = false;
    return true;
  }

 private:
  const int number_;
  const bool secureLoginEnabled_;
  IMPLEMENT_REFCOUNTING(AccountInterceptor);
};

}  // namespace

#ifndef JSACCOUNTAPI_WITHOUT_CreateJsAccountObject
JSACCOUNTAPI_EXPORT CefV8InterceptorEx* CreateJsAccountObject(bool secureLoginEnabled) {
  if (config(QStringLiteral("account/refuseObject"), false).toBool()) {
    record(QStringLiteral("CreateJsAccountObject"), {text(secureLoginEnabled)}, QStringLiteral("null"));
    return nullptr;
  }
  AccountInterceptor* object = new AccountInterceptor(secureLoginEnabled);
  object->AddRef();  // the caller's
  record(QStringLiteral("CreateJsAccountObject"), {text(secureLoginEnabled)}, QString::number(object->number()));
  return object;
}
#endif

#ifndef JSACCOUNTAPI_WITHOUT_HandleProcessMessage
JSACCOUNTAPI_EXPORT bool HandleProcessMessage(const QString& first, const QString& second) {
  const QStringList handled = config(QStringLiteral("account/handledMessages")).toStringList();
  const bool result = handled.contains(QStringLiteral("*")) || handled.contains(first);
  record(QStringLiteral("HandleProcessMessage"), {first, second}, text(result));
  return result;
}
#endif

#ifndef JSACCOUNTAPI_WITHOUT_IsSupportSecureLogin
JSACCOUNTAPI_EXPORT bool IsSupportSecureLogin() {
  const bool result = config(QStringLiteral("account/supportSecureLogin"), false).toBool();
  record(QStringLiteral("IsSupportSecureLogin"), {}, text(result));
  return result;
}
#endif
