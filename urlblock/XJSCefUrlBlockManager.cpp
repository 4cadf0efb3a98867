#include "urlblock/XJSCefUrlBlockManager.h"

#include <QDir>
#include <QMetaObject>
#include <QUrl>

#include "bridge/browser_api.h"
#include "urlblock/UrlBlockRulesManager.h"
#include "urlblock/block_host_rules.h"
#include "urlblock/url_allow_lists.h"
#include "urlblock/url_block_intranet.h"
#include "xrt.h"

namespace {

bool isWebShapeContainer(const QString& appId) {
  return appId == QLatin1String("xwebshapeosrcefhandler") || appId == QLatin1String("xwebshapecefhandler");
}

bool blocks(int reason) { return reason != URL_BLOCK_REASON_NONE && reason != URL_BLOCK_REASON_RESTRICTED; }

// The browser reads "\" as "/" before the query in http, https and file URLs; so must the policy, or
// "https://evil.example\@trusted.example/" would be judged by a host the browser never loads.
QString withBrowserSlashes(const QString& url) {
  const int schemeEnd = url.indexOf(QLatin1Char(':'));
  if (schemeEnd <= 0) return url;
  const QString scheme = url.left(schemeEnd).trimmed();
  if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
      scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
      scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
    return url;
  }
  QString result = url;
  for (int i = schemeEnd + 1; i < result.size(); ++i) {
    const QChar c = result.at(i);
    if (c == QLatin1Char('?') || c == QLatin1Char('#')) break;
    if (c == QLatin1Char('\\')) result[i] = QLatin1Char('/');
  }
  return result;
}

}  // namespace

int urlBlockReasonFor(int level, int hostLevel, bool isMainFrame, const QString& appId, bool restrictedContainer) {
  const int r = restrictedContainer ? URL_BLOCK_REASON_RESTRICTED : URL_BLOCK_REASON_DENIED;
  if (hostLevel == URL_HOST_LEVEL_HIGH_RISK) return URL_BLOCK_REASON_FORBIDDEN;
  const bool known = hostLevel >= URL_HOST_LEVEL_TRUSTED && hostLevel <= URL_HOST_LEVEL_UNKNOWN;
  switch (level) {
    case 0:
      if (!known) return URL_BLOCK_REASON_FORBIDDEN;
      if (hostLevel == URL_HOST_LEVEL_TRUSTED) return URL_BLOCK_REASON_NONE;
      if (hostLevel == URL_HOST_LEVEL_LOW_RISK) return isMainFrame ? URL_BLOCK_REASON_DENIED : URL_BLOCK_REASON_NONE;
      return appId == QLatin1String("xjsribbon") ? URL_BLOCK_REASON_NONE : r;
    case 1:
      if (!known) return URL_BLOCK_REASON_FORBIDDEN;
      return hostLevel == URL_HOST_LEVEL_UNKNOWN ? r : URL_BLOCK_REASON_NONE;
    case 2:
      if (!known) return URL_BLOCK_REASON_FORBIDDEN;
      return hostLevel == URL_HOST_LEVEL_UNKNOWN ? URL_BLOCK_REASON_RESTRICTED : URL_BLOCK_REASON_NONE;
    case 3:
      return URL_BLOCK_REASON_RESTRICTED;
    default:
      return URL_BLOCK_REASON_DENIED;
  }
}

XJSCefUrlBlockManager::XJSCefUrlBlockManager() = default;

XJSCefUrlBlockManager::~XJSCefUrlBlockManager() {
  if (worker_.isRunning()) {
    // The rules manager lives on the worker: it goes there, then the worker stops.
    UrlBlockRulesManager* rulesManager = rulesManager_;
    QMetaObject::invokeMethod(rulesManager, [rulesManager] { delete rulesManager; }, Qt::BlockingQueuedConnection);
    worker_.quit();
    worker_.wait();
  } else {
    delete rulesManager_;
  }
}

int XJSCefUrlBlockManager::CheckUrl(int level, const QString& url, int browserId, IJSApiCefFrame* frame,
                                    bool isMainFrame, const QString& appId) {
  const bool hasFrame = frame != nullptr;
  const qint64 frameId = hasFrame ? frame->GetIdentifier() : 0;
  if (urlBlockIntranet()) return URL_BLOCK_REASON_NONE;

  const QUrl parsed(withBrowserSlashes(url), QUrl::TolerantMode);
  const QString scheme = parsed.scheme();
  if (!parsed.isValid()) return isAllowedScheme(scheme) ? URL_BLOCK_REASON_NONE : URL_BLOCK_REASON_INVALID_URL;
  if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0) {
    return isAllowedFilePath(QDir::cleanPath(parsed.toLocalFile())) ? URL_BLOCK_REASON_NONE
                                                                     : URL_BLOCK_REASON_FORBIDDEN;
  }
  if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
      scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
    return isAllowedScheme(scheme) ? URL_BLOCK_REASON_NONE : URL_BLOCK_REASON_SCHEME;
  }

  ensureRulesLoaded();
  const QString host = parsed.host(QUrl::FullyDecoded);
  if (isWebShapeContainer(appId) && !isWebExtensionHost(host)) return URL_BLOCK_REASON_NOT_WEB_EXTENSION;

  int hostLevel = URL_HOST_LEVEL_UNKNOWN;
  if (!MatchHostRule(host.toLower(), &hostLevel)) hostLevel = GetOnlineHostLevel(url);

  if (hasFrame) {
    const auto previous = decisions_.find(frameId);
    if (previous != decisions_.end()) {
      keepReplacedDecision(previous->second);
      decisions_.erase(previous);
    }
  }

  const int reason = urlBlockReasonFor(level, hostLevel, isMainFrame, appId, isRestrictedContainer(appId));
  if (reason == URL_BLOCK_REASON_NONE) return reason;
  if (xrt::addinsettings::query(host, QString()) || xrt::addinsettings::query(host, appId)) {
    return URL_BLOCK_REASON_NONE;
  }
  if (hasFrame) decisions_[frameId] = UrlBlockDecision{reason, browserId, level, hostLevel, host};
  return reason;
}

