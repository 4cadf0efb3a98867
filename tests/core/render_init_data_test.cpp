// Render init data flattened into a CEF list: the fixed head built from the host's record, the
// entries of each variant type, host objects probed for their render-init interfaces (with every
// reference given back), and arrays of variants in row-major order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/wrapper_factories.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/render_init_data.h"
#include "include/cef_values.h"
#include "render_init_entries.h"
#include "render_init_host_objects.h"

namespace {

JSApiVariant item(VARTYPE vt, int64_t bits = 0) {
  JSApiVariant v;
  v.variant.vt = vt;
  v.variant.llVal = bits;
  return v;
}
JSApiVariant real4(float value) {
  JSApiVariant v = item(VT_R4);
  v.variant.fltVal = value;
  return v;
}
JSApiVariant real8(double value) {
  JSApiVariant v = item(VT_R8);
  v.variant.dblVal = value;
  return v;
}
template <size_t N>
JSApiVariant text(const wchar_t (&literal)[N]) {
  JSApiVariant v;
  EXPECT_EQ(v.SetString(literal, N - 1), S_OK);
  return v;
}
JSApiVariant pointer(void* value) {
  JSApiVariant v = item(VT_BYREF);
  v.variant.byref = value;
  return v;
}

// Text outside the BMP, and a NUL inside, as a BSTR holds it and as the list shows it.
const wchar_t kWide[] = L"a\0b\U0001F600";
const std::string kWideShown = "'a\\0b\xF0\x9F\x98\x80'";

class RenderInitSerialisation : public ::testing::Test {
 protected:
  // The entries the items write into a new list, from entry 0.
  std::vector<std::string> written(const std::vector<JSApiVariant>& items) {
    XJSComPtr<IJSApiCefListValue> list;
    EXPECT_EQ(wrapCefListValue(CefListValue::Create(), list.put()), S_OK);
    int index = -1;
    XRenderInitIdentities identities;
    serializeRenderInitItems(items, list.get(), index, identities);
    std::vector<std::string> entries = entriesOf(list.get());
    EXPECT_EQ(index + 1, int(entries.size())) << "index names the last entry written";
    return entries;
  }
};

struct TypeCase {
  const char* what;
  std::function<JSApiVariant()> make;
  std::vector<std::string> entries;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.what; }

class RenderInitTypes : public RenderInitSerialisation, public ::testing::WithParamInterface<TypeCase> {};

// Each item is followed by a VT_I4 77, so that an item writing too much or too little shows.
TEST_P(RenderInitTypes, WritesItsEntriesAndNothingElse) {
  const TypeCase& c = GetParam();
  std::vector<std::string> expected = c.entries;
  expected.insert(expected.end(), {"3", "77"});
  EXPECT_EQ(written({c.make(), item(VT_I4, 77)}), expected);
}

const TypeCase kTypeCases[] = {
    {"VT_EMPTY", [] { return JSApiVariant(); }, {"0"}},
    {"VT_I2 sign-extended", [] { return item(VT_I2, 0xFFFB); }, {"2", "-5"}},
    {"VT_I4", [] { return item(VT_I4, uint32_t(-70000)); }, {"3", "-70000"}},
    {"VT_R4 as a double", [] { return real4(2.5f); }, {"4", "d:2.5"}},
    {"VT_R8", [] { return real8(-0.125); }, {"5", "d:-0.125"}},
    {"VT_BSTR whole, NUL and non-BMP text kept", [] { return text(kWide); }, {"8", kWideShown}},
    {"VT_BSTR null", [] { return item(VT_BSTR); }, {"8", "''"}},
    {"VT_ERROR", [] { return item(VT_ERROR, uint32_t(E_OUTOFMEMORY)); }, {"10", entry(int32_t(E_OUTOFMEMORY))}},
    {"VT_BOOL true", [] { return item(VT_BOOL, uint16_t(VARIANT_TRUE)); }, {"11", "true"}},
    {"VT_BOOL false", [] { return item(VT_BOOL, 0); }, {"11", "false"}},
    {"VT_BOOL any non-zero", [] { return item(VT_BOOL, 1); }, {"11", "true"}},
    {"VT_UI2 zero-extended", [] { return item(VT_UI2, 0xFFFF); }, {"18", "65535"}},
    {"VT_UI4", [] { return item(VT_UI4, 0xFFFFFFFFu); }, {"19", "-1"}},
    {"VT_UI8 low half only", [] { return item(VT_UI8, 0x1234567800000005ll); }, {"21", "5"}},
    {"VT_I8 both halves", [] { return item(VT_I8, 0x00000001FFFFFFFEll); }, {"20", "-2", "1"}},
    {"VT_I8 negative", [] { return item(VT_I8, -2); }, {"20", "-2", "-1"}},
    {"VT_BYREF", [] { return item(VT_BYREF, 0x7FFF0010); }, {"16384", entry(0x7FFF0010), "0"}},
    {"VT_BYREF negative low half", [] { return item(VT_BYREF, 0x80000001u); }, {"16384", entry(0x80000001u), "-1"}},
    {"own tag 0x8005", [] { return item(0x8005, uint32_t(-3)); }, {"32773", "-3", "-1"}},
    {"own tag 0x8006", [] { return item(0x8006, 7); }, {"32774", "7", "0"}},
    {"VT_NULL: no encoding", [] { return item(VT_NULL); }, {}},
    {"VT_SAFEARRAY: kept but not written",
     [] {
       JSApiVariant v = item(VT_SAFEARRAY);
       v.variant.parray = SafeArrayCreateVector(VT_I4, 0, 2);
       return v;
     },
     {}},
    {"null object", [] { return item(VT_UNKNOWN); }, {"32769", "0", "0"}},
    {"null dispatch object", [] { return item(VT_DISPATCH); }, {"32769", "0", "0"}},
};

INSTANTIATE_TEST_SUITE_P(Types, RenderInitTypes, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

// Of the own tags only the record and handle tags have an item encoding; the others, whether they
// carry a string or a plain value, write nothing.
TEST_F(RenderInitSerialisation, OfTheOwnTagsOnlyRecordAndHandleValuesAreWritten) {
  for (VARTYPE tag = JSAPI_VT_OWN_FIRST; tag <= JSAPI_VT_OWN_LAST; ++tag) {
    SCOPED_TRACE(tag);
    JSApiVariant own;
    if (tag == 0x8002 || tag == 0x8003 || tag == 0x800D || tag == 0x800E) {
      own = text(L"value");  // a string owned through stringOwner
      own.variant.vt = tag;
    } else {
      own = item(tag, uint32_t(-9));
    }
    const std::vector<std::string> expected =
        tag == 0x8005 || tag == 0x8006 ? std::vector<std::string>{entry(tag), "-9", "-1", "3", "1"}
                                       : std::vector<std::string>{"3", "1"};
    EXPECT_EQ(written({own, item(VT_I4, 1)}), expected);
  }
}

TEST_F(RenderInitSerialisation, TheRecordGivesTheFixedHeadThenItsExtraItems) {
  JSApiRenderInitData data;
  data.idText = QStringLiteral("id-1");
  data.secondText = QStringLiteral("second");
  data.thirdText = QString::fromWCharArray(kWide, int(sizeof kWide / sizeof(wchar_t) - 1));
  data.firstFlag = 5;
  data.firstPointer = reinterpret_cast<void*>(uintptr_t(0x1234));
  data.secondPointer = reinterpret_cast<void*>(uintptr_t(0xFFFFFFF0u));
  data.secondFlag = 0;
  const std::vector<std::string> head = {
      "3", "11",  "8",  "'id-1'", "11",       "true", "8",  "'second'", "8", kWideShown, "3",  "1", "3",
      "3", "11",  "true", "16384", "4660",    "0",    "16384", "-16",   "-1", "11",      "false"};
  std::vector<JSApiVariant> items = buildRenderInitItems(data);
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(written(items), head);

  data.extraItems = {item(VT_I4, 42), text(L"extra")};
  items = buildRenderInitItems(data);
  ASSERT_EQ(items.size(), 13u);
  std::vector<std::string> expected = head;
  expected[1] = "13";
  expected.insert(expected.end(), {"3", "42", "8", "'extra'"});
  EXPECT_EQ(written(items), expected);
}

TEST_F(RenderInitSerialisation, AnEmptyIdTextIsNoDataAtAll) {
  JSApiRenderInitData data;
  data.secondText = QStringLiteral("ignored");
  data.extraItems = {item(VT_I4, 1)};
  EXPECT_TRUE(buildRenderInitItems(data).empty());
}

TEST_F(RenderInitSerialisation, ExtraItemsAreCopiesThatShareOwnedStrings) {
  JSApiRenderInitData data;
  data.idText = QStringLiteral("id");
  data.extraItems = {text(L"shared")};
  const std::vector<JSApiVariant> items = buildRenderInitItems(data);
  ASSERT_EQ(items.size(), 12u);
  EXPECT_EQ(items[11].variant.bstrVal, data.extraItems[0].variant.bstrVal) << "one string, two owners";
  EXPECT_EQ(data.extraItems[0].stringOwner.use_count(), 2);
}

TEST_F(RenderInitSerialisation, AListObjectIsWrittenOnceThenByItsIdentifier) {
  ListHost inner({item(VT_I4, 5)});
  ListHost outer({item(VT_I2, 1), objectItem(inner.unknown())});
  // A list inside itself is a reference to itself.
  ListHost self;
  self.items = {objectItem(self.unknown(), VT_DISPATCH)};
  {
    const std::vector<std::string> entries =
        written({objectItem(outer.unknown()), objectItem(inner.unknown(), VT_DISPATCH), objectItem(self.unknown()),
                 objectItem(outer.unknown())});
    EXPECT_EQ(entries, (std::vector<std::string>{"32772", "2", "2", "1", "32772", "1", "3", "5",  // outer (0), inner (1)
                                                 "32776", "1",                                     // inner again
                                                 "32772", "1", "32776", "2",                       // self (2)
                                                 "32776", "0"}));                                  // outer again
  }
  EXPECT_EQ(outer.refs(), 1u);
  EXPECT_EQ(inner.refs(), 2u) << "outer's own item keeps its reference; the serialisation kept none";
  self.items.clear();
  EXPECT_EQ(self.refs(), 1u);
}

TEST_F(RenderInitSerialisation, IdentifiersStartAgainWithEachSerialisation) {
  ListHost list;
  const std::vector<JSApiVariant> items = {objectItem(list.unknown())};
  EXPECT_EQ(written(items), (std::vector<std::string>{"32772", "0"}));
  EXPECT_EQ(written(items), (std::vector<std::string>{"32772", "0"}));
}

TEST_F(RenderInitSerialisation, HandlesRecordsAndLinksWriteTheirValuesAndNestedItems) {
  int a = 0, b = 0, c = 0;
  HandleHost handle(-4, {7, 0x0000000300000002ll}, &a);
  HandleHost stateless(9, {1, 1}, &b, false);
  RecordHost record(6, {-1, -5});
  LinkHost link(&b, 11, &c);
  {
    const std::vector<std::string> entries =
        written({objectItem(handle.unknown()), objectItem(stateless.unknown()),
                 objectItem(record.unknown(), VT_DISPATCH), objectItem(link.unknown())});
    const std::vector<std::string> expected = {
        "32774", "-4", "-1", "3", "3", "7", "20", "2", "3", "16384", low(&a), signOf(&a),   // handle
        "32774", "9",  "0",  "3", "3", "0", "20", "0", "0", "16384", low(&b), signOf(&b),   // no state: zeros
        "32773", "6",  "0",  "2", "3", "-1", "20", "-5", "-1",                              // record
        "32777", "3",  "16384", low(&c), signOf(&c), "3", "11", "16384", low(&b), signOf(&b)};  // link
    EXPECT_EQ(entries, expected);
  }
  for (ULONG refs : {handle.refs(), stateless.refs(), record.refs(), link.refs()}) EXPECT_EQ(refs, 1u);
}

TEST_F(RenderInitSerialisation, APlainObjectTakesAFollowingPointerItemWithIt) {
  PlainHost plain;
  int pointed = 0;
  const std::vector<std::string> pair = {"16384", low(&plain), signOf(&plain), "16384", low(&pointed), signOf(&pointed)};
  {
    std::vector<std::string> expected = pair;
    expected.insert(expected.end(), {"3", "1"});
    EXPECT_EQ(written({objectItem(plain.unknown()), pointer(&pointed), item(VT_I4, 1)}), expected)
        << "the pointer item is not written again";
    expected = {"32769", low(&plain), signOf(&plain), "3", "1"};
    EXPECT_EQ(written({objectItem(plain.unknown()), item(VT_I4, 1)}), expected);
    expected = {"32769", low(&plain), signOf(&plain)};
    EXPECT_EQ(written({objectItem(plain.unknown())}), expected) << "the last item has none after it";
    // A handle is written as a handle even when a pointer item follows.
    HandleHost handle(1, {0, 0}, nullptr);
    const std::vector<std::string> handleThenPointer =
        written({objectItem(handle.unknown()), pointer(&pointed)});
    EXPECT_EQ(handleThenPointer.front(), "32774");
    EXPECT_EQ(std::vector<std::string>(handleThenPointer.end() - 3, handleThenPointer.end()),
              (std::vector<std::string>{"16384", low(&pointed), signOf(&pointed)}));
  }
  EXPECT_EQ(plain.refs(), 1u);
}

// A SAFEARRAY of elements of type vt with the given bounds, left-most dimension first.
SAFEARRAY* arrayOf(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds) {
  return SafeArrayCreate(vt, UINT(bounds.size()), bounds.data());
}
JSApiVariant arrayItem(SAFEARRAY* array) {
  JSApiVariant v = item(VT_ARRAY | VT_VARIANT);
  v.variant.parray = array;
  return v;
}

TEST_F(RenderInitSerialisation, AnArrayOfVariantsIsWrittenRowByRow) {
  SAFEARRAY* array = arrayOf(VT_VARIANT, {{2, 1}, {3, 0}});
  ASSERT_NE(array, nullptr);
  for (LONG i = 1; i <= 2; ++i)
    for (LONG j = 0; j < 3; ++j) {
      LONG at[] = {i, j};
      VARIANT element;
      VariantInit(&element);
      element.vt = VT_I4;
      element.lVal = 10 * i + j;
      ASSERT_EQ(SafeArrayPutElement(array, at, &element), S_OK);
    }
  EXPECT_EQ(written({arrayItem(array)}),
            (std::vector<std::string>{"8204", "2", "2", "3", "6", "3", "10", "3", "11", "3", "12", "3", "20", "3", "21",
                                      "3", "22"}));
}

TEST_F(RenderInitSerialisation, ArrayElementsAreItemsOfTheirOwn) {
  SAFEARRAY* variants = arrayOf(VT_VARIANT, {{3, 0}});
  ASSERT_NE(variants, nullptr);
  PlainHost plain;
  {
    JSApiVariant string = text(kWide);
    JSApiVariant object = objectItem(plain.unknown());
    JSApiVariant nested = arrayItem(arrayOf(VT_VARIANT, {{1, 0}}));
    LONG at = 0;
    ASSERT_EQ(SafeArrayPutElement(variants, &at, &string.variant), S_OK);
    at = 1;
    ASSERT_EQ(SafeArrayPutElement(variants, &at, &object.variant), S_OK);
    at = 2;
    ASSERT_EQ(SafeArrayPutElement(variants, &at, &nested.variant), S_OK);
  }
  JSApiVariant holder = arrayItem(variants);
  EXPECT_EQ(written({holder}),
            (std::vector<std::string>{"8204", "1", "3", "3", "8", kWideShown, "32769", low(&plain), signOf(&plain),
                                      "8204", "1", "1", "1", "0"}));
  EXPECT_EQ(plain.refs(), 2u) << "the array's element keeps its reference; the serialisation kept none";
  holder.Clear();
  EXPECT_EQ(plain.refs(), 1u);
}

TEST_F(RenderInitSerialisation, AStringArraysElementsEndAtTheirFirstNul) {
  SAFEARRAY* strings = arrayOf(VT_BSTR, {{2, 5}});
  ASSERT_NE(strings, nullptr);
  BSTR first = SysAllocStringLen(kWide, UINT(sizeof kWide / sizeof(wchar_t) - 1));
  BSTR second = SysAllocString(L"\U0001F600!");
  LONG at = 5;
  ASSERT_EQ(SafeArrayPutElement(strings, &at, first), S_OK);
  at = 6;
  ASSERT_EQ(SafeArrayPutElement(strings, &at, second), S_OK);
  SysFreeString(first);
  SysFreeString(second);
  EXPECT_EQ(written({arrayItem(strings)}),
            (std::vector<std::string>{"8204", "1", "2", "2", "8", "'a'", "8", "'\xF0\x9F\x98\x80!'"}));
}

TEST_F(RenderInitSerialisation, ArraysWithoutElementsOrOfOtherTypesKeepTheReadersPlace) {
  // An empty dimension: no elements at all, whatever the others hold.
  EXPECT_EQ(written({arrayItem(arrayOf(VT_VARIANT, {{2, 0}, {0, 0}})), item(VT_I4, 77)}),
            (std::vector<std::string>{"8204", "2", "2", "0", "0", "3", "77"}));
  // Elements that are not variants are not read as variants: they stay empty.
  SAFEARRAY* numbers = arrayOf(VT_I4, {{2, 0}});
  LONG at = 0;
  LONG value = 0x0008;  // VT_BSTR, were its bytes taken for a variant's type
  ASSERT_EQ(SafeArrayPutElement(numbers, &at, &value), S_OK);
  EXPECT_EQ(written({arrayItem(numbers), item(VT_I4, 77)}),
            (std::vector<std::string>{"8204", "1", "2", "2", "0", "0", "3", "77"}));
  // No array at all is one without dimensions.
  EXPECT_EQ(written({arrayItem(nullptr), item(VT_I4, 77)}), (std::vector<std::string>{"8204", "0", "0", "3", "77"}));
}

TEST_F(RenderInitSerialisation, SerializeSafeArrayCollectsFromTheGivenDimension) {
  SAFEARRAY* array = arrayOf(VT_VARIANT, {{2, 0}, {2, 0}});
  for (LONG i = 0; i < 2; ++i)
    for (LONG j = 0; j < 2; ++j) {
      LONG at[] = {i, j};
      VARIANT element;
      VariantInit(&element);
      element.vt = VT_I2;
      element.iVal = SHORT(10 * i + j);
      ASSERT_EQ(SafeArrayPutElement(array, at, &element), S_OK);
    }
  std::vector<LONG> indices = {1, 0};
  std::vector<JSApiVariant> out;
  serializeSafeArray(array, 1, indices, out);
  ASSERT_EQ(out.size(), 2u) << "only the right-most dimension, the left index held";
  EXPECT_EQ(out[0].variant.iVal, 10);
  EXPECT_EQ(out[1].variant.iVal, 11);
  out.clear();
  serializeSafeArray(array, 2, indices, out);
  EXPECT_TRUE(out.empty()) << "past the last dimension";
  std::vector<LONG> tooFew = {0};
  serializeSafeArray(array, 0, tooFew, out);
  EXPECT_TRUE(out.empty()) << "fewer indices than dimensions";
  SafeArrayDestroy(array);
}

TEST_F(RenderInitSerialisation, NoListIsWrittenNothing) {
  int index = 4;
  XRenderInitIdentities identities;
  serializeRenderInitItems({item(VT_I4, 1)}, nullptr, index, identities);
  EXPECT_EQ(index, 4);
}

}  // namespace
