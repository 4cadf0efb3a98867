// The URL block policy of the process: decides every navigation of every browser and remembers the
// decision per frame for the later events of that frame.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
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
  QString host;  // as the browser reads it (BrowserUrl::host)
};

// The reason of the decision table for a web URL: block level (rows) by host level (columns).
// restrictedContainer selects 3 instead of 2 where the table says R.
int urlBlockReasonFor(int level, int hostLevel, bool isMainFrame, const QString& appId,
                      bool restrictedContainer);

class XJSCefUrlBlockManager {
 public:
  // Decisions kept for frames whose navigation is pending; past this many, the oldest goes.
  static constexpr size_t kMaxKeptDecisions = 1024;

  XJSCefUrlBlockManager();
  // onlineCheckWait: how long a check waits for the online answer (1000 ms in the product).
  explicit XJSCefUrlBlockManager(std::chrono::milliseconds onlineCheckWait);
  XJSCefUrlBlockManager(const XJSCefUrlBlockManager&) = delete;
  XJSCefUrlBlockManager& operator=(const XJSCefUrlBlockManager&) = delete;
  // The process's manager is never destroyed; a destroyed one (tests) stops its worker first.
  ~XJSCefUrlBlockManager();

  virtual int CheckUrl(int level, const QString& url, int browserId, IJSApiCefFrame* frame, bool isMainFrame,
                       const QString& appId);
  // host: the host of the frame's URL, best read with browserHost or readBrowserUrl; a host read by
  // another parser is brought to the browser's form first.
  virtual bool IsFrameBlocked(int browserId, qint64 frameId, const QString& host);
  virtual bool IsFrameRestricted(int browserId, qint64 frameId, const QString& host);
  // IsFrameRestricted of a frame as the host sees it, for the privileged channels of its page (the
  // command messages, the message router). A frame whose URL has no web host (about:blank,
  // about:srcdoc, data:, blob:) is scripted by its parent, so it is judged as its nearest ancestor with
  // a web host, up to the main frame; a URL the browser cannot read restricts, as does no frame.
  bool IsFrameTreeRestricted(int browserId, IJSApiCefFrame* frame);
  virtual int GetFrameBlockReason(int browserId, qint64 frameId);
  virtual void RemoveBrowser(int browserId);
  virtual int AddWebExtensionUrl(const QString& url);

  // The browser client's load events of a frame, on CEF's UI thread. A navigation that commits
  // (OnLoadStart) or fails with an error page (OnLoadError with any code but ERR_ABORTED, CEF's own
  // code before the client replaces it) replaces the page whose decision was kept while it was pending.
  // A cancelled navigation (ERR_ABORTED) leaves that page, and its decision, in place. FrameLoadFailed
  // comes after IsFrameBlocked has judged the error.
  void FrameLoadStarted(int browserId, qint64 frameId);
  void FrameLoadFailed(int browserId, qint64 frameId, int errorCode);

  bool MatchHostRule(const QString& lowerHost, int* level) const;
  // The online host level of url, asked in the browser's form of the URL.
  int GetOnlineHostLevel(const QString& url);
  size_t keptDecisionCount() const { return keptDecisions_.size(); }

 private:
  void ensureRulesLoaded();
  bool isWebExtensionHost(const QString& host);
  void addWebExtensionHostLocked(const QString& host);
  // The borrowing walk of IsFrameBlocked/IsFrameRestricted: a decision of the browser for the host,
  // copied under frameId. Null when the browser has none.
  const UrlBlockDecision* borrowDecision(int browserId, qint64 frameId, const QString& host);
  // Keeps the decision of the page that frameId still shows, unless one is kept for it already.
  void keepShownDecision(qint64 frameId, const UrlBlockDecision& decision);
  void dropKeptDecision(int browserId, qint64 frameId);
  // The level the online check answers for a URL in the browser's form; remembered per that form.
  int onlineHostLevel(const QString& url);

  const std::chrono::milliseconds onlineCheckWait_;
  QThread worker_;
  UrlBlockRulesManager* rulesManager_ = nullptr;
  HostRuleList hostRules_;
  std::map<qint64, UrlBlockDecision> decisions_;
  std::mutex mutex_;
  QStringList webExtensionHosts_;

  HostRuleIndex hostRuleIndex_;
  std::once_flag rulesOnce_;
  // The decision of the page a frame still shows while a later navigation of the frame is pending: the
  // frame stays judged by it (and others may borrow it) until that navigation commits or fails, since a
  // navigation that never commits (a download, a cancel) leaves the page in place. At most one per frame
  // and kMaxKeptDecisions in all; the order numbers find the oldest. UI thread only.
  struct KeptDecision {
    UrlBlockDecision decision;
    quint64 order;
  };
  std::map<qint64, KeptDecision> keptDecisions_;
  std::map<quint64, qint64> keptOrder_;  // order number -> frame identifier
  quint64 nextKeptOrder_ = 0;
  OnlineAnswerCache onlineAnswers_;
};
