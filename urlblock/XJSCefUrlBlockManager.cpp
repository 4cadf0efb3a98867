#include "urlblock/XJSCefUrlBlockManager.h"

#include <QDir>
#include <QMetaObject>

#include "bridge/browser_api.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/internal/cef_types.h"
#include "urlblock/UrlBlockRulesManager.h"
#include "urlblock/block_host_rules.h"
#include "urlblock/browser_url.h"
#include "urlblock/url_allow_lists.h"
#include "urlblock/url_block_intranet.h"
#include "xrt.h"

namespace {

bool isWebShapeContainer(const QString& appId) {
  return appId == QLatin1String("xwebshapeosrcefhandler") || appId == QLatin1String("xwebshapecefhandler");
}

bool blocks(int reason) { return reason != URL_BLOCK_REASON_NONE && reason != URL_BLOCK_REASON_RESTRICTED; }

// A host handed in by the browser client, in the form the decisions hold (the client may have read it
// with another parser); unchanged when it does not read as a host.
QString decisionHost(const QString& host) {
  const QString read = browserHost(host);
  return read.isEmpty() ? host : read;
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

XJSCefUrlBlockManager::XJSCefUrlBlockManager() : XJSCefUrlBlockManager(kUrlCheckWait) {}

XJSCefUrlBlockManager::XJSCefUrlBlockManager(std::chrono::milliseconds onlineCheckWait)
    : onlineCheckWait_(onlineCheckWait) {}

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

  // One reading of the text, the browser's, serves every step below and the online check, so nothing
  // judges another host than the one the browser loads.
  const BrowserUrl parsed = readBrowserUrl(url);
  const QString& scheme = parsed.scheme;  // lower case
  if (!parsed.valid) return isAllowedScheme(scheme) ? URL_BLOCK_REASON_NONE : URL_BLOCK_REASON_INVALID_URL;
  if (scheme == QLatin1String("file")) {
    return isAllowedFilePath(QDir::cleanPath(browserUrlLocalFile(parsed))) ? URL_BLOCK_REASON_NONE
                                                                           : URL_BLOCK_REASON_FORBIDDEN;
  }
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
    return isAllowedScheme(scheme) ? URL_BLOCK_REASON_NONE : URL_BLOCK_REASON_SCHEME;
  }

  ensureRulesLoaded();
  const QString& host = parsed.host;  // lower case, except an unmapped host's non-ASCII letters
  if (isWebShapeContainer(appId) && !isWebExtensionHost(host)) return URL_BLOCK_REASON_NOT_WEB_EXTENSION;

  // An unmapped host is not the name the browser looks up, so no rule or answer speaks for it.
  int hostLevel = URL_HOST_LEVEL_UNKNOWN;
  if (!parsed.hostUnmapped && !MatchHostRule(host, &hostLevel)) hostLevel = onlineHostLevel(parsed.href);

