// The host variant's inline bodies, built as a host builds them: only the host's header set on the
// include path. Copy, clear and the shared ownership of its string.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "jsapi_variant.h"

namespace {

// An IUnknown object of the host's that counts its references.
struct CountedObject final : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

std::wstring textOf(const JSApiVariant& v) {
  return v.variant.bstrVal ? std::wstring(v.variant.bstrVal, SysStringLen(v.variant.bstrVal)) : std::wstring();
}

// A string the variant does not own, as a host that fills the VARIANT itself leaves it.
JSApiVariant unownedString(const wchar_t* text, UINT length) {
  JSApiVariant v;
  v.variant.vt = VT_BSTR;
  v.variant.bstrVal = SysAllocStringLen(text, length);
  return v;
}

TEST(HostVariant, StartsEmpty) {
  const JSApiVariant v;
  EXPECT_EQ(v.variant.vt, VT_EMPTY);
  EXPECT_EQ(v.variant.llVal, 0);
  EXPECT_EQ(v.variant.wReserved1 | v.variant.wReserved2 | v.variant.wReserved3, 0);
  EXPECT_FALSE(v.stringOwner);
}

TEST(HostVariant, TextBecomesAnOwnedString) {
  JSApiVariant v;
  v = L"page";
  EXPECT_EQ(v.variant.vt, VT_BSTR);
  EXPECT_EQ(textOf(v), L"page");
  ASSERT_TRUE(v.stringOwner);
  EXPECT_EQ(v.stringOwner.get(), v.variant.bstrVal);

  v = static_cast<const wchar_t*>(nullptr);
  EXPECT_EQ(v.variant.vt, VT_BSTR);
  EXPECT_EQ(v.variant.bstrVal, nullptr);
  EXPECT_FALSE(v.stringOwner);

  const wchar_t withNul[] = {L'a', L'\0', L'b'};
  EXPECT_EQ(v.SetString(withNul, 3), S_OK);
  EXPECT_EQ(SysStringLen(v.variant.bstrVal), 3u);
  EXPECT_EQ(textOf(v), std::wstring(withNul, 3));

  EXPECT_EQ(v.SetString(L"", 0), S_OK);
  EXPECT_EQ(v.variant.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(v.variant.bstrVal), 0u);
}

TEST(HostVariant, CopiesShareTheOwnedStringUntilTheLastGoes) {
  std::weak_ptr<OLECHAR> watch;
  auto copy = std::make_unique<JSApiVariant>();
  {
    JSApiVariant original;
    original = L"shared";
    watch = original.stringOwner;
    *copy = original;
    EXPECT_EQ(copy->variant.vt, VT_BSTR);
    EXPECT_EQ(copy->variant.bstrVal, original.variant.bstrVal) << "one string for both";
    EXPECT_EQ(watch.use_count(), 2);

    JSApiVariant third(original);
    EXPECT_EQ(third.variant.bstrVal, original.variant.bstrVal);
    EXPECT_EQ(watch.use_count(), 3);
    third.Clear();
    EXPECT_EQ(third.variant.vt, VT_EMPTY);
    EXPECT_EQ(third.variant.llVal, 0);
    EXPECT_EQ(watch.use_count(), 2) << "Clear drops only its own share";
  }
  EXPECT_FALSE(watch.expired()) << "the copy keeps the string after the original is gone";
  EXPECT_EQ(textOf(*copy), L"shared");
  copy.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(HostVariant, UnownedStringIsCopiedWhole) {
  const wchar_t text[] = {L'x', L'\0', L'y', L'z'};
  JSApiVariant raw = unownedString(text, 4);
  const JSApiVariant copy(raw);
  EXPECT_EQ(copy.variant.vt, VT_BSTR);
  EXPECT_NE(copy.variant.bstrVal, raw.variant.bstrVal) << "a string of its own";
  ASSERT_TRUE(copy.stringOwner);
  EXPECT_EQ(textOf(copy), std::wstring(text, 4)) << "embedded NULs included";
  SysFreeString(raw.variant.bstrVal);  // the host's own string: no owner frees it
  raw.variant.bstrVal = nullptr;
}

TEST(HostVariant, StringTagsShareTheirStringAndClearDropsIt) {
  for (VARTYPE tag : {VARTYPE(0x8002), VARTYPE(0x8003), VARTYPE(0x800D), VARTYPE(0x800E)}) {
    JSApiVariant v;
    v = L"tagged";
    v.variant.vt = tag;
    std::weak_ptr<OLECHAR> watch = v.stringOwner;
    {
      const JSApiVariant copy(v);
      EXPECT_EQ(copy.variant.vt, tag);
      EXPECT_EQ(copy.variant.bstrVal, v.variant.bstrVal) << std::hex << tag;
      EXPECT_EQ(watch.use_count(), 2);
    }
    EXPECT_EQ(v.Clear(), S_OK);
    EXPECT_EQ(v.variant.vt, VT_EMPTY);
    EXPECT_EQ(v.variant.llVal, 0);
    EXPECT_TRUE(watch.expired()) << std::hex << tag;
  }
}

// The copy keeps the whole value field of the own tags and of VT_BYREF: a pointer there has all its
// bits on a 64-bit host, where keeping only the low half would point elsewhere.
TEST(HostVariant, CopyKeepsTheWholeValueOfOwnTagsAndPointers) {
  const LONGLONG wide = LONGLONG(0x1122334455667788LL);
  for (VARTYPE tag : {VARTYPE(VT_BYREF), VARTYPE(0x8001), VARTYPE(0x8005), VARTYPE(0x8006), VARTYPE(0x8008),
                      VARTYPE(0x800F)}) {
    JSApiVariant v;
    v.variant.vt = tag;
    v.variant.llVal = wide;
    const JSApiVariant copy(v);
    EXPECT_EQ(copy.variant.vt, tag);
    EXPECT_EQ(copy.variant.llVal, wide) << std::hex << tag;
    EXPECT_FALSE(copy.stringOwner);
  }
  int target = 0;
  JSApiVariant pointer;
  pointer.variant.vt = VT_BYREF;
  pointer.variant.byref = &target;
  EXPECT_EQ(JSApiVariant(pointer).variant.byref, &target);
}

TEST(HostVariant, PlainOwnTagsReleaseNothing) {
  CountedObject object;
  JSApiVariant v;
  v.variant.vt = 0x8001;
  v.variant.punkVal = &object;
  EXPECT_EQ(v.Clear(), S_OK);
  EXPECT_EQ(v.variant.vt, VT_EMPTY);
  EXPECT_EQ(v.variant.punkVal, nullptr);
  EXPECT_EQ(object.refs, 1u);
}

TEST(HostVariant, ObjectsAreCopiedWithAReferenceAndReleasedOnClear) {
  CountedObject object;
  {
    JSApiVariant v;
    v.variant.vt = VT_UNKNOWN;
    v.variant.punkVal = &object;
    object.AddRef();  // the variant's own
    {
      const JSApiVariant copy(v);
      EXPECT_EQ(copy.variant.punkVal, &object);
      EXPECT_EQ(object.refs, 3u);
    }
    EXPECT_EQ(object.refs, 2u) << "the copy's destructor released its reference";
    EXPECT_EQ(v.Clear(), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(v.variant.vt, VT_EMPTY);
  }
  EXPECT_EQ(object.refs, 1u) << "a cleared variant releases nothing more";
}

TEST(HostVariant, SafeArraysAreCopiedAndDestroyed) {
  SAFEARRAYBOUND bound{3, 0};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 1, &bound);
  ASSERT_NE(array, nullptr);
  for (LONG i = 0; i < 3; ++i) {
    LONG value = 10 * (i + 1);
    ASSERT_EQ(SafeArrayPutElement(array, &i, &value), S_OK);
  }
  JSApiVariant v;
  v.variant.vt = VT_SAFEARRAY;
  v.variant.parray = array;
  JSApiVariant copy(v);
  EXPECT_EQ(copy.variant.vt, VT_SAFEARRAY);
  ASSERT_NE(copy.variant.parray, nullptr);
  EXPECT_NE(copy.variant.parray, array) << "an array of its own";
  v.Clear();  // destroys the original array
  EXPECT_EQ(v.variant.parray, nullptr);
  for (LONG i = 0; i < 3; ++i) {
    LONG value = 0;
    ASSERT_EQ(SafeArrayGetElement(copy.variant.parray, &i, &value), S_OK);
    EXPECT_EQ(value, 10 * (i + 1));
  }
}

TEST(HostVariant, AssignmentReplacesTheHeldString) {
  JSApiVariant target;
  target = L"old";
  std::weak_ptr<OLECHAR> old = target.stringOwner;
  JSApiVariant source;
  source = L"new";
  target = source;
  EXPECT_TRUE(old.expired()) << "the string held before is released";
  EXPECT_EQ(textOf(target), L"new");
  EXPECT_EQ(target.variant.bstrVal, source.variant.bstrVal);

  const JSApiVariant& self = target;
  target = self;
  EXPECT_EQ(textOf(target), L"new") << "assigning a variant to itself keeps its string";
}

TEST(HostVariant, PlainValuesCopyAsTheyAre) {
  JSApiVariant v;
  v.variant.vt = VT_R8;
  v.variant.dblVal = 2.5;
  const JSApiVariant copy(v);
  EXPECT_EQ(copy.variant.vt, VT_R8);
  EXPECT_EQ(copy.variant.dblVal, 2.5);
  JSApiVariant i8;
  i8.variant.vt = VT_I8;
  i8.variant.llVal = -5;
  EXPECT_EQ(JSApiVariant(i8).variant.llVal, -5);
}

}  // namespace
