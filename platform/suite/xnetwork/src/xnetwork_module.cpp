// The network module stand-in: real HTTP(S) requests with Qt Network. Its settings come from the simulated
// suite configuration (the INI file that FRAMEPORT_SUITE_CONFIG names):
//   network/extraCaFile       a PEM file of certificate authorities trusted besides the system's;
//   network/maxReplyBytes     the largest reply body it takes (default 4 MiB): a longer one ends the
//                             request with an error reply, so a server that keeps streaming cannot
//                             fill the host's memory;
//   network/transferTimeoutMs how long a transfer may stall (default 30 s).
// A request whose context object is destroyed before its reply is aborted: nobody waits for it.

#include <QFile>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

#include "xnetwork.h"

#define XNETWORK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct NetworkSettings {
  QList<QSslCertificate> extraCertificateAuthorities;
  qint64 maxReplyBytes = 4 << 20;
  int transferTimeoutMs = 30000;
};

NetworkSettings readSettings() {
  NetworkSettings settings;
  const QByteArray config = qgetenv("FRAMEPORT_SUITE_CONFIG");
  if (config.isEmpty()) return settings;
  const QSettings ini(QString::fromLocal8Bit(config), QSettings::IniFormat);
  const QString caFile = ini.value(QStringLiteral("network/extraCaFile")).toString();
  if (!caFile.isEmpty()) {
    settings.extraCertificateAuthorities =
        QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
  }
  bool ok = false;
  const qint64 maxReplyBytes = ini.value(QStringLiteral("network/maxReplyBytes")).toLongLong(&ok);
  if (ok && maxReplyBytes >= 0) settings.maxReplyBytes = maxReplyBytes;
  const int timeout = ini.value(QStringLiteral("network/transferTimeoutMs")).toInt(&ok);
  if (ok && timeout > 0) settings.transferTimeoutMs = timeout;
  return settings;
}

// What a finished reply said, taken on the reply's thread so that the callback can run on its context's
// thread after the reply is gone.
struct ReplyRecord {
  QString url;
  int httpStatus = 0;
  int error = 0;
  QString errorString;
  QList<QNetworkReply::RawHeaderPair> headers;
  QByteArray body;
};

class NetworkReply final : public INetworkReply {
 public:
  explicit NetworkReply(const ReplyRecord& record) : record_(record) {}
  QString url() const override { return record_.url; }
  int httpStatus() const override { return record_.httpStatus; }
  int error() const override { return record_.error; }
  QString errorString() const override { return record_.errorString; }
  QByteArray rawHeader(const QByteArray& name) const override {
    for (const auto& header : record_.headers) {
      if (header.first.compare(name, Qt::CaseInsensitive) == 0) return header.second;
    }
    return QByteArray();
  }
  QByteArray body() const override { return record_.body; }

 private:
  const ReplyRecord& record_;
};

class NetworkManager final : public INetworkManager {
 public:
  NetworkManager() : settings_(readSettings()) {
    ssl_ = QSslConfiguration::defaultConfiguration();
    if (!settings_.extraCertificateAuthorities.isEmpty()) {
      ssl_.setCaCertificates(ssl_.caCertificates() + settings_.extraCertificateAuthorities);
    }
  }

  void reserved00() override {}
  void reserved01() override {}
  void reserved02() override {}
  void reserved03() override {}
  void reserved04() override {}
  void reserved05() override {}
  void reserved06() override {}
  void reserved07() override {}
  void reserved08() override {}
  void reserved09() override {}
  void reserved10() override {}
  void reserved11() override {}
  void reserved12() override {}
  void reserved13() override {}
  void reserved14() override {}
  void reserved15() override {}
  void reserved16() override {}
  void reserved17() override {}
  void reserved18() override {}
  void reserved19() override {}
  void reserved20() override {}
  void reserved23() override {}
  void reserved24() override {}
  void reserved25() override {}
  void reserved26() override {}
  void reserved27() override {}
  void reserved28() override {}
  void reserved29() override {}
  void reserved30() override {}
  void reserved31() override {}
  void reserved32() override {}
  void reserved33() override {}
  void reserved34() override {}
  void reserved35() override {}
  void reserved36() override {}

  void get(const QString& url, const NetworkHeaders& headers, QObject* context,
           const NetworkCallback& callback) override {
    track(network_.get(request(url, headers)), context, callback);
  }

  void post(const QString& url, const NetworkHeaders& headers, const QByteArray& body, QObject* context,
            const NetworkCallback& callback) override {
    track(network_.post(request(url, headers), body), context, callback);
  }

  void destroy() override { delete this; }

 private:
  ~NetworkManager() = default;

  QNetworkRequest request(const QString& url, const NetworkHeaders& headers) const {
    QNetworkRequest request{QUrl(url)};
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
      request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    }
    request.setSslConfiguration(ssl_);
    request.setTransferTimeout(settings_.transferTimeoutMs);
    return request;
  }

  void track(QNetworkReply* reply, QObject* context, const NetworkCallback& callback) {
    const qint64 limit = settings_.maxReplyBytes;
    // Nothing is read before the reply finishes, so the reply's buffer holds the whole body: past the
    // limit the transfer stops.
    auto tooLarge = std::make_shared<bool>(false);
    auto stopWhenTooLarge = [reply, limit, tooLarge] {
      const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
      if (!*tooLarge && (reply->bytesAvailable() > limit || announced > limit)) {
        *tooLarge = true;
        reply->abort();
      }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, stopWhenTooLarge);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, stopWhenTooLarge);
    if (context) {
      // The requester is gone: nobody waits for the reply.
      QObject::connect(context, &QObject::destroyed, reply, [reply] { reply->abort(); });
    }
    // Without a context the manager's own object carries the callback.
    QPointer<QObject> receiver = context ? context : &network_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, receiver, callback, tooLarge, limit] {
      reply->deleteLater();
      if (!callback || !receiver) return;
      auto record = std::make_shared<ReplyRecord>();
      record->url = reply->url().toString();
      record->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      record->headers = reply->rawHeaderPairs();
      if (*tooLarge) {
        record->error = QNetworkReply::UnknownContentError;
        record->errorString = QStringLiteral("the reply is larger than %1 bytes").arg(limit);
      } else {
        record->error = static_cast<int>(reply->error());
        record->errorString = reply->errorString();
        record->body = reply->readAll();
      }
      // On the context's thread; dropped when the context goes away first.
      QMetaObject::invokeMethod(receiver, [record, callback] {
        NetworkReply answer(*record);
        callback(&answer);
      });
    });
  }

  NetworkSettings settings_;
  QNetworkAccessManager network_;
  QSslConfiguration ssl_;
};

}  // namespace

XNETWORK_EXPORT void createNetworkManager(const QString&, const QString&, const QString&, const QString&,
                                          INetworkManager** out) {
  if (out) *out = new NetworkManager;
}
