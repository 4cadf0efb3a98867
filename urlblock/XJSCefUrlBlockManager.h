// The URL block policy of the process: decides every navigation of every browser and remembers the
// decision per frame for the later events of that frame.
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>

#include <map>
#include <mutex>

#include "urlblock/host_rule_index.h"
#include "urlblock/online_answer_cache.h"

struct IJSApiCefFrame;
class UrlBlockRulesManager;

enum UrlBlockReason {
  URL_BLOCK_REASON_NONE = 0,
  URL_BLOCK_REASON_INVALID_URL = 1,
  URL_BLOCK_REASON_DENIED = 2,
  URL_BLOCK_REASON_RESTRICTED = 3,
  URL_BLOCK_REASON_FORBIDDEN = 4,
  URL_BLOCK_REASON_NOT_WEB_EXTENSION = 5,
  URL_BLOCK_REASON_SCHEME = 6,
};

enum UrlHostLevel {
  URL_HOST_LEVEL_TRUSTED = 0,
  URL_HOST_LEVEL_LOW_RISK = 1,
  URL_HOST_LEVEL_UNKNOWN = 2,
  URL_HOST_LEVEL_HIGH_RISK = 3,
};

struct UrlBlockDecision {
  int reason = URL_BLOCK_REASON_NONE;
  int browserId = 0;
  int level = 0;
  int hostLevel = URL_HOST_LEVEL_UNKNOWN;
  QString host;
};

// The reason of the decision table for a web URL: block level (rows) by host level (columns).
// restrictedContainer selects 3 instead of 2 where the table says R.
int urlBlockReasonFor(int level, int hostLevel, bool isMainFrame, const QString& appId,
                      bool restrictedContainer);

class XJSCefUrlBlockManager {
 public:
  XJSCefUrlBlockManager();
  XJSCefUrlBlockManager(const XJSCefUrlBlockManager&) = delete;
  XJSCefUrlBlockManager& operator=(const XJSCefUrlBlockManager&) = delete;
  // The process's manager is never destroyed; a destroyed one (tests) stops its worker first.
  ~XJSCefUrlBlockManager();

  virtual int CheckUrl(int level, const QString& url, int browserId, IJSApiCefFrame* frame, bool isMainFrame,
                       const QString& appId);
  virtual bool IsFrameBlocked(int browserId, qint64 frameId, const QString& host);
  virtual bool IsFrameRestricted(int browserId, qint64 frameId, const QString& host);
  virtual int GetFrameBlockReason(int browserId, qint64 frameId);
  virtual void RemoveBrowser(int browserId);
  virtual int AddWebExtensionUrl(const QString& url);

  bool MatchHostRule(const QString& lowerHost, int* level) const;
  int GetOnlineHostLevel(const QString& url);

 private:
  void ensureRulesLoaded();
  bool isWebExtensionHost(const QString& host);
  void addWebExtensionHostLocked(const QString& host);
  // The borrowing walk of IsFrameBlocked/IsFrameRestricted: a decision of the browser for the host,
  // copied under frameId. Null when the browser has none.
  const UrlBlockDecision* borrowDecision(int browserId, qint64 frameId, const QString& host);
  void keepReplacedDecision(const UrlBlockDecision& decision);

  QThread worker_;
  UrlBlockRulesManager* rulesManager_ = nullptr;
  HostRuleList hostRules_;
  std::map<qint64, UrlBlockDecision> decisions_;
  std::mutex mutex_;
  QStringList webExtensionHosts_;

  HostRuleIndex hostRuleIndex_;
  std::once_flag rulesOnce_;
  // Decisions that a later navigation of their frame replaced, per browser and lower-case host. A frame
  // whose new navigation never commits still shows the page they judged, so the borrowing walk keeps
  // finding them until the browser closes.
  std::map<int, QHash<QString, UrlBlockDecision>> replacedDecisions_;
  OnlineAnswerCache onlineAnswers_;
};
