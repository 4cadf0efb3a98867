// A local HTTPS server that answers URL checks as the service would, for tests and benchmarks. It
// listens on 127.0.0.1, port 0, with a self-signed certificate made for it, and runs on a thread of its
// own so that the test thread can block in a check.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>


struct ReceivedRequest {
  QByteArray method;
  QByteArray path;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct ScriptedReply {
  // Stream: a 200 answer without a length whose body (repeated) never ends while the client listens.
  enum Kind { Http, Garbage, Close, Stream } kind = Http;
  int status = 200;
  QByteArray body;
  bool held = false;  // sent only after release()

  // The service's answer {"data":{"risk_level":riskLevel}}.
  static ScriptedReply risk(int riskLevel) {
    ScriptedReply reply;
    reply.body = "{\"data\":{\"risk_level\":" + QByteArray::number(riskLevel) + "}}";
    return reply;
  }
};

class UrlCheckServer {
 public:
  // Makes the certificate (with the openssl tool) in folder and starts listening.
  explicit UrlCheckServer(const QString& folder);
  ~UrlCheckServer();

  bool isListening() const { return port_ != 0; }
  QString errorString() const { return error_; }
  quint16 port() const { return port_; }
  QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  // The PEM file a client must trust.
  QString certificatePath() const { return certificate_; }

  // How the next requests are answered; without a script, {"data":{"risk_level":1}}. A reply function
  // sees the request and picks the answer.
  void setReply(std::function<ScriptedReply(const ReceivedRequest&)> reply);
  // Sends the held replies.
  void release();

  QList<ReceivedRequest> requests() const;
  // Blocks until count requests have been received (no timeout: the test's own deadline applies).
  void waitForRequests(int count) const;
  // Blocks until count replies have been written out.
  void waitForReplies(int count) const;
  // Waits at most limitMs for count client connections to have closed; false when they did not.
  bool waitForDisconnects(int count, int limitMs) const;

 private:
  void start();

  QString folder_;
  QString certificate_;
  QString key_;
  QString error_;
  quint16 port_ = 0;
  QThread thread_;
  QObject* anchor_ = nullptr;  // lives on thread_, parent of the server and its sockets

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::function<ScriptedReply(const ReceivedRequest&)> reply_;
  QList<ReceivedRequest> requests_;
  std::vector<std::function<void()>> held_;
  int replies_ = 0;
  int disconnects_ = 0;
  bool released_ = false;
};
