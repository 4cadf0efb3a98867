// BSTR, VARIANT and SAFEARRAY of the Windows stand-in.
#include <gtest/gtest.h>

#include <oleauto.h>

namespace {

struct CountedObject : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
  int refs = 1;
};

TEST(Bstr, KeepsItsLengthIncludingEmbeddedNuls) {
  const wchar_t text[] = L"ab\0cd";
  BSTR s = SysAllocStringLen(text, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 5u);
  EXPECT_EQ(SysStringByteLen(s), 5u * sizeof(OLECHAR));
  EXPECT_EQ(s[5], L'\0');
  EXPECT_EQ(std::wstring(s, 5), std::wstring(text, 5));
  SysFreeString(s);
  BSTR t = SysAllocString(L"hello");
  EXPECT_EQ(SysStringLen(t), 5u);
  SysFreeString(t);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Variant, CopyAndClearOwnWhatTheyShould) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(L"text");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(b.vt, VT_BSTR);
  EXPECT_NE(b.bstrVal, a.bstrVal) << "a deep copy";
  EXPECT_EQ(std::wstring(b.bstrVal), L"text");

  CountedObject object;
  VARIANT o;
  VariantInit(&o);
  o.vt = VT_UNKNOWN;
  o.punkVal = &object;
  ASSERT_EQ(VariantCopy(&b, &o), S_OK) << "the old string of b is freed first";
  EXPECT_EQ(object.refs, 2);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(object.refs, 1);
  EXPECT_EQ(b.vt, VT_EMPTY);

  VARIANT byref;
  VariantInit(&byref);
  byref.vt = VT_BYREF | VT_I4;
  LONG value = 5;
  byref.byref = &value;
  ASSERT_EQ(VariantCopy(&b, &byref), S_OK);
  EXPECT_EQ(b.byref, &value);
  EXPECT_EQ(VariantClear(&byref), S_OK);

  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x8002;
  EXPECT_EQ(VariantCopy(&b, &bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(VariantClear(&b), S_OK);
}

TEST(SafeArray, BoundsIndicesAndLayoutFollowWindows) {
  SAFEARRAYBOUND bounds[2] = {{2, 1}, {3, 10}};  // dimension 1: 1..2, dimension 2: 10..12
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  EXPECT_EQ(array->rgsabound[1].lLbound, 1) << "stored in reverse order";
  LONG low = 0, high = 0;
  ASSERT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 2);
  ASSERT_EQ(SafeArrayGetLBound(array, 2, &low), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(array, 2, &high), S_OK);
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 12);
  EXPECT_EQ(SafeArrayGetLBound(array, 3, &low), DISP_E_BADINDEX);

  for (LONG i = 1; i <= 2; ++i)
    for (LONG j = 10; j <= 12; ++j) {
      LONG indices[2] = {i, j};
      LONG value = i * 100 + j;
      ASSERT_EQ(SafeArrayPutElement(array, indices, &value), S_OK);
    }
  // Dimension 1 varies fastest in memory.
  const LONG* data = static_cast<const LONG*>(array->pvData);
  EXPECT_EQ(data[0], 110);
  EXPECT_EQ(data[1], 210);
  EXPECT_EQ(data[2], 111);
  LONG indices[2] = {2, 12};
  LONG value = 0;
  ASSERT_EQ(SafeArrayGetElement(array, indices, &value), S_OK);
  EXPECT_EQ(value, 212);
  LONG outside[2] = {3, 10};
  EXPECT_EQ(SafeArrayGetElement(array, outside, &value), DISP_E_BADINDEX);

  void* access = nullptr;
  ASSERT_EQ(SafeArrayAccessData(array, &access), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
  EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, OwningElementsAreCopiedAndFreed) {
  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  ASSERT_NE(strings, nullptr);
  EXPECT_TRUE(strings->fFeatures & FADF_BSTR);
  VARTYPE vt = 0;
  ASSERT_EQ(SafeArrayGetVartype(strings, &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
  BSTR text = SysAllocString(L"first");
  LONG index = 0;
  ASSERT_EQ(SafeArrayPutElement(strings, &index, text), S_OK);
  SysFreeString(text);  // the array keeps its own copy
  text = SysAllocString(L"second");
  ASSERT_EQ(SafeArrayPutElement(strings, &index, text), S_OK);  // replaces (and frees) the first copy
  SysFreeString(text);
  BSTR read = nullptr;
  ASSERT_EQ(SafeArrayGetElement(strings, &index, &read), S_OK);
  EXPECT_EQ(std::wstring(read), L"second");
  SysFreeString(read);

  VARIANT holder;
  VariantInit(&holder);
  holder.vt = VT_ARRAY | VT_BSTR;
  holder.parray = strings;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &holder), S_OK);
  EXPECT_NE(copy.parray, strings);
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &read), S_OK);
  EXPECT_EQ(std::wstring(read), L"second");
  SysFreeString(read);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(VariantClear(&holder), S_OK);

  CountedObject object;
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT element;
  VariantInit(&element);
  element.vt = VT_UNKNOWN;
  element.punkVal = &object;
  ASSERT_EQ(SafeArrayPutElement(variants, &index, &element), S_OK);
  EXPECT_EQ(object.refs, 2);
  SAFEARRAY* duplicate = nullptr;
  ASSERT_EQ(SafeArrayCopy(variants, &duplicate), S_OK);
  EXPECT_EQ(object.refs, 3);
  EXPECT_EQ(SafeArrayDestroy(duplicate), S_OK);
  EXPECT_EQ(SafeArrayDestroy(variants), S_OK);
  EXPECT_EQ(object.refs, 1);
  EXPECT_EQ(SafeArrayCreateVector(VT_RESERVED, 0, 1), nullptr);
}

}  // namespace
