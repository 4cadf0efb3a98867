// CefString conversions, userfree strings and CEF's time functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "include/cef_base.h"

namespace {

TEST(CefStringTest, WideTextWithSurrogatePairsRoundTrips) {
  // U+1F600 is one wchar_t here and two UTF-16 units inside CefString.
  const std::wstring wide = L"a\U0001F600\u00e9z";
  CefString s(wide);
  ASSERT_EQ(s.length(), 5u);
  EXPECT_EQ(s.c_str()[1], char16(0xD83D));
  EXPECT_EQ(s.c_str()[2], char16(0xDE00));
  EXPECT_EQ(s.ToWString(), wide);
  EXPECT_EQ(s.ToString(), "a\xF0\x9F\x98\x80\xC3\xA9z");
  EXPECT_EQ(CefString(s.ToString()).ToWString(), wide);
}

TEST(CefStringTest, IllFormedInputBecomesReplacementCharacters) {
  struct Case {
    CefString input;
    std::u16string expected;
  };
  const char16 loneHigh[] = {u'x', 0xD800, u'y', 0};
  const Case cases[] = {
      {CefString(std::string("a\xFF" "b")), u"a\uFFFDb"},
      {CefString(std::string("\xC0\xAF")), u"\uFFFD\uFFFD"},  // overlong form
      {CefString(loneHigh), std::u16string(u"x") + char16(0xD800) + u"y"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.input.ToString16(), c.expected);
  // A lone surrogate cannot go to UTF-8 or UTF-32 as such.
  EXPECT_EQ(CefString(loneHigh).ToWString(), L"x\uFFFDy");
}

TEST(CefStringTest, ReferenceWritesIntoTheStructure) {
  cef_string_t field = {};
  {
    CefString ref(&field);
    ref = "cache";
    EXPECT_FALSE(ref.IsOwner());
  }
  EXPECT_EQ(CefString(&field).ToString(), "cache");  // the reference did not free it
  cef_string_utf16_clear(&field);
  EXPECT_EQ(field.str, nullptr);
}

TEST(CefStringTest, MovingAReferenceCopiesTheText) {
  cef_string_t field = {};
  CefString{&field} = "kept";
  CefString ref(&field);
  CefString moved(std::move(ref));
  CefString assigned;
  assigned = CefString{&field};
  cef_string_utf16_clear(&field);  // the structure's owner frees its text
  EXPECT_EQ(moved.ToString(), "kept");
  EXPECT_EQ(assigned.ToString(), "kept");

  // Two references to one structure: assigning one to the other copies through freed text never.
  CefString{&field} = "same";
  CefString a(&field), b(&field);
  a = b;
  EXPECT_EQ(CefString(&field).ToString(), "same");
  a = a.c_str();
  EXPECT_EQ(b.ToString(), "same");
  cef_string_utf16_clear(&field);
}

TEST(CefStringTest, UserFreeStringsChangeHands) {
  CefString s("handed out");
  cef_string_userfree_t out = s.DetachToUserFree();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(s.empty());
  CefString back;
  back.AttachToUserFree(out);  // frees the holder
  EXPECT_EQ(back.ToString(), "handed out");
  EXPECT_EQ(CefString().DetachToUserFree(), nullptr);
}

// The string functions are the runtime's exports: text made here is the runtime's, freed by it.
TEST(CefStringTest, TextIsMadeAndFreedByTheRuntime) {
  CefString s("owned");
  ASSERT_NE(s.GetStruct()->dtor, nullptr);
  Dl_info owner{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(s.GetStruct()->dtor), &owner), 0);
  const std::string file = owner.dli_fname ? owner.dli_fname : "";
  EXPECT_EQ(file.substr(file.rfind('/') + 1), "libcef.dll");
  cef_string_userfree_t handed = CefString("x").DetachToUserFree();
  ASSERT_NE(dladdr(reinterpret_cast<void*>(handed->dtor), &owner), 0);
  EXPECT_STREQ(owner.dli_fname, file.c_str());
  cef_string_userfree_utf16_free(handed);
}

TEST(CefStringTest, OrdersAndComparesByCodeUnits) {
  EXPECT_LT(CefString("Accept"), CefString("accept"));
  EXPECT_EQ(CefString("x"), CefString(L"x"));
  EXPECT_NE(CefString(), CefString("x"));
  EXPECT_EQ(CefString(), CefString(""));
}

TEST(CefTimeTest, ConvertsBothWays) {
  CefTime t(static_cast<time_t>(951782400));  // 2000-02-29 00:00:00 UTC, a Tuesday
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day_of_month, 29);
  EXPECT_EQ(t.day_of_week, 2);
  EXPECT_EQ(t.GetTimeT(), 951782400);
  CefTime later(951782400.25 + 86400);
  EXPECT_EQ(later.day_of_month, 1);
  EXPECT_EQ(later.millisecond, 250);
  EXPECT_EQ(t.Delta(later), 86400250);
  cef_time_t bad = {};
  time_t out = 0;
  EXPECT_EQ(cef_time_to_timet(&bad, &out), 0);  // month 0 is not a date
}

}  // namespace
