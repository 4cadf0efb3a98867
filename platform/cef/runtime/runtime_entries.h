// The runtime's side of the entry tables (src/cef_runtime_exports.h, src/cef_driver_exports.h).
// Every entry is declared here from the tables with C linkage, so a definition whose parameters or
// result differ from its table does not compile; FP_CEF_ENTRY marks each definition, and
// runtime_exports.cpp takes the address of every entry, so one that is not defined fails the
// runtime's link.
#pragma once

#include "src/cef_driver_exports.h"

#define FP_CEF_ENTRY extern "C" CEF_EXPORT

#define FP_CEF_DECLARE_ENTRY(ret, name, params, args) FP_CEF_ENTRY ret name params;
FP_CEF_ALL_ENTRIES(FP_CEF_DECLARE_ENTRY)
#undef FP_CEF_DECLARE_ENTRY
