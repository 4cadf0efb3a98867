// The wrap, list wrap and unwrap factories of the wrapper family, one set per row of the table:
//   HRESULT wrapCefX(CefRefPtr<CefX> object, IJSApiCefX** out);
//   void wrapCefXList(const std::vector<CefRefPtr<CefX>>& in, std::vector<IJSApiCefX*>* out);
//   CefRefPtr<CefX> unwrapCefX(IJSApiCefX* wrapper);
// Their rules are in bridge/wrapper_family.h (wrapCefWith, wrapCefListWith, unwrapCefWith).
#pragma once

#include <vector>

#include <windows.h>

#include "bridge/wrapper_table.h"
#include "bridge/wrapper_api.h"
#include "core/interfaces/jsapi_forward.h"
#include "include/internal/cef_ptr.h"

#define XJS_DECLARE_WRAPPER_FACTORIES(Stem, Class, wrap, listWrap, unwrap)                                   \
  class Class;                                                                                               \
  XJS_IF(wrap, HRESULT wrapCef##Stem(CefRefPtr<Cef##Stem> object, IJSApiCef##Stem** out);)                   \
  XJS_IF(listWrap, void wrapCef##Stem##List(const std::vector<CefRefPtr<Cef##Stem>>& in,                     \
                                            std::vector<IJSApiCef##Stem*>* out);)                            \
  XJS_IF(unwrap, CefRefPtr<Cef##Stem> unwrapCef##Stem(IJSApiCef##Stem* wrapper);)

XJS_WRAPPER_TABLE(XJS_DECLARE_WRAPPER_FACTORIES)
