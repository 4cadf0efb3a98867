// A multi-resolution image (declared; the runtime keeps images in memory).
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefImage : public virtual CefBaseRefCounted {
 public:
  virtual bool IsEmpty() = 0;
  virtual bool IsSame(CefRefPtr<CefImage> that) = 0;
  virtual size_t GetWidth() = 0;
  virtual size_t GetHeight() = 0;
  virtual bool HasRepresentation(float scale_factor) = 0;
};
