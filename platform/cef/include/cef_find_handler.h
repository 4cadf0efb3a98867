// Find-in-page results.
#pragma once

#include "include/cef_base.h"

class CefBrowser;

class CefFindHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnFindResult(CefRefPtr<CefBrowser> /*browser*/, int /*identifier*/, int /*count*/, const CefRect& /*selectionRect*/,
                            int /*activeMatchOrdinal*/, bool /*finalUpdate*/) {}
};
