// The string conversion between the host and CEF.
#include <string>

#include <gtest/gtest.h>

#include "core/cef_string_convert.h"

namespace {

std::u16string units(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::u16string units(const CefString& text) { return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length()); }

// ---------------------------------------------------------------------------------------------------
// The string pair

TEST(CefStringConvert, TextSurvivesBothDirections) {
  const QString cases[] = {
      QString(),
      QStringLiteral("plain"),
      QString::fromWCharArray(L"caf\u00e9 \u4e2d\u6587"),
      QString::fromWCharArray(L"a\U0001F600b\U00010000\U0010FFFF"),  // surrogate pairs
      QString::fromUtf16(u"a\0b", 3),                                 // an embedded NUL
      QString::fromUtf16(u"\0", 1),
      QString::fromUtf16(u"end\0", 4),
  };
  for (const QString& text : cases) {
    SCOPED_TRACE(text.toStdString());
    const CefString cef = toCefString(text);
    // CEF holds the same UTF-16 units, the NULs and both halves of each pair included.
    EXPECT_EQ(units(cef), units(text));
    const QString back = fromCefString(cef);
    EXPECT_EQ(back.size(), text.size());
    EXPECT_EQ(back, text);
    EXPECT_EQ(fromCefString(CefString(units(text))), text);
  }
}

TEST(CefStringConvert, EmptyAndNullGiveEmpty) {
  EXPECT_TRUE(toCefString(QString()).empty());
  EXPECT_TRUE(toCefString(QStringLiteral("")).empty());
  EXPECT_TRUE(fromCefString(CefString()).isEmpty());
  EXPECT_TRUE(fromCefString(CefString(static_cast<const cef_string_t*>(nullptr))).isEmpty());
  // Filling a structure field with empty text empties it.
  cef_string_t field = {};
  CefString{&field} = toCefString(QStringLiteral("old"));
  CefString{&field} = toCefString(QString());
  EXPECT_EQ(field.length, 0u);
  cef_string_utf16_clear(&field);
}

}  // namespace