  if (hasFrame) {
    const auto previous = decisions_.find(frameId);
    if (previous != decisions_.end()) {
      keepShownDecision(frameId, previous->second);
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
  for (auto it = keptDecisions_.begin(); !found && it != keptDecisions_.end(); ++it) {
    const UrlBlockDecision& kept = it->second.decision;
    if (kept.browserId == browserId && kept.host.compare(host, Qt::CaseInsensitive) == 0) found = &kept;
  }
  if (!found) return nullptr;
  const UrlBlockDecision copy = *found;  // found may be the entry that the copy replaces, or one that goes
  UrlBlockDecision& slot = decisions_[frameId];
  if (slot.reason != URL_BLOCK_REASON_NONE) keepShownDecision(frameId, slot);
  slot = copy;
  return &slot;
}

void XJSCefUrlBlockManager::keepShownDecision(qint64 frameId, const UrlBlockDecision& decision) {
  // A frame with a kept decision is between navigations already: the decision handed in belongs to a
  // navigation that never showed its page.
  if (keptDecisions_.count(frameId)) return;
  if (keptDecisions_.size() >= kMaxKeptDecisions) {
    const auto oldest = keptOrder_.begin();
    keptDecisions_.erase(oldest->second);
    keptOrder_.erase(oldest);
  }
  const quint64 order = nextKeptOrder_++;
  keptDecisions_.emplace(frameId, KeptDecision{decision, order});
  keptOrder_.emplace(order, frameId);
}

void XJSCefUrlBlockManager::dropKeptDecision(int browserId, qint64 frameId) {
  const auto it = keptDecisions_.find(frameId);
  if (it == keptDecisions_.end() || it->second.decision.browserId != browserId) return;
  keptOrder_.erase(it->second.order);
  keptDecisions_.erase(it);
}

void XJSCefUrlBlockManager::FrameLoadStarted(int browserId, qint64 frameId) { dropKeptDecision(browserId, frameId); }

void XJSCefUrlBlockManager::FrameLoadFailed(int browserId, qint64 frameId, int errorCode) {
  if (errorCode != ERR_ABORTED) dropKeptDecision(browserId, frameId);
}

bool XJSCefUrlBlockManager::IsFrameBlocked(int browserId, qint64 frameId, const QString& host) {
  const QString wanted = decisionHost(host);
  const auto own = decisions_.find(frameId);
  if (own != decisions_.end() && own->second.host.compare(wanted, Qt::CaseInsensitive) == 0) {
    return blocks(own->second.reason);
  }
  const auto kept = keptDecisions_.find(frameId);
  if (kept != keptDecisions_.end() && kept->second.decision.host.compare(wanted, Qt::CaseInsensitive) == 0) {
    return blocks(kept->second.decision.reason);
  }
  const UrlBlockDecision* borrowed = borrowDecision(browserId, frameId, wanted);
  return borrowed && blocks(borrowed->reason);
}

bool XJSCefUrlBlockManager::IsFrameRestricted(int browserId, qint64 frameId, const QString& host) {
  if (decisions_.count(frameId) || keptDecisions_.count(frameId)) return true;
  return borrowDecision(browserId, frameId, decisionHost(host)) != nullptr;
}

bool XJSCefUrlBlockManager::IsFrameTreeRestricted(int browserId, IJSApiCefFrame* frame) {
  XJSComPtr<IJSApiCefFrame> judged = XJSComPtr<IJSApiCefFrame>::retain(frame);
  while (judged) {
    const BrowserUrl url = readBrowserUrl(judged->GetURL());
    if (!url.valid) return true;
    if (IsFrameRestricted(browserId, judged->GetIdentifier(), url.host)) return true;
    if (!url.host.isEmpty() || judged->IsMain()) return false;
    XJSComPtr<IJSApiCefFrame> parent;
    judged->GetParent(parent.put());
    // A detached frame has no parent left to judge it by: it is the page of nobody trusted.
    if (!parent) return true;
    judged = std::move(parent);
  }
  return true;
}

int XJSCefUrlBlockManager::GetFrameBlockReason(int /*browserId*/, qint64 frameId) {
  const auto it = decisions_.find(frameId);
  return it == decisions_.end() ? URL_BLOCK_REASON_NONE : it->second.reason;
}

void XJSCefUrlBlockManager::RemoveBrowser(int browserId) {
  for (auto it = decisions_.begin(); it != decisions_.end();) {
    it = it->second.browserId == browserId ? decisions_.erase(it) : std::next(it);
  }
  for (auto it = keptDecisions_.begin(); it != keptDecisions_.end();) {
    if (it->second.decision.browserId == browserId) {
      keptOrder_.erase(it->second.order);
      it = keptDecisions_.erase(it);
    } else {
      ++it;
    }
  }
}

int XJSCefUrlBlockManager::AddWebExtensionUrl(const QString& url) {
  // The host as the browser reads it, so that it compares with the hosts of checked URLs; a URL without
  // a host names none.
  const BrowserUrl parsed = readBrowserUrl(url);
  const QString host = !parsed.valid || parsed.hostUnmapped ? QString()
                       : parsed.special                     ? parsed.host
                                                            : browserHost(parsed.host);
  if (host.isEmpty()) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  addWebExtensionHostLocked(host);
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
    for (const QString& listed : rules.webExtensionHosts) {
      // In the form checked URLs' hosts take; a text that reads as no host could never match one.
      const QString host = browserHost(listed);
      if (!host.isEmpty()) addWebExtensionHostLocked(host);
    }
  });
}

bool XJSCefUrlBlockManager::MatchHostRule(const QString& lowerHost, int* level) const {
  return hostRuleIndex_.match(lowerHost, level);
}

int XJSCefUrlBlockManager::GetOnlineHostLevel(const QString& url) {
  const BrowserUrl parsed = readBrowserUrl(url);
  return onlineHostLevel(parsed.valid ? parsed.href : url);
}

int XJSCefUrlBlockManager::onlineHostLevel(const QString& url) {
  int level = URL_HOST_LEVEL_UNKNOWN;
  if (onlineAnswers_.find(url, &level)) return level;
  if (!rulesManager_) {
    rulesManager_ = new UrlBlockRulesManager(onlineCheckWait_);
    worker_.start(QThread::InheritPriority);
    rulesManager_->moveToThread(&worker_);
    QMetaObject::invokeMethod(rulesManager_, "onInit", Qt::QueuedConnection);
  }
  bool answered = false;
  level = rulesManager_->queryHostLevel(url, &answered);
  if (answered) onlineAnswers_.store(url, level);
  return level;
}
