// The host records are a contract at the level of memory layout: the widths and positions that the
// host compiles against on this platform (LP64: pointers, handles and QString 8 bytes). The record
// catalogue (catalogue_records.cpp) gives every field's offset; the home platform's offsets are
// checked against clang in home_abi_test.
#include <cstddef>

#include <gtest/gtest.h>

#include "interface_catalogue.h"

#include "bridge/cookie_api.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_render_init.h"
#include "core/interfaces/jsapi_variant.h"

namespace {

static_assert(sizeof(QString) == sizeof(void*), "a QString field is one pointer wide");

class RecordCatalogue : public testing::TestWithParam<CatalogueRecord> {};

TEST_P(RecordCatalogue, FieldsSitAtTheirOffsetsHere) {
  const CatalogueRecord& table = GetParam();
  EXPECT_EQ(table.size, table.sizeHere) << table.name;
  for (const CatalogueField& field : table.fields)
    EXPECT_EQ(field.offset, field.here) << table.name << "::" << field.name;
}

// Declaration order is memory order on both platforms, and every field lies inside its record.
TEST_P(RecordCatalogue, TableListsFieldsInMemoryOrder) {
  const CatalogueRecord& table = GetParam();
  ASSERT_FALSE(table.fields.empty()) << table.name;
  for (size_t i = 1; i < table.fields.size(); ++i) {
    EXPECT_GT(table.fields[i].here, table.fields[i - 1].here) << table.name << "::" << table.fields[i].name;
    EXPECT_GT(table.fields[i].home, table.fields[i - 1].home) << table.name << "::" << table.fields[i].name;
  }
  EXPECT_LT(table.fields.back().here, table.sizeHere) << table.name;
  EXPECT_LT(table.fields.back().home, table.sizeHome) << table.name;
}

INSTANTIATE_TEST_SUITE_P(contract, RecordCatalogue, testing::ValuesIn(recordCatalogue()),
                         [](const testing::TestParamInfo<CatalogueRecord>& info) {
                           return std::string(info.param.name);
                         });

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

TEST(contractRecordLayout, VariantIsThePlatformVariantThenItsStringOwner) {
  EXPECT_EQ(sizeof(VARIANT), 16u);
  EXPECT_EQ(offsetof(JSApiVariant, variant), 0u);
  EXPECT_EQ(offsetof(JSApiVariant, stringOwner), sizeof(VARIANT));
}

TEST(contractRecordLayout, RenderInitListItemsFollowThreeWordsAfterTheInterfacePointer) {
  // The library reads a host list's items through its layout: interface pointer, three 32-bit
  // members, then the vector (at the next pointer boundary).
  struct HostList final : JSApiRenderInitListObject {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  };
  // Only addresses are taken: no list is built, so no variant is ever destroyed here.
  alignas(HostList) unsigned char storage[sizeof(HostList)];
  const auto* list = reinterpret_cast<const HostList*>(storage);
  const IJSApiRenderInitList* asInterface = list;
  const size_t items = size_t(reinterpret_cast<const char*>(&list->items) - reinterpret_cast<const char*>(asInterface));
  EXPECT_GE(items, sizeof(void*) + 3 * sizeof(int32_t));
  EXPECT_LT(items, sizeof(void*) + 3 * sizeof(int32_t) + alignof(std::vector<JSApiVariant>));
}

TEST(contractRecordLayout, RenderInitDataKeepsItsUnreadFields) {
  EXPECT_EQ(offsetof(JSApiRenderInitData, reserved1), sizeof(QString));
  EXPECT_EQ(offsetof(JSApiRenderInitData, secondText), 2 * sizeof(QString));
  EXPECT_EQ(offsetof(JSApiRenderInitData, reserved2), 4 * sizeof(QString));
  EXPECT_EQ(offsetof(JSApiRenderInitData, firstFlag), 4 * sizeof(QString) + 8);
  EXPECT_EQ(sizeof(JSApiRenderInitState), 16u);
  EXPECT_EQ(offsetof(JSApiRenderInitState, second), 8u);
}

TEST(contractRecordLayout, CookieTimesAreEightIntegersInPlace) {
  EXPECT_EQ(offsetof(JSApiCefCookie, secure), 4 * sizeof(QString));
  EXPECT_EQ(offsetof(JSApiCefCookie, creation), 4 * sizeof(QString) + 8);
  EXPECT_EQ(offsetof(JSApiCefCookie, has_expires), 4 * sizeof(QString) + 8 + 2 * sizeof(JSApiCefTime));
  EXPECT_EQ(offsetof(JSApiCefCookie, priority), offsetof(JSApiCefCookie, same_site) + 4);
  const JSApiCefCookie cookie;
  EXPECT_TRUE(cookie.name.isEmpty());
  EXPECT_EQ(cookie.expires.year, 0);
  EXPECT_EQ(cookie.same_site, 0);
}

}  // namespace
