// Interface identifiers: each interface shared with the host is tied to its GUID at compile time.
//   JSAPI_DECLARE_IID(IJSApiCefService, "580C5B45-771B-4081-9981-84D80FFAE787");
// gives jsapiIidOf<IJSApiCefService>() and the constant IID_IJSApiCefService.
#pragma once

#include <windows.h>

namespace jsapi_detail {

constexpr uint32_t hexDigit(char c) {
  return (c >= '0' && c <= '9')   ? uint32_t(c - '0')
         : (c >= 'a' && c <= 'f') ? uint32_t(c - 'a' + 10)
         : (c >= 'A' && c <= 'F') ? uint32_t(c - 'A' + 10)
                                  : throw "invalid hex digit in interface identifier";
}

constexpr uint32_t hexField(const char* s, int from, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) v = (v << 4) | hexDigit(s[from + i]);
  return v;
}

// Parses "8-4-4-4-12" hex text, optionally in braces.
constexpr GUID parseGuid(const char* text) {
  const char* s = text[0] == '{' ? text + 1 : text;
  return GUID{hexField(s, 0, 8),
              uint16_t(hexField(s, 9, 4)),
              uint16_t(hexField(s, 14, 4)),
              {uint8_t(hexField(s, 19, 2)), uint8_t(hexField(s, 21, 2)), uint8_t(hexField(s, 24, 2)),
               uint8_t(hexField(s, 26, 2)), uint8_t(hexField(s, 28, 2)), uint8_t(hexField(s, 30, 2)),
               uint8_t(hexField(s, 32, 2)), uint8_t(hexField(s, 34, 2))}};
}

}  // namespace jsapi_detail

template <class I>
struct JSApiIid;

template <>
struct JSApiIid<IUnknown> {
  static constexpr GUID value = IID_IUnknown;
};

template <class I>
constexpr const GUID& jsapiIidOf() {
  return JSApiIid<I>::value;
}

#define JSAPI_DECLARE_IID(Interface, text)                                   \
  template <>                                                                \
  struct JSApiIid<Interface> {                                               \
    static constexpr GUID value = jsapi_detail::parseGuid(text);             \
  };                                                                         \
  inline constexpr const GUID& IID_##Interface = JSApiIid<Interface>::value
