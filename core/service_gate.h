// The readiness gate of the service's methods: until ExecuteProcess or Initialize has marked CEF
// ready, a gated method answers at once, without any other effect, with the not-ready value of its
// result type: E_FAIL for an HRESULT (and for the CEF-style int results), false for a bool, the empty
// string for a QString.
#pragma once

#include <QString>

#include <windows.h>

struct XServiceNotReady {
  operator HRESULT() const { return E_FAIL; }
  operator bool() const { return false; }
  operator QString() const { return QString(); }
};

// First statement of a gated method of XFrameport.
#define XFRAMEPORT_REQUIRE_READY()              \
  do {                                          \
    if (!IsServiceReady()) return XServiceNotReady(); \
  } while (0)

// The whole body of a method whose subsystem is not built yet: it answers as when not ready.
#define XFRAMEPORT_PENDING() return XServiceNotReady()
