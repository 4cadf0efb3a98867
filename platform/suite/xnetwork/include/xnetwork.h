// The suite's network module "xnetwork": HTTP(S) requests on behalf of the suite's components.
// Load the module, resolve "createNetworkManager" and call it; the manager it gives answers requests
// through callbacks and is destroyed with destroy().
#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The answer to one request, valid for the duration of the callback that receives it.
class INetworkReply {
 public:
  virtual QString url() const = 0;                                // 0
  virtual int httpStatus() const = 0;                             // 1: 0 when no HTTP answer came
  virtual int error() const = 0;                                  // 2: 0 on success
  virtual QString errorString() const = 0;                        // 3
  virtual QByteArray rawHeader(const QByteArray& name) const = 0;  // 4
  virtual QByteArray body() const = 0;                            // 5

 protected:
  ~INetworkReply() = default;
};

using NetworkHeaders = QMap<QString, QVariant>;
using NetworkCallback = std::function<void(INetworkReply*)>;

// Requests are sent from the thread that created the manager; each callback is called once, on the
// thread of its context object, unless the context is destroyed first, which aborts the request.
class INetworkManager {
 public:
  // Slots 0 to 20 and 23 to 36 belong to parts of the module that frameport does not use.
  virtual void reserved00() = 0;
  virtual void reserved01() = 0;
  virtual void reserved02() = 0;
  virtual void reserved03() = 0;
  virtual void reserved04() = 0;
  virtual void reserved05() = 0;
  virtual void reserved06() = 0;
  virtual void reserved07() = 0;
  virtual void reserved08() = 0;
  virtual void reserved09() = 0;
  virtual void reserved10() = 0;
  virtual void reserved11() = 0;
  virtual void reserved12() = 0;
  virtual void reserved13() = 0;
  virtual void reserved14() = 0;
  virtual void reserved15() = 0;
  virtual void reserved16() = 0;
  virtual void reserved17() = 0;
  virtual void reserved18() = 0;
  virtual void reserved19() = 0;
  virtual void reserved20() = 0;
  // 21: GET.
  virtual void get(const QString& url, const NetworkHeaders& headers, QObject* context,
                   const NetworkCallback& callback) = 0;
  // 22: POST with a body.
  virtual void post(const QString& url, const NetworkHeaders& headers, const QByteArray& body, QObject* context,
                    const NetworkCallback& callback) = 0;
  virtual void reserved23() = 0;
  virtual void reserved24() = 0;
  virtual void reserved25() = 0;
  virtual void reserved26() = 0;
  virtual void reserved27() = 0;
  virtual void reserved28() = 0;
  virtual void reserved29() = 0;
  virtual void reserved30() = 0;
  virtual void reserved31() = 0;
  virtual void reserved32() = 0;
  virtual void reserved33() = 0;
  virtual void reserved34() = 0;
  virtual void reserved35() = 0;
  virtual void reserved36() = 0;
  // 37: destroys the manager; requests still running are abandoned without their callbacks.
  virtual void destroy() = 0;

 protected:
  ~INetworkManager() = default;
};

// The module's entry, exported as "createNetworkManager". The four strings name the caller (client name,
// client address, and two reserved values); *out receives the manager, or stays untouched on failure.
using CreateNetworkManagerFn = void (*)(const QString& client, const QString& address, const QString& reserved1,
                                        const QString& reserved2, INetworkManager** out);
