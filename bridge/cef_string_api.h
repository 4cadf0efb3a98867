// The host's string structure and CEF's are one layout: the library turns one into the other field by
// field, and the checks below keep the host's declaration in step with CEF's.
#pragma once

#include <cstddef>
#include <type_traits>

#include "core/interfaces/jsapi_cef_string.h"
#include "include/internal/cef_string_types.h"

static_assert(std::is_same<JSApiChar16, char16>::value, "the host's code unit is CEF's");
static_assert(sizeof(JSApiCefStringUtf16) == sizeof(cef_string_utf16_t), "same size as CEF's string");
static_assert(alignof(JSApiCefStringUtf16) == alignof(cef_string_utf16_t), "same alignment as CEF's string");
static_assert(offsetof(JSApiCefStringUtf16, str) == offsetof(cef_string_utf16_t, str), "str in CEF's place");
static_assert(offsetof(JSApiCefStringUtf16, length) == offsetof(cef_string_utf16_t, length), "length in CEF's place");
static_assert(offsetof(JSApiCefStringUtf16, dtor) == offsetof(cef_string_utf16_t, dtor), "dtor in CEF's place");
static_assert(std::is_same<decltype(JSApiCefStringUtf16::dtor), decltype(cef_string_utf16_t::dtor)>::value,
              "the destructor has CEF's type");

// The same string as CEF's structure; ownership (through dtor) moves with it.
inline cef_string_utf16_t toCefString(const JSApiCefStringUtf16& text) {
  cef_string_utf16_t out;
  out.str = text.str;
  out.length = text.length;
  out.dtor = text.dtor;
  return out;
}
