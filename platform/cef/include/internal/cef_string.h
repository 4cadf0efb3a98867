// CefString: CEF's C++ string, UTF-16 inside. It either owns its cef_string_t or refers to one
// that belongs to a structure (CefString(&settings.cache_path) = ...), as CEF's does.
#pragma once

#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "include/internal/cef_string_types.h"

class CefString {
 public:
  typedef char16 char_type;
  typedef cef_string_t struct_type;
  typedef cef_string_userfree_t userfree_struct_type;

  CefString() : string_(nullptr), owner_(false) {}
  CefString(const CefString& s) : CefString() { FromString16(s.c_str(), s.length()); }
  // Moving takes over owned text; text that s only refers to is copied.
  CefString(CefString&& s) noexcept : CefString() {
    if (s.owner_) {
      std::swap(string_, s.string_);
      std::swap(owner_, s.owner_);
    } else {
      FromString16(s.c_str(), s.length());
    }
  }
  CefString(const std::string& s) : CefString() { FromString(s); }
  CefString(const char* s) : CefString() {
    if (s) FromString(s, std::strlen(s));
  }
  CefString(const std::wstring& s) : CefString() { FromWString(s); }
  CefString(const wchar_t* s) : CefString() {
    if (s) FromWString(s, std::wcslen(s));
  }
  CefString(const std::u16string& s) : CefString() { FromString16(s.data(), s.size()); }
  CefString(const char16* s) : CefString() {
    if (s) FromString16(s, std::char_traits<char16>::length(s));
  }
  CefString(const char16* s, size_t len, bool copy) : CefString() { FromString16(s, len, copy); }
  // Refers to str without owning it; writes go to str.
  CefString(const struct_type* str) : string_(const_cast<struct_type*>(str)), owner_(false) {}
  ~CefString() { ClearAndFree(); }

  CefString& operator=(const CefString& s) {
    if (this != &s) FromString16(s.c_str(), s.length());
    return *this;
  }
  CefString& operator=(CefString&& s) noexcept {
    if (this != &s) {
      if ((string_ && !owner_) || !s.owner_) {
        // A reference keeps referring (the text goes into the referred structure), and text that
        // s only refers to is copied.
        FromString16(s.c_str(), s.length());
      } else {
        ClearAndFree();
        string_ = s.string_;
        owner_ = s.owner_;
        s.string_ = nullptr;
        s.owner_ = false;
      }
    }
    return *this;
  }
  CefString& operator=(const std::string& s) { FromString(s); return *this; }
  CefString& operator=(const char* s) {
    if (s) FromString(s, std::strlen(s));
    else clear();
    return *this;
  }
  CefString& operator=(const std::wstring& s) { FromWString(s); return *this; }
  CefString& operator=(const wchar_t* s) {
    if (s) FromWString(s, std::wcslen(s));
    else clear();
    return *this;
  }
  CefString& operator=(const std::u16string& s) { FromString16(s.data(), s.size()); return *this; }
  CefString& operator=(const char16* s) {
    if (s) FromString16(s, std::char_traits<char16>::length(s));
    else clear();
    return *this;
  }

  const char16* c_str() const { return string_ ? string_->str : nullptr; }
  size_t length() const { return string_ ? string_->length : 0; }
  size_t size() const { return length(); }
  bool empty() const { return length() == 0; }
  int compare(const CefString& s) const { return cef_string_utf16_cmp(string_, s.string_); }
  void clear() {
    if (string_) cef_string_utf16_clear(string_);
  }
  bool IsOwner() const { return owner_; }

  const struct_type* GetStruct() const { return string_; }
  struct_type* GetWritableStruct() {
    AllocIfNeeded();
    return string_;
  }
  void ClearAndFree() {
    if (!string_) return;
    if (owner_) {
      clear();
      delete string_;
    }
    string_ = nullptr;
    owner_ = false;
  }
  // Refers to str (owner == false) or takes it over (owner == true; str must come from new).
  void Attach(struct_type* str, bool owner) {
    ClearAndFree();
    string_ = str;
    owner_ = owner;
  }
  // Takes over a userfree string's text and frees the holder.
  void AttachToUserFree(userfree_struct_type str) {
    if (!str) return;
    ClearAndFree();
    AllocIfNeeded();
    *string_ = *str;
    str->str = nullptr;
    str->length = 0;
    str->dtor = nullptr;
    cef_string_userfree_utf16_free(str);
  }
  // Hands the text out as a userfree string and leaves this string empty.
  userfree_struct_type DetachToUserFree() {
    if (empty()) return nullptr;
    userfree_struct_type str = cef_string_userfree_utf16_alloc();
    if (owner_) {
      *str = *string_;
      string_->str = nullptr;
      string_->length = 0;
      string_->dtor = nullptr;
    } else {
      cef_string_utf16_set(c_str(), length(), str, 1);
      clear();
    }
    return str;
  }

  std::string ToString() const {
    if (empty()) return std::string();
    cef_string_utf8_t out = {};
    cef_string_utf16_to_utf8(c_str(), length(), &out);
    std::string s(out.str, out.length);
    cef_string_utf8_clear(&out);
    return s;
  }
  std::wstring ToWString() const {
    if (empty()) return std::wstring();
    cef_string_wide_t out = {};
    cef_string_utf16_to_wide(c_str(), length(), &out);
    std::wstring s(out.str, out.length);
    cef_string_wide_clear(&out);
    return s;
  }
  std::u16string ToString16() const { return empty() ? std::u16string() : std::u16string(c_str(), length()); }

  bool FromString(const std::string& s) { return FromString(s.data(), s.size()); }
  bool FromString(const char* s, size_t len) {
    if (len == 0) { clear(); return true; }
    AllocIfNeeded();
    return cef_string_utf8_to_utf16(s, len, string_) != 0;
  }
  bool FromWString(const std::wstring& s) { return FromWString(s.data(), s.size()); }
  bool FromWString(const wchar_t* s, size_t len) {
    if (len == 0) { clear(); return true; }
    AllocIfNeeded();
    return cef_string_wide_to_utf16(s, len, string_) != 0;
  }
  bool FromString16(const std::u16string& s) { return FromString16(s.data(), s.size()); }
  bool FromString16(const char16* s, size_t len, bool copy = true) {
    if (!s || len == 0) { clear(); return true; }
    AllocIfNeeded();
    return cef_string_utf16_set(s, len, string_, copy ? 1 : 0) != 0;
  }
  bool FromASCII(const char* s) {
    const size_t len = s ? std::strlen(s) : 0;
    if (len == 0) { clear(); return true; }
    AllocIfNeeded();
    return cef_string_ascii_to_utf16(s, len, string_) != 0;
  }

  operator std::string() const { return ToString(); }
  operator std::wstring() const { return ToWString(); }
  operator std::u16string() const { return ToString16(); }

 private:
  void AllocIfNeeded() {
    if (!string_) {
      string_ = new struct_type();
      owner_ = true;
    }
  }

  struct_type* string_;
  bool owner_;
};

inline bool operator<(const CefString& a, const CefString& b) { return a.compare(b) < 0; }
inline bool operator<=(const CefString& a, const CefString& b) { return a.compare(b) <= 0; }
inline bool operator>(const CefString& a, const CefString& b) { return a.compare(b) > 0; }
inline bool operator>=(const CefString& a, const CefString& b) { return a.compare(b) >= 0; }
inline bool operator==(const CefString& a, const CefString& b) { return a.compare(b) == 0; }
inline bool operator!=(const CefString& a, const CefString& b) { return a.compare(b) != 0; }

typedef CefString CefStringUTF16;
