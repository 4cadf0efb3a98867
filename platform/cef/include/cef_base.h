// The reference-counting base of every CEF interface.
#pragma once

#include <atomic>

#include "include/base/cef_lock.h"
#include "include/base/cef_macros.h"
#include "include/base/cef_ref_counted.h"
#include "include/internal/cef_ptr.h"
#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"
#include "include/internal/cef_win.h"

class CefBaseRefCounted {
 public:
  virtual void AddRef() const = 0;
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  virtual ~CefBaseRefCounted() {}
};

class CefBaseScoped {
 public:
  virtual ~CefBaseScoped() {}
};

// The count of IMPLEMENT_REFCOUNTING: starts at 0, the first CefRefPtr takes the first reference.
class CefRefCount {
 public:
  CefRefCount() : count_(0) {}
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) > 0; }

 private:
  mutable std::atomic<int> count_;
};

#define IMPLEMENT_REFCOUNTING(ClassName)                                        \
 public:                                                                       \
  void AddRef() const override { ref_count_.AddRef(); }                        \
  bool Release() const override {                                              \
    if (ref_count_.Release()) {                                                \
      delete static_cast<const ClassName*>(this);                              \
      return true;                                                             \
    }                                                                          \
    return false;                                                              \
  }                                                                            \
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }           \
  bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); } \
                                                                               \
 private:                                                                      \
  CefRefCount ref_count_