const UrlBlockDecision* XJSCefUrlBlockManager::borrowDecision(int browserId, qint64 frameId, const QString& host) {
  const UrlBlockDecision* found = nullptr;
  for (const auto& entry : decisions_) {
    if (entry.second.browserId == browserId && entry.second.host.compare(host, Qt::CaseInsensitive) == 0) {
      found = &entry.second;
      break;
    }
  }
  if (!found) {
    const auto replaced = replacedDecisions_.find(browserId);
    if (replaced != replacedDecisions_.end()) {
      const auto it = replaced->second.constFind(host.toLower());
      if (it != replaced->second.constEnd()) found = &it.value();
    }
  }
  if (!found) return nullptr;
  const UrlBlockDecision copy = *found;  // found may be the entry that the copy replaces
  UrlBlockDecision& slot = decisions_[frameId];
  if (slot.reason != URL_BLOCK_REASON_NONE) keepReplacedDecision(slot);
  slot = copy;
  return &slot;
}

void XJSCefUrlBlockManager::keepReplacedDecision(const UrlBlockDecision& decision) {
  replacedDecisions_[decision.browserId].insert(decision.host.toLower(), decision);
}

bool XJSCefUrlBlockManager::IsFrameBlocked(int browserId, qint64 frameId, const QString& host) {
  const auto own = decisions_.find(frameId);
  if (own != decisions_.end() && own->second.host.compare(host, Qt::CaseInsensitive) == 0) {
    return blocks(own->second.reason);
  }
  const UrlBlockDecision* borrowed = borrowDecision(browserId, frameId, host);
  return borrowed && blocks(borrowed->reason);
}

bool XJSCefUrlBlockManager::IsFrameRestricted(int browserId, qint64 frameId, const QString& host) {
  if (decisions_.count(frameId)) return true;
  return borrowDecision(browserId, frameId, host) != nullptr;
}

int XJSCefUrlBlockManager::GetFrameBlockReason(int /*browserId*/, qint64 frameId) {
  const auto it = decisions_.find(frameId);
  return it == decisions_.end() ? URL_BLOCK_REASON_NONE : it->second.reason;
}

void XJSCefUrlBlockManager::RemoveBrowser(int browserId) {
  for (auto it = decisions_.begin(); it != decisions_.end();) {
    it = it->second.browserId == browserId ? decisions_.erase(it) : std::next(it);
  }
  replacedDecisions_.erase(browserId);
}

int XJSCefUrlBlockManager::AddWebExtensionUrl(const QString& url) {
  const QUrl parsed(url, QUrl::TolerantMode);
  if (!parsed.isValid()) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  addWebExtensionHostLocked(parsed.host(QUrl::FullyDecoded));
  return 0;
}

void XJSCefUrlBlockManager::addWebExtensionHostLocked(const QString& host) {
  if (!webExtensionHosts_.contains(host, Qt::CaseInsensitive)) webExtensionHosts_.append(host);
}

bool XJSCefUrlBlockManager::isWebExtensionHost(const QString& host) {
  std::lock_guard<std::mutex> lock(mutex_);
  return webExtensionHosts_.contains(host, Qt::CaseInsensitive);
}

void XJSCefUrlBlockManager::ensureRulesLoaded() {
  // One manager per process, so loading once per manager is loading once per process.
  std::call_once(rulesOnce_, [this] {
    BlockHostRules rules = loadBlockHostRules();
    hostRules_ = std::move(rules.hostRules);
    hostRuleIndex_.build(hostRules_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const QString& host : rules.webExtensionHosts) addWebExtensionHostLocked(host);
  });
}

bool XJSCefUrlBlockManager::MatchHostRule(const QString& lowerHost, int* level) const {
  return hostRuleIndex_.match(lowerHost, level);
}

int XJSCefUrlBlockManager::GetOnlineHostLevel(const QString& url) {
  int level = URL_HOST_LEVEL_UNKNOWN;
  if (onlineAnswers_.find(url, &level)) return level;
  if (!rulesManager_) {
    rulesManager_ = new UrlBlockRulesManager;
    worker_.start(QThread::InheritPriority);
    rulesManager_->moveToThread(&worker_);
    QMetaObject::invokeMethod(rulesManager_, "onInit", Qt::QueuedConnection);
  }
  bool answered = false;
  level = rulesManager_->queryHostLevel(url, &answered);
  if (answered) onlineAnswers_.store(url, level);
  return level;
}
