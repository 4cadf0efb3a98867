// The host record of a CEF structure or collection, for the host-call mechanism (bridge/host_call.h):
// a specialisation (core/record_converters.h) names
//   Record, fromCef (int (*)(const Cef&, Record*), or nullptr) and toCef (int (*)(const Record&, Cef*),
//   or nullptr),
// so that an argument of type Cef reaches the host as its record and a returned one comes back from it.
#pragma once

template <class Cef>
struct XJSRecordOf {
  static constexpr bool kDefined = false;
};
