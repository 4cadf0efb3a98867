// Accessibility events of windowless browsers.
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefAccessibilityHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnAccessibilityTreeChange(CefRefPtr<CefValue> value) = 0;
  virtual void OnAccessibilityLocationChange(CefRefPtr<CefValue> value) = 0;
};
