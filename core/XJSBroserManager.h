// The browser registry: the CEF browsers of the process by browser identifier (one per service).
#pragma once

#include <unordered_map>
#include <vector>

#include "include/base/cef_lock.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"

class XJSBroserManager : public CefBaseRefCounted {
 public:
  XJSBroserManager() = default;

  // Registers browser under its identifier, after those already there; a browser added twice is
  // registered twice. A null browser is ignored.
  void Add(CefRefPtr<CefBrowser> browser);
  // The browser registered last under browserId; null when none is.
  CefRefPtr<CefBrowser> Get(int browserId);
  // Drops every registration of browser under its identifier (compared with IsSame, since every
  // crossing may hand out a different object for one browser). True only when that empties the
  // identifier's list, so the last registration of a browser is told apart from an earlier one.
  bool Remove(CefRefPtr<CefBrowser> browser);

 private:
  ~XJSBroserManager() override = default;

  base::Lock lock_;
  // Guarded by lock_. An identifier is present only while its list is not empty.
  std::unordered_map<int, std::vector<CefRefPtr<CefBrowser>>> browsers_;

  IMPLEMENT_REFCOUNTING(XJSBroserManager);
  DISALLOW_COPY_AND_ASSIGN(XJSBroserManager);
};
