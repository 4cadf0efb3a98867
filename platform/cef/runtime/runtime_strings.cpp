// CEF's C string functions, exports of the runtime: strings made in any module carry the runtime's
// destructor, and a module converts text only once it has bound the runtime.
#include "runtime/runtime_entries.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

template <class C>
void freeText(C* s) {
  std::free(s);
}

// The new text is in place before the old one is freed, so src may point into out's own text.
template <class C, class S>
int setText(const C* src, size_t len, S* out, int copy) {
  if (!out) return 0;
  C* text = nullptr;
  void (*dtor)(C*) = nullptr;
  if (src && len != 0) {
    if (copy) {
      text = static_cast<C*>(std::malloc((len + 1) * sizeof(C)));
      if (!text) return 0;
      std::memcpy(text, src, len * sizeof(C));
      text[len] = 0;
      dtor = &freeText<C>;
    } else {
      text = const_cast<C*>(src);
    }
  }
  if (out->dtor && out->str && out->str != text) out->dtor(out->str);
  out->str = text;
  out->length = text ? len : 0;
  out->dtor = dtor;
  return 1;
}

template <class S>
void clearText(S* s) {
  if (!s) return;
  if (s->dtor && s->str) s->dtor(s->str);
  s->str = nullptr;
  s->length = 0;
  s->dtor = nullptr;
}

template <class S>
int compareText(const S* a, const S* b) {
  const size_t la = a ? a->length : 0, lb = b ? b->length : 0;
  const size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned code-unit order, as CEF compares.
    typedef typename std::make_unsigned<typename std::remove_pointer<decltype(a->str)>::type>::type U;
    const U ca = static_cast<U>(a->str[i]), cb = static_cast<U>(b->str[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Decoders: read one code point from src at i, advance i; ok becomes false on ill-formed input.
char32_t decodeUtf8(const char* src, size_t len, size_t& i, bool& ok) {
  const unsigned char c = static_cast<unsigned char>(src[i++]);
  if (c < 0x80) return c;
  int extra;
  char32_t cp, min;
  if (c == 0xC0 || c == 0xC1 || c >= 0xF5) { ok = false; return kReplacement; }  // never a lead byte
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
  else { ok = false; return kReplacement; }
  for (int k = 0; k < extra; ++k) {
    if (i >= len || (static_cast<unsigned char>(src[i]) & 0xC0) != 0x80) { ok = false; return kReplacement; }
    cp = (cp << 6) | (static_cast<unsigned char>(src[i++]) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ok = false; return kReplacement; }
  return cp;
}

char32_t decodeUtf16(const char16* src, size_t len, size_t& i, bool& ok) {
  const char16 c = src[i++];
  if (c < 0xD800 || c > 0xDFFF) return c;
  if (c <= 0xDBFF && i < len && src[i] >= 0xDC00 && src[i] <= 0xDFFF) {
    const char16 low = src[i++];
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (low - 0xDC00);
  }
  ok = false;
  return kReplacement;
}

char32_t decodeWide(const wchar_t* src, size_t, size_t& i, bool& ok) {
  const char32_t c = static_cast<char32_t>(src[i++]);
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ok = false; return kReplacement; }
  return c;
}

void encode(char32_t cp, std::string& out) {
  if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void encode(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16>(0xD800 + (cp >> 10));
    out += static_cast<char16>(0xDC00 + (cp & 0x3FF));
  }
}

void encode(char32_t cp, std::wstring& out) { out += static_cast<wchar_t>(cp); }

// The one conversion routine behind every cef_string_X_to_Y.
template <class In, class Out, class S>
int convert(const In* src, size_t len, S* output, char32_t (*decode)(const In*, size_t, size_t&, bool&)) {
  Out text;
  text.reserve(len);
  bool ok = true;
  for (size_t i = 0; i < len;) encode(decode(src, len, i, ok), text);
  if (!setText(text.data(), text.size(), output, 1)) return 0;
  return ok ? 1 : 0;
}

}  // namespace


FP_CEF_ENTRY int cef_string_wide_set(const wchar_t* src, size_t len, cef_string_wide_t* out, int copy) { return setText(src, len, out, copy); }
FP_CEF_ENTRY int cef_string_utf8_set(const char* src, size_t len, cef_string_utf8_t* out, int copy) { return setText(src, len, out, copy); }
FP_CEF_ENTRY int cef_string_utf16_set(const char16* src, size_t len, cef_string_utf16_t* out, int copy) { return setText(src, len, out, copy); }

FP_CEF_ENTRY void cef_string_wide_clear(cef_string_wide_t* s) { clearText(s); }
FP_CEF_ENTRY void cef_string_utf8_clear(cef_string_utf8_t* s) { clearText(s); }
FP_CEF_ENTRY void cef_string_utf16_clear(cef_string_utf16_t* s) { clearText(s); }

FP_CEF_ENTRY int cef_string_wide_cmp(const cef_string_wide_t* a, const cef_string_wide_t* b) { return compareText(a, b); }
FP_CEF_ENTRY int cef_string_utf8_cmp(const cef_string_utf8_t* a, const cef_string_utf8_t* b) { return compareText(a, b); }
FP_CEF_ENTRY int cef_string_utf16_cmp(const cef_string_utf16_t* a, const cef_string_utf16_t* b) { return compareText(a, b); }

FP_CEF_ENTRY int cef_string_wide_to_utf8(const wchar_t* s, size_t n, cef_string_utf8_t* o) { return convert<wchar_t, std::string>(s, n, o, decodeWide); }
FP_CEF_ENTRY int cef_string_utf8_to_wide(const char* s, size_t n, cef_string_wide_t* o) { return convert<char, std::wstring>(s, n, o, decodeUtf8); }
FP_CEF_ENTRY int cef_string_wide_to_utf16(const wchar_t* s, size_t n, cef_string_utf16_t* o) { return convert<wchar_t, std::u16string>(s, n, o, decodeWide); }
FP_CEF_ENTRY int cef_string_utf16_to_wide(const char16* s, size_t n, cef_string_wide_t* o) { return convert<char16, std::wstring>(s, n, o, decodeUtf16); }
FP_CEF_ENTRY int cef_string_utf8_to_utf16(const char* s, size_t n, cef_string_utf16_t* o) { return convert<char, std::u16string>(s, n, o, decodeUtf8); }
FP_CEF_ENTRY int cef_string_utf16_to_utf8(const char16* s, size_t n, cef_string_utf8_t* o) { return convert<char16, std::string>(s, n, o, decodeUtf16); }

FP_CEF_ENTRY int cef_string_ascii_to_wide(const char* s, size_t n, cef_string_wide_t* o) {
  std::wstring text(s, s + n);
  return setText(text.data(), text.size(), o, 1);
}
FP_CEF_ENTRY int cef_string_ascii_to_utf16(const char* s, size_t n, cef_string_utf16_t* o) {
  std::u16string text(s, s + n);
  return setText(text.data(), text.size(), o, 1);
}

FP_CEF_ENTRY cef_string_userfree_utf16_t cef_string_userfree_utf16_alloc(void) {
  return static_cast<cef_string_userfree_utf16_t>(std::calloc(1, sizeof(cef_string_utf16_t)));
}
FP_CEF_ENTRY void cef_string_userfree_utf16_free(cef_string_userfree_utf16_t s) {
  if (!s) return;
  clearText(s);
  std::free(s);
}
