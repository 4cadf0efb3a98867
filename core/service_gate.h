// The readiness gate of the service's methods: until CEF is ready (ExecuteProcess or Initialize, and
// not yet Shutdown), a gated method answers at once, without any other effect, with the not-ready
// value of its own result type. Each result type states its value below; a type without one does not
// compile, and the answer never goes through a conversion whose choice depends on overload ranking
// (an int result must get E_FAIL, never a bool's false).
#pragma once

#include <cstdint>

#include <QString>

#include <windows.h>

template <class Result>
struct XServiceNotReadyAnswer;  // no general answer: every result type says its own

template <>
struct XServiceNotReadyAnswer<HRESULT> {
  static HRESULT value() { return E_FAIL; }
};

// The CEF-style int results (ExecuteProcess, the time conversions) answer E_FAIL's value.
template <>
struct XServiceNotReadyAnswer<int32_t> {
  static int32_t value() { return static_cast<int32_t>(E_FAIL); }
};

template <>
struct XServiceNotReadyAnswer<bool> {
  static bool value() { return false; }
};

template <>
struct XServiceNotReadyAnswer<QString> {
  static QString value() { return QString(); }
};

// Becomes the answer of exactly the result type it is returned as.
struct XServiceNotReady {
  template <class Result>
  operator Result() const {
    return XServiceNotReadyAnswer<Result>::value();
  }
};

// First statement of a gated method of XFrameport.
#define XFRAMEPORT_REQUIRE_READY()                    \
  do {                                                \
    if (!IsServiceReady()) return XServiceNotReady(); \
  } while (0)
