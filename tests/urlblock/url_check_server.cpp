#include "url_check_server.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <chrono>
#include <vector>

namespace {

// A QTcpServer whose connections are TLS from the first byte.
class TlsServer : public QTcpServer {
 public:
  std::function<void(qintptr)> onDescriptor;

 protected:
  void incomingConnection(qintptr descriptor) override { onDescriptor(descriptor); }
};

QByteArray httpReply(int status, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Parses one HTTP request once it is complete; false while more bytes are needed.
bool parseRequest(const QByteArray& data, ReceivedRequest* request) {
  const int end = data.indexOf("\r\n\r\n");
  if (end < 0) return false;
  const QList<QByteArray> lines = data.left(end).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request->method = first.value(0);
  request->path = first.value(1);
  for (int i = 1; i < lines.size(); ++i) {
    const int colon = lines[i].indexOf(':');
    if (colon > 0) request->headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  const int length = request->headers.value("content-length").toInt();
  if (data.size() - end - 4 < length) return false;
  request->body = data.mid(end + 4, length);
  return true;
}

}  // namespace

UrlCheckServer::UrlCheckServer(const QString& folder) : folder_(folder) {
  certificate_ = folder + QStringLiteral("/check-server.crt");
  key_ = folder + QStringLiteral("/check-server.key");
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key_,
                 QStringLiteral("-out"), certificate_});
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
    error_ = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
    return;
  }
  anchor_ = new QObject;
  anchor_->moveToThread(&thread_);
  thread_.start();
  QMetaObject::invokeMethod(anchor_, [this] { start(); }, Qt::BlockingQueuedConnection);
}

UrlCheckServer::~UrlCheckServer() {
  if (!thread_.isRunning()) return;
  QMetaObject::invokeMethod(anchor_, [this] { delete anchor_; }, Qt::BlockingQueuedConnection);
  thread_.quit();
  thread_.wait();
}

void UrlCheckServer::start() {
  QFile certificateFile(certificate_), keyFile(key_);
  if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
    error_ = QStringLiteral("cannot read the certificate");
    return;
  }
  const QSslCertificate certificate(certificateFile.readAll(), QSsl::Pem);
  const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
  auto* server = new TlsServer;
  server->setParent(anchor_);
  server->onDescriptor = [this, server, certificate, key](qintptr descriptor) {
    auto* socket = new QSslSocket(server);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    socket->setLocalCertificate(certificate);
    socket->setPrivateKey(key);
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer, done] {
      buffer->append(socket->readAll());
      ReceivedRequest request;
      if (*done || !parseRequest(*buffer, &request)) return;
      *done = true;
      std::function<ScriptedReply(const ReceivedRequest&)> script;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.append(request);
        script = reply_;
      }
      changed_.notify_all();
      ScriptedReply reply;
      if (script) {
        reply = script(request);
      } else {
        reply.body = R"({"data":{"risk_level":1}})";
      }
      // A held reply may outlive its connection: the client that gave up closes it, and the socket is
      // deleted. Such a reply counts as sent to nobody.
      QPointer<QSslSocket> alive(socket);
      auto send = [this, socket, alive, reply] {
        if (!alive) {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            ++replies_;
          }
          changed_.notify_all();
          return;
        }
        if (reply.kind == ScriptedReply::Http) socket->write(httpReply(reply.status, reply.body));
        if (reply.kind == ScriptedReply::Garbage) socket->write("NOT HTTP AT ALL\r\n\r\n" + reply.body);
        if (reply.kind == ScriptedReply::Stream) {
          socket->write("HTTP/1.1 200 Answer\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
          const QByteArray chunk = reply.body.isEmpty() ? QByteArray(64 << 10, ' ') : reply.body;
          QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [socket, chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->encryptedBytesToWrite() < chunk.size()) {
              socket->write(chunk);
            }
          });
          socket->write(chunk);
        } else {
          socket->disconnectFromHost();
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++replies_;
        }
        changed_.notify_all();
      };
      std::lock_guard<std::mutex> lock(mutex_);
      if (reply.held && !released_) {
        held_.push_back(send);
      } else {
        QMetaObject::invokeMethod(socket, send, Qt::QueuedConnection);
      }
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++disconnects_;
      }
      changed_.notify_all();
      socket->deleteLater();
    });
    socket->startServerEncryption();
  };
  if (!server->listen(QHostAddress::LocalHost, 0)) {
    error_ = server->errorString();
    return;
  }
  port_ = server->serverPort();
}

void UrlCheckServer::setReply(std::function<ScriptedReply(const ReceivedRequest&)> reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = std::move(reply);
}

void UrlCheckServer::release() {
  if (!anchor_) return;
  QMetaObject::invokeMethod(anchor_, [this] {
    std::vector<std::function<void()>> held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
      held.swap(held_);
    }
    for (auto& send : held) send();
  }, Qt::BlockingQueuedConnection);
}

QList<ReceivedRequest> UrlCheckServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void UrlCheckServer::waitForRequests(int count) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return requests_.size() >= count; });
}

void UrlCheckServer::waitForReplies(int count) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return replies_ >= count; });
}

bool UrlCheckServer::waitForDisconnects(int count, int limitMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return disconnects_ >= count; });
}
