#include "urlblock/XJSCefUrlBlockManager.h"

XJSCefUrlBlockManager::XJSCefUrlBlockManager() = default;

XJSCefUrlBlockManager::~XJSCefUrlBlockManager() = default;

int XJSCefUrlBlockManager::CheckUrl(int, const QString&, int, IJSApiCefFrame*, bool, const QString&) {
  // Being completed: until then nothing is allowed.
  return URL_BLOCK_REASON_DENIED;
}

bool XJSCefUrlBlockManager::IsFrameBlocked(int, qint64, const QString&) { return false; }
bool XJSCefUrlBlockManager::IsFrameRestricted(int, qint64, const QString&) { return false; }
int XJSCefUrlBlockManager::GetFrameBlockReason(int, qint64) { return 0; }
void XJSCefUrlBlockManager::RemoveBrowser(int) {}
int XJSCefUrlBlockManager::AddWebExtensionUrl(const QString&) { return 0; }
bool XJSCefUrlBlockManager::MatchHostRule(const QString& lowerHost, int* level) const {
  return hostRuleIndex_.match(lowerHost, level);
}
int XJSCefUrlBlockManager::GetOnlineHostLevel(const QString&) { return URL_HOST_LEVEL_UNKNOWN; }
