// The online URL check: a worker-thread object that sends each check through the suite's network module,
// and the waiting side that the navigating thread calls.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <windows.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

// How long a navigation waits for the online answer.
constexpr std::chrono::milliseconds kUrlCheckWait{1000};

class INetworkManager;
class INetworkReply;

struct PendingUrlCheck {
  bool answered = false;  // the service gave a usable risk level
  int level = 2;          // URL_HOST_LEVEL_UNKNOWN
};

struct NetworkManagerDeleter {
  void operator()(INetworkManager* manager) const;
};
using NetworkManagerPtr = std::unique_ptr<INetworkManager, NetworkManagerDeleter>;

// The compact JSON request body: {"app_id":…,"app_version":…,"url":…} in that key order.
QByteArray urlCheckRequestBody(const QString& appId, const QString& appVersion, const QString& url);
// The request URL for a server host.
QString urlCheckRequestUrl(const QString& serverHost);
// The configured server host: the "UrlCheckHost" server, else the "memberhub" domain.
QString urlCheckServerHost();
// The built-in service host. It is under ".invalid", which never resolves, so an install that configures
// no service sends nothing.
QString urlCheckDefaultHost();
// The host level of a reply body; *answered tells whether it carried a whole-number risk level.
int hostLevelOfReply(const QByteArray& body, bool* answered);
// The network module's manager, or null.
INetworkManager* loadNetworkManager(const QString& client, const QString& address, const QString& reserved1,
                                    const QString& reserved2);

class UrlBlockRulesManager : public QObject {
  Q_OBJECT

 public:
  explicit UrlBlockRulesManager(std::chrono::milliseconds wait = kUrlCheckWait);
  ~UrlBlockRulesManager() override;

  // Sends one check and waits for it at most the wait given at construction; host level 2 without an
  // answer. *answered (when given) tells whether the level is the service's real answer.
  int queryHostLevel(const QString& url, bool* answered = nullptr);

  // The reply callback: stores the answer of check requestId and signals its waiter, unless the waiter
  // has already given up.
  void handleUrlCheckReply(HANDLE event, qulonglong requestId, INetworkReply* reply);

 protected slots:
  void onInit();
  void onRequest(HANDLE event, qulonglong requestId, const QString& url);

 private:
  void complete(HANDLE event, qulonglong requestId, int level, bool answered);
  // Drops the context of a request that was answered or that nobody waits for any more.
  void endRequest(qulonglong requestId);

  const std::chrono::milliseconds wait_;
  NetworkManagerPtr network_;  // worker thread
  // The context object of each request in flight, a child of this object. Worker thread only.
  std::map<qulonglong, QObject*> requestContexts_;
  std::map<qulonglong, PendingUrlCheck> pending_;  // guarded by mutex_
  std::mutex mutex_;
};
