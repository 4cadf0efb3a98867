// The network module stand-in: real HTTP(S) requests with Qt Network. Besides the system's certificate
// authorities it trusts the PEM file named by "network/extraCaFile" in the simulated suite configuration
// (the INI file that FRAMEPORT_SUITE_CONFIG names).

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "xnetwork.h"

#define XNETWORK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kTransferTimeoutMs = 30000;

QList<QSslCertificate> extraCertificateAuthorities() {
  const QByteArray config = qgetenv("FRAMEPORT_SUITE_CONFIG");
  if (config.isEmpty()) return {};
  const QString caFile =
      QSettings(QString::fromLocal8Bit(config), QSettings::IniFormat).value("network/extraCaFile").toString();
  if (caFile.isEmpty()) return {};
  return QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

class NetworkReply final : public INetworkReply {
 public:
  NetworkReply(QNetworkReply* reply) : reply_(reply), body_(reply->readAll()) {}
  QString url() const override { return reply_->url().toString(); }
  int httpStatus() const override { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
  int error() const override { return static_cast<int>(reply_->error()); }
  QString errorString() const override { return reply_->errorString(); }
  QByteArray rawHeader(const QByteArray& name) const override { return reply_->rawHeader(name); }
  QByteArray body() const override { return body_; }

 private:
  QNetworkReply* reply_;
  QByteArray body_;
};

class NetworkManager final : public INetworkManager {
 public:
  NetworkManager() {
    ssl_ = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extra = extraCertificateAuthorities();
    if (!extra.isEmpty()) ssl_.setCaCertificates(ssl_.caCertificates() + extra);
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
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
  }

  void track(QNetworkReply* reply, QObject* context, const NetworkCallback& callback) {
    // Without a context the manager's own object carries the connection.
    QObject* receiver = context ? context : &network_;
    QObject::connect(reply, &QNetworkReply::finished, receiver, [reply, callback] {
      reply->deleteLater();
      if (!callback) return;
      NetworkReply answer(reply);
      callback(&answer);
    });
  }

  QNetworkAccessManager network_;
  QSslConfiguration ssl_;
};

}  // namespace

XNETWORK_EXPORT void createNetworkManager(const QString&, const QString&, const QString&, const QString&,
                                          INetworkManager** out) {
  if (out) *out = new NetworkManager;
}
