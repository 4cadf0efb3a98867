// JSApiVariant: the host's variant record, a platform VARIANT followed by shared ownership of the
// string it may hold. Besides the platform's VARTYPE values it carries the system's own tags 0x8001
// to 0x800F, with a 32-bit value in the low half of the value field; 0x8002, 0x8003, 0x800D and
// 0x800E carry a BSTR owned through stringOwner.
#pragma once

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
void freeBstr(BSTR text);

struct JSApiVariant {
  VARIANT variant;
  // The owner of the string that variant points to, when it points to one; its deleter is freeBstr.
  std::shared_ptr<std::remove_pointer_t<BSTR>> stringOwner;

  // VT_EMPTY, value 0, no string owner.
  JSApiVariant();
  // Shares other's string owner; copies plain values, the safe array or the variant by type.
  JSApiVariant(const JSApiVariant& other);
  // Clear, then the copy rule above.
  JSApiVariant& operator=(const JSApiVariant& other);
  ~JSApiVariant();

  // Releases what the current type holds; S_OK or VariantClear's result.
  HRESULT Clear();
  // VT_BSTR with a copy up to the NUL (a null text gives a null string); VT_ERROR with
  // E_OUTOFMEMORY when a non-empty copy cannot be allocated.
  JSApiVariant& operator=(const wchar_t* text);
  // The same with an explicit length; a length of 0 never fails. S_OK or E_OUTOFMEMORY.
  HRESULT SetString(const wchar_t* text, unsigned length);
};
