// The host records are a contract at the level of memory layout: the widths and positions that the
// host compiles against on this platform (LP64: pointers, handles and QString 8 bytes).
#include <cstddef>

#include <gtest/gtest.h>

#include "core/interfaces/jsapi_records.h"

namespace {

static_assert(sizeof(QString) == sizeof(void*), "a QString field is one pointer wide");

struct RecordSize {
  const char* name;
  size_t actual;
  size_t expected;
};

TEST(contractRecordLayout, RecordsHaveTheirFieldWidths) {
  const size_t p = sizeof(void*);
  const RecordSize records[] = {
      {"JSApiCefKeyEvent", sizeof(JSApiCefKeyEvent), 8 * 4},
      {"JSApiCefMouseEvent", sizeof(JSApiCefMouseEvent), 3 * 4},
      {"JSApiCefTouchEvent", sizeof(JSApiCefTouchEvent), 10 * 4},
      {"JSApiCefRect", sizeof(JSApiCefRect), 4 * 4},
      {"JSApiCefPoint", sizeof(JSApiCefPoint), 2 * 4},
      {"JSApiCefSize", sizeof(JSApiCefSize), 2 * 4},
      {"JSApiCefRange", sizeof(JSApiCefRange), 2 * 4},
      {"JSApiCefScreenInfo", sizeof(JSApiCefScreenInfo), 12 * 4},
      {"JSApiCefPopupFeatures", sizeof(JSApiCefPopupFeatures), 12 * 4},
      {"JSApiCefDraggableRegion", sizeof(JSApiCefDraggableRegion), 5 * 4},
      {"JSApiCefCompositionUnderline", sizeof(JSApiCefCompositionUnderline), 5 * 4},
      {"JSApiCefTime", sizeof(JSApiCefTime), 8 * 4},
      {"JSApiCefMainArgs", sizeof(JSApiCefMainArgs), p},
      {"JSApiCefMessageRouterConfig", sizeof(JSApiCefMessageRouterConfig), 2 * p},
      {"JSApiCefRequestContextSettings", sizeof(JSApiCefRequestContextSettings), 3 * p + 3 * 4 + 4 + 4 + 4},
  };
  for (const RecordSize& r : records) EXPECT_EQ(r.actual, r.expected) << r.name;
}

TEST(contractRecordLayout, FlagsAreOneByteAndFollowTheirValues) {
  // The build's extensions of the browser settings: one int, three one-byte flags, four reserved
  // flags, then the second int at the next 4-byte boundary and a last flag.
  const size_t ext = offsetof(JSApiCefBrowserSettings, extension_value1);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, extension_flag1), ext + 4);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, extension_flag2), ext + 5);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, verification), ext + 6);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, reserved_flags), ext + 7);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, extension_value2), ext + 12);
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, reserved_last_flag), ext + 16);
  // Thirteen states between the frame rate and the colour.
  EXPECT_EQ(offsetof(JSApiCefBrowserSettings, background_color) -
                offsetof(JSApiCefBrowserSettings, windowless_frame_rate),
            14u * 4);
  EXPECT_EQ(sizeof(JSApiCefSettings().reserved), 4u);
}

TEST(contractRecordLayout, WindowInfoHandlesArePlatformHandles) {
  EXPECT_EQ(offsetof(JSApiCefWindowInfo, x), 2 * sizeof(QString));
  EXPECT_EQ(offsetof(JSApiCefWindowInfo, parent_window), 2 * sizeof(QString) + 16);
  EXPECT_EQ(sizeof(JSApiCefWindowInfo().ex_style), 4u);
  EXPECT_EQ(offsetof(JSApiCefWindowInfo, style), offsetof(JSApiCefWindowInfo, ex_style) + 4);
  EXPECT_EQ(sizeof(JSApiCefWindowInfo().menu), sizeof(HMENU));
}

TEST(contractRecordLayout, LibraryMadeBrowserSettingsVerifyByDefault) {
  const JSApiCefBrowserSettings settings;
  EXPECT_TRUE(settings.verification);
  EXPECT_FALSE(settings.extension_flag1);
  EXPECT_FALSE(settings.extension_flag2);
  EXPECT_FALSE(settings.reserved_last_flag);
  EXPECT_EQ(settings.default_font_size, 0);
  EXPECT_TRUE(settings.standard_font_family.isEmpty());
}

}  // namespace
