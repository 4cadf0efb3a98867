#include "urlblock/UrlBlockRulesManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/json_text_guard.h"
#include "core/log_writer.h"
#include "xnetwork.h"
#include "xrt.h"

namespace {

// The service's reply is a few dozen bytes; a longer one is no answer.
constexpr qsizetype kUrlCheckReplyMaxBytes = 64 << 10;

// Advanced by the navigating thread; atomic so that a second navigating thread could not reuse an id.
std::atomic<qulonglong> g_requestCounter{0};

const QString& appVersion() {
  static const QString version = xrt::info::version();
  return version;
}

HMODULE loadNetworkModule() {
  if (HMODULE module = xrt::loadPluginModule(QStringLiteral("xnetwork"), QString())) return module;
  const QString path = xrt::dirs::frameworks(QString(), nullptr) + QLatin1Char('/') +
                       xrt::dirs::getLibRelativePath(QStringLiteral("xnetwork"), QString());
  if (!QFileInfo(path).isFile()) return nullptr;
  return LoadLibraryW(QDir::toNativeSeparators(path).toStdWString().c_str());
}

}  // namespace

void NetworkManagerDeleter::operator()(INetworkManager* manager) const {
  if (manager) manager->destroy();
}

QByteArray urlCheckRequestBody(const QString& appId, const QString& appVersion, const QString& url) {
  // QJsonObject writes its members in key order, which is the order the service expects.
  QJsonObject body;
  body.insert(QStringLiteral("app_id"), appId);
  body.insert(QStringLiteral("app_version"), appVersion);
  body.insert(QStringLiteral("url"), url);
  return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString urlCheckRequestUrl(const QString& serverHost) {
  return QStringLiteral("https://%1/bus-security/v1/url_check").arg(serverHost);
}

QString urlCheckDefaultHost() { return QStringLiteral("urlcheck.invalid"); }

QString urlCheckServerHost() {
  const QString configured = xrt::product::serverUrl(QStringLiteral("UrlCheckHost"));
  if (!configured.isEmpty()) return configured;
  return xrt::xdms::getDomainHost(QStringLiteral("memberhub"), urlCheckDefaultHost());
}

int hostLevelOfReply(const QByteArray& body, bool* answered) {
  *answered = false;
  const JsonTextVerdict verdict = checkJsonText(body, kUrlCheckReplyMaxBytes);
  if (verdict != JsonTextVerdict::kReadable) {
    FRAMEPORT_LOG_INFO(L"handleUrlCheckReply", L"url check reply of %d bytes refused, %s",
                       static_cast<int>(body.size()), jsonTextVerdictText(verdict));
    return 2;
  }
  const QJsonObject data = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toObject();
  const auto it = data.constFind(QStringLiteral("risk_level"));
  if (it == data.constEnd()) return 2;
  const QJsonValue risk = it.value();
  const double number = risk.toDouble();
  // A whole number that fits an int; anything else counts as risk level 3.
  if (!risk.isDouble() || number != std::floor(number) || number < -2147483647.0 || number > 2147483647.0) {
    return 3 - 1;
  }
  *answered = true;
  return static_cast<int>(number) - 1;
}

INetworkManager* loadNetworkManager(const QString& client, const QString& address, const QString& reserved1,
                                    const QString& reserved2) {
  HMODULE module = loadNetworkModule();  // never unloaded
  if (!module) return nullptr;
  const auto create = reinterpret_cast<CreateNetworkManagerFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "createNetworkManager")));
  if (!create) return nullptr;
  INetworkManager* manager = nullptr;
  create(client, address, reserved1, reserved2, &manager);
  return manager;
}

UrlBlockRulesManager::UrlBlockRulesManager(std::chrono::milliseconds wait) : wait_(wait) {
  qRegisterMetaType<HANDLE>("HANDLE");
}

UrlBlockRulesManager::~UrlBlockRulesManager() = default;

int UrlBlockRulesManager::queryHostLevel(const QString& url, bool* answered) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const qulonglong id = ++g_requestCounter;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_[id] = PendingUrlCheck{};
  }
  QMetaObject::invokeMethod(this, "onRequest", Qt::QueuedConnection, Q_ARG(HANDLE, event), Q_ARG(qulonglong, id),
                            Q_ARG(QString, url));
  const DWORD waitMs = static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(
      std::max<std::chrono::milliseconds::rep>(wait_.count(), 0), INFINITE - 1));
  const bool signalled = event && WaitForSingleObject(event, waitMs) == WAIT_OBJECT_0;
  PendingUrlCheck result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = pending_.find(id);
    if (signalled && it != pending_.end()) result = it->second;
    if (it != pending_.end()) pending_.erase(it);
  }
  if (event) CloseHandle(event);
  // Nobody waits for a reply that has not come: the request goes.
  if (!signalled) QMetaObject::invokeMethod(this, [this, id] { endRequest(id); }, Qt::QueuedConnection);
  if (answered) *answered = result.answered;
  return result.level;
}

void UrlBlockRulesManager::onInit() {
  if (!network_) {
    network_.reset(loadNetworkManager(QStringLiteral("frameport"), QStringLiteral("0.0.0.0"), QString(), QString()));
  }
}

void UrlBlockRulesManager::onRequest(HANDLE event, qulonglong requestId, const QString& url) {
  const QByteArray body = urlCheckRequestBody(QCoreApplication::applicationName(), appVersion(), url);
  if (!network_) return;
  const QString host = urlCheckServerHost();
  if (host.endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive)) {
    // No service is configured: answer "unknown" now instead of letting the navigation wait.
    complete(event, requestId, 2, false);
    return;
  }
  NetworkHeaders headers;
  headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  // A context of the request's own: destroying it tells the network module that nobody waits.
  QObject* context = new QObject(this);
  requestContexts_[requestId] = context;
  network_->post(urlCheckRequestUrl(host), headers, body, context, [this, event, requestId](INetworkReply* reply) {
    handleUrlCheckReply(event, requestId, reply);
    endRequest(requestId);
  });
}

void UrlBlockRulesManager::endRequest(qulonglong requestId) {
  const auto it = requestContexts_.find(requestId);
  if (it == requestContexts_.end()) return;
  it->second->deleteLater();  // the network module may be calling out through it
  requestContexts_.erase(it);
}

void UrlBlockRulesManager::handleUrlCheckReply(HANDLE event, qulonglong requestId, INetworkReply* reply) {
  bool answered = false;
  int level = 2;
  if (reply && reply->error() == 0) level = hostLevelOfReply(reply->body(), &answered);
  complete(event, requestId, level, answered);
}

void UrlBlockRulesManager::complete(HANDLE event, qulonglong requestId, int level, bool answered) {
  // Signalled under the mutex: the waiter erases its entry and closes the event under the same mutex, so
  // a late reply finds no entry and never touches a closed event.
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = pending_.find(requestId);
  if (it == pending_.end()) return;
  it->second.level = level;
  it->second.answered = answered;
  SetEvent(event);
}
