// JSApiVariant: the host's variant record, a platform VARIANT followed by shared ownership of the
// string it may hold. Besides the platform's VARTYPE values it carries the system's own tags 0x8001
// to 0x800F, with a 32-bit value in the low half of the value field; 0x8002, 0x8003, 0x800D and
// 0x800E carry a BSTR owned through stringOwner. The library exports only its two entry points, so
// both sides use these inline bodies.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>

#include <oleauto.h>
#include <windows.h>

// The system's own variant tags.
enum JSApiVariantTag : VARTYPE {
  JSAPI_VT_OWN_FIRST = 0x8001,
  JSAPI_VT_OWN_LAST = 0x800F,
};

// Frees a string owned through a variant's stringOwner; null is ignored.
inline void freeBstr(BSTR text) {
  if (text) SysFreeString(text);
}

struct JSApiVariant {
  VARIANT variant;
  // The owner of the string that variant points to, when it points to one; its deleter is freeBstr.
  std::shared_ptr<std::remove_pointer_t<BSTR>> stringOwner;

  // VT_EMPTY, value 0, no string owner.
  JSApiVariant() { std::memset(&variant, 0, sizeof variant); }

  // Shares other's string owner, then copies by type: the own tags and VT_BYREF copy the value (the
  // whole value field: a pointer keeps all its bits on 64-bit builds too); VT_BSTR shares the owned
  // string or copies an unowned one; VT_SAFEARRAY copies the array; anything else is VariantCopy.
  JSApiVariant(const JSApiVariant& other) : JSApiVariant() { copyFrom(other); }

  JSApiVariant& operator=(const JSApiVariant& other) {
    if (this != &other) {
      Clear();
      copyFrom(other);
    }
    return *this;
  }

  ~JSApiVariant() {
    Clear();
    stringOwner.reset();
  }

  // Releases what the current type holds and leaves VT_EMPTY; S_OK or VariantClear's result. An owned
  // string is freed with its last owner.
  HRESULT Clear() {
    const VARTYPE vt = variant.vt;
    if (vt == VT_BSTR || carriesOwnedString(vt)) {
      stringOwner.reset();
      zero();
      return S_OK;
    }
    if (vt == VT_SAFEARRAY) {
      if (variant.parray) SafeArrayDestroy(variant.parray);
      zero();
      return S_OK;
    }
    if (isOwnTag(vt)) {
      zero();
      return S_OK;
    }
    return VariantClear(&variant);
  }

  // VT_BSTR with a copy up to the NUL (a null text gives a null string); VT_ERROR with
  // E_OUTOFMEMORY when a non-empty copy cannot be allocated.
  JSApiVariant& operator=(const wchar_t* text) {
    SetString(text, text ? unsigned(textLength(text)) : 0u);
    return *this;
  }

  // The same with an explicit length; a length of 0 never fails. S_OK or E_OUTOFMEMORY.
  HRESULT SetString(const wchar_t* text, unsigned length) {
    Clear();
    variant.vt = VT_BSTR;
    if (!text) return S_OK;
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy) {
      if (length == 0) return S_OK;  // an empty string reads the same as a null one
      variant.vt = VT_ERROR;
      variant.scode = E_OUTOFMEMORY;
      return E_OUTOFMEMORY;
    }
    stringOwner.reset(copy, freeBstr);
    variant.bstrVal = copy;
    return S_OK;
  }

 private:
  static bool isOwnTag(VARTYPE vt) { return vt >= JSAPI_VT_OWN_FIRST && vt <= JSAPI_VT_OWN_LAST; }
  static bool carriesOwnedString(VARTYPE vt) { return vt == 0x8002 || vt == 0x8003 || vt == 0x800D || vt == 0x800E; }
  static size_t textLength(const wchar_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
  }
  void zero() { std::memset(&variant, 0, sizeof variant); }

  // this is VT_EMPTY without an owner.
  void copyFrom(const JSApiVariant& other) {
    stringOwner = other.stringOwner;
    const VARTYPE vt = other.variant.vt;
    if (isOwnTag(vt) || vt == VT_BYREF) {
      variant.vt = vt;
      variant.llVal = other.variant.llVal;
    } else if (vt == VT_BSTR) {
      if (stringOwner) {
        variant.vt = VT_BSTR;
        variant.bstrVal = other.variant.bstrVal;
      } else {
        // An unowned string is copied whole, embedded NULs included.
        const BSTR text = other.variant.bstrVal;
        SetString(text, text ? SysStringLen(text) : 0u);
      }
    } else if (vt == VT_SAFEARRAY) {
      variant.vt = VT_SAFEARRAY;
      variant.parray = nullptr;
      if (other.variant.parray) SafeArrayCopy(other.variant.parray, &variant.parray);
    } else {
      VariantCopy(&variant, &other.variant);
    }
  }
};
