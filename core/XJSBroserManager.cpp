#include "core/XJSBroserManager.h"

void XJSBroserManager::Add(CefRefPtr<CefBrowser> browser) {
  if (!browser) return;
  base::AutoLock guard(lock_);
  browsers_[browser->GetIdentifier()].push_back(browser);
}

CefRefPtr<CefBrowser> XJSBroserManager::Get(int browserId) {
  base::AutoLock guard(lock_);
  auto it = browsers_.find(browserId);
  if (it == browsers_.end() || it->second.empty()) return nullptr;
  return it->second.back();
}

bool XJSBroserManager::Remove(CefRefPtr<CefBrowser> browser) {
  if (!browser) return false;
  // The released references may be the last ones; they go after the lock is left, so a browser's
  // destruction never runs under it.
  std::vector<CefRefPtr<CefBrowser>> removed;
  base::AutoLock guard(lock_);
  auto it = browsers_.find(browser->GetIdentifier());
  if (it == browsers_.end()) return false;
  std::vector<CefRefPtr<CefBrowser>>& list = it->second;
  for (auto e = list.begin(); e != list.end();) {
    if (browser->IsSame(*e)) {
      removed.push_back(std::move(*e));
      e = list.erase(e);
    } else {
      ++e;
    }
  }
  if (!list.empty()) return false;
  browsers_.erase(it);
  return true;
}
