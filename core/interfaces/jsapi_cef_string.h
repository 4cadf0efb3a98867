// The UTF-16 string structure that the service's CreateV8CefString takes by value. It is CEF's own
// string structure, declared here with the same layout so that a host can fill one without CEF's
// headers; the library checks the two declarations against each other (bridge/cef_string_api.h).
#pragma once

#include <cstddef>

// CEF's UTF-16 code unit: wchar_t where it is 16-bit (Windows), char16_t elsewhere.
#if defined(_WIN32)
typedef wchar_t JSApiChar16;
#else
typedef char16_t JSApiChar16;
#endif

// str holds length code units; dtor, when set, frees str (the receiver calls it once it is done).
struct JSApiCefStringUtf16 {
  JSApiChar16* str;
  size_t length;
  void (*dtor)(JSApiChar16* str);
};
