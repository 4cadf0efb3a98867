// Host records to CEF structures and back, the string conversion under them, the collections, the scalar
// mappings, the local URL fix-up, and the two switches that settings conversions read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QVariant>

#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/wrapper/cef_message_router.h"
#include "suite_install.h"

namespace {

typedef std::vector<CefString> CefStringList;
typedef std::map<CefString, CefString> CefStringMap;
typedef std::multimap<CefString, CefString> CefHeaderMap;
typedef std::vector<QString> JSApiStringList;
typedef std::map<QString, QString> JSApiStringMap;
typedef std::multimap<QString, QString> JSApiHeaderMap;

const QString kAsyncKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Ordala\\6.0\\plugins\\xcef");
const QString kVerificationSetting = QStringLiteral("cloud/tilooffice/plugins/cef/disablecefverification");

std::u16string units(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// A CEF field's UTF-16 text, read without the converters.
std::u16string units(const cef_string_t& field) {
  return field.str ? std::u16string(field.str, field.length) : std::u16string();
}

std::u16string units(const CefString& text) { return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length()); }

// Distinct text for a field: its name, with a character outside the BMP and one from the Latin-1 range.
QString fieldText(const char* name) { return QString::fromUtf8(name) + QString::fromWCharArray(L"-\U0001F600\u00e9"); }

// Runs body in a process of its own (the test binary run again for this test alone), so that what the
// library keeps once per process starts unset; the test fails when body records a failure.
void inFreshProcess(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        body();
        std::fflush(stdout);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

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

// ---------------------------------------------------------------------------------------------------
// Application settings and the registry switch

struct SettingsText {
  const char* name;
  QString JSApiCefSettings::*record;
  cef_string_t cef_settings_t::*cef;
};

const SettingsText kSettingsTexts[] = {
    {"browser_subprocess_path", &JSApiCefSettings::browser_subprocess_path, &cef_settings_t::browser_subprocess_path},
    {"framework_dir_path", &JSApiCefSettings::framework_dir_path, &cef_settings_t::framework_dir_path},
    {"cache_path", &JSApiCefSettings::cache_path, &cef_settings_t::cache_path},
    {"root_cache_path", &JSApiCefSettings::root_cache_path, &cef_settings_t::root_cache_path},
    {"user_data_path", &JSApiCefSettings::user_data_path, &cef_settings_t::user_data_path},
    {"user_agent", &JSApiCefSettings::user_agent, &cef_settings_t::user_agent},
    {"product_version", &JSApiCefSettings::product_version, &cef_settings_t::product_version},
    {"locale", &JSApiCefSettings::locale, &cef_settings_t::locale},
    {"log_file", &JSApiCefSettings::log_file, &cef_settings_t::log_file},
    {"javascript_flags", &JSApiCefSettings::javascript_flags, &cef_settings_t::javascript_flags},
    {"resources_dir_path", &JSApiCefSettings::resources_dir_path, &cef_settings_t::resources_dir_path},
    {"locales_dir_path", &JSApiCefSettings::locales_dir_path, &cef_settings_t::locales_dir_path},
    {"accept_language_list", &JSApiCefSettings::accept_language_list, &cef_settings_t::accept_language_list},
    {"cookieable_schemes_list", &JSApiCefSettings::cookieable_schemes_list, &cef_settings_t::cookieable_schemes_list},
    {"application_client_id_for_file_scanning", &JSApiCefSettings::application_client_id_for_file_scanning,
     &cef_settings_t::application_client_id_for_file_scanning},
};

struct SettingsNumber {
  const char* name;
  int JSApiCefSettings::*record;
  long long (*cef)(const cef_settings_t&);
};

const SettingsNumber kSettingsNumbers[] = {
    {"no_sandbox", &JSApiCefSettings::no_sandbox, [](const cef_settings_t& s) -> long long { return s.no_sandbox; }},
    {"multi_threaded_message_loop", &JSApiCefSettings::multi_threaded_message_loop,
     [](const cef_settings_t& s) -> long long { return s.multi_threaded_message_loop; }},
    {"external_message_pump", &JSApiCefSettings::external_message_pump,
     [](const cef_settings_t& s) -> long long { return s.external_message_pump; }},
    {"windowless_rendering_enabled", &JSApiCefSettings::windowless_rendering_enabled,
     [](const cef_settings_t& s) -> long long { return s.windowless_rendering_enabled; }},
    {"command_line_args_disabled", &JSApiCefSettings::command_line_args_disabled,
     [](const cef_settings_t& s) -> long long { return s.command_line_args_disabled; }},
    {"log_severity", &JSApiCefSettings::log_severity, [](const cef_settings_t& s) -> long long { return s.log_severity; }},
    {"persist_session_cookies", &JSApiCefSettings::persist_session_cookies,
     [](const cef_settings_t& s) -> long long { return s.persist_session_cookies; }},
    {"persist_user_preferences", &JSApiCefSettings::persist_user_preferences,
     [](const cef_settings_t& s) -> long long { return s.persist_user_preferences; }},
    {"pack_loading_disabled", &JSApiCefSettings::pack_loading_disabled,
     [](const cef_settings_t& s) -> long long { return s.pack_loading_disabled; }},
    {"remote_debugging_port", &JSApiCefSettings::remote_debugging_port,
     [](const cef_settings_t& s) -> long long { return s.remote_debugging_port; }},
    {"uncaught_exception_stack_size", &JSApiCefSettings::uncaught_exception_stack_size,
     [](const cef_settings_t& s) -> long long { return s.uncaught_exception_stack_size; }},
    {"ignore_certificate_errors", &JSApiCefSettings::ignore_certificate_errors,
     [](const cef_settings_t& s) -> long long { return s.ignore_certificate_errors; }},
    {"cookieable_schemes_exclude_defaults", &JSApiCefSettings::cookieable_schemes_exclude_defaults,
     [](const cef_settings_t& s) -> long long { return s.cookieable_schemes_exclude_defaults; }},
};

// Every passed field holds a value no other field holds.
JSApiCefSettings distinctSettings() {
  JSApiCefSettings settings;
  for (const SettingsText& field : kSettingsTexts) settings.*field.record = fieldText(field.name);
  int next = 1;
  for (const SettingsNumber& field : kSettingsNumbers) settings.*field.record = next++;
  settings.background_color = 0x80FF2040u;
  settings.main_bundle_path = QStringLiteral("not passed");
  settings.chrome_runtime = 77;
  settings.reserved = 1;
  return settings;
}

TEST(SettingsConverter, EveryFieldLandsInItsNamesake) {
  fpsuite::SuiteInstall install;  // an install without the asynchronous switch
  ASSERT_TRUE(install.isValid());
  const JSApiCefSettings record = distinctSettings();
  CefSettings cef;
  EXPECT_EQ(toCefSettings(record, &cef), 0);
  for (const SettingsText& field : kSettingsTexts) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(units(cef.*field.cef), units(record.*field.record));
  }
  for (const SettingsNumber& field : kSettingsNumbers) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.cef(cef), record.*field.record);
  }
  EXPECT_EQ(cef.background_color, 0x80FF2040u);
  // Fields that are not passed keep CEF's defaults, and the record's reserved field does not switch the
  // build's asynchronous mode on.
  EXPECT_EQ(cef.main_bundle_path.length, 0u);
  EXPECT_EQ(cef.chrome_runtime, 0);
  EXPECT_EQ(cef.enable_cef_async, 0);
  EXPECT_EQ(cef.size, sizeof(cef_settings_t));
}

TEST(SettingsConverter, EmptyTextLeavesTheFieldEmpty) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  CefSettings cef;
  CefString{&cef.cache_path} = "stale";
  JSApiCefSettings record;
  toCefSettings(record, &cef);
  EXPECT_EQ(cef.cache_path.length, 0u);
  EXPECT_EQ(cef.browser_subprocess_path.length, 0u);
}

TEST(SettingsConverter, AsyncSwitchIsReadOnEveryConversion) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  struct Step {
    const char* what;
    std::function<void()> arrange;
    int expected;
  };
  const Step steps[] = {
      {"no key", [] {}, 0},
      {"key without the value", [&] { install.addRegistryKey(kAsyncKey); }, 0},
      {"dword 1", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "dword:1"); }, 1},
      {"dword 0", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "dword:0"); }, 0},
      {"dword 7", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "dword:7"); }, 1},
      {"value removed", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", ""); }, 0},
      {"text true", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "sz:true"); }, 1},
      {"text false", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "sz:false"); }, 0},
      {"text FALSE", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "sz:FALSE"); }, 0},
      {"text 1", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "sz:1"); }, 1},
      {"text 0", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "sz:0"); }, 0},
      {"text 1 without terminator", [&] { install.setRegistryValue(kAsyncKey, "EnableCefAsync", "hex(1):31,00"); },
       1},
      {"name in another letter case", [&] { install.setRegistryValue(kAsyncKey, "enablecefasync", "dword:1"); }, 1},
      {"only another value of the key",
       [&] {
         install.setRegistryValue(kAsyncKey, "EnableCefAsync", "");
         install.setRegistryValue(kAsyncKey, "EnableCefAsyncOther", "dword:1");
       },
       0},
      {"only under the machine's hive",
       [&] {
         install.setRegistryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Ordala\\6.0\\plugins\\xcef"),
                                  "EnableCefAsync", "dword:1");
       },
       0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.arrange();
    CefSettings cef;
    JSApiCefSettings record;
    record.reserved = step.expected ? 0 : 1;  // never read
    toCefSettings(record, &cef);
    EXPECT_EQ(cef.enable_cef_async, step.expected);
  }
}

// ---------------------------------------------------------------------------------------------------
// Browser settings and the verification setting

struct BrowserText {
  const char* name;
  QString JSApiCefBrowserSettings::*record;
  cef_string_t cef_browser_settings_t::*cef;
};

const BrowserText kBrowserTexts[] = {
    {"standard_font_family", &JSApiCefBrowserSettings::standard_font_family, &cef_browser_settings_t::standard_font_family},
    {"fixed_font_family", &JSApiCefBrowserSettings::fixed_font_family, &cef_browser_settings_t::fixed_font_family},
    {"serif_font_family", &JSApiCefBrowserSettings::serif_font_family, &cef_browser_settings_t::serif_font_family},
    {"sans_serif_font_family", &JSApiCefBrowserSettings::sans_serif_font_family,
     &cef_browser_settings_t::sans_serif_font_family},
    {"cursive_font_family", &JSApiCefBrowserSettings::cursive_font_family, &cef_browser_settings_t::cursive_font_family},
    {"fantasy_font_family", &JSApiCefBrowserSettings::fantasy_font_family, &cef_browser_settings_t::fantasy_font_family},
    {"default_encoding", &JSApiCefBrowserSettings::default_encoding, &cef_browser_settings_t::default_encoding},
    {"accept_language_list", &JSApiCefBrowserSettings::accept_language_list, &cef_browser_settings_t::accept_language_list},
};

struct BrowserNumber {
  const char* name;
  int JSApiCefBrowserSettings::*record;
  int cef_browser_settings_t::*cef;
};

const BrowserNumber kBrowserNumbers[] = {
    {"default_font_size", &JSApiCefBrowserSettings::default_font_size, &cef_browser_settings_t::default_font_size},
    {"default_fixed_font_size", &JSApiCefBrowserSettings::default_fixed_font_size,
     &cef_browser_settings_t::default_fixed_font_size},
    {"minimum_font_size", &JSApiCefBrowserSettings::minimum_font_size, &cef_browser_settings_t::minimum_font_size},
    {"minimum_logical_font_size", &JSApiCefBrowserSettings::minimum_logical_font_size,
     &cef_browser_settings_t::minimum_logical_font_size},
    {"windowless_frame_rate", &JSApiCefBrowserSettings::windowless_frame_rate, &cef_browser_settings_t::windowless_frame_rate},
    {"extension_value1", &JSApiCefBrowserSettings::extension_value1, &cef_browser_settings_t::extension_value_1},
};

struct BrowserState {
  const char* name;
  int JSApiCefBrowserSettings::*record;
  cef_state_t cef_browser_settings_t::*cef;
};

// The thirteen states, in the order both structures hold them.
const BrowserState kBrowserStates[] = {
    {"remote_fonts", &JSApiCefBrowserSettings::remote_fonts, &cef_browser_settings_t::remote_fonts},
    {"javascript", &JSApiCefBrowserSettings::javascript, &cef_browser_settings_t::javascript},
    {"javascript_close_windows", &JSApiCefBrowserSettings::javascript_close_windows,
     &cef_browser_settings_t::javascript_close_windows},
    {"javascript_access_clipboard", &JSApiCefBrowserSettings::javascript_access_clipboard,
     &cef_browser_settings_t::javascript_access_clipboard},
    {"javascript_dom_paste", &JSApiCefBrowserSettings::javascript_dom_paste, &cef_browser_settings_t::javascript_dom_paste},
    {"plugins", &JSApiCefBrowserSettings::plugins, &cef_browser_settings_t::plugins},
    {"image_loading", &JSApiCefBrowserSettings::image_loading, &cef_browser_settings_t::image_loading},
    {"image_shrink_standalone_to_fit", &JSApiCefBrowserSettings::image_shrink_standalone_to_fit,
     &cef_browser_settings_t::image_shrink_standalone_to_fit},
    {"text_area_resize", &JSApiCefBrowserSettings::text_area_resize, &cef_browser_settings_t::text_area_resize},
    {"tab_to_links", &JSApiCefBrowserSettings::tab_to_links, &cef_browser_settings_t::tab_to_links},
    {"local_storage", &JSApiCefBrowserSettings::local_storage, &cef_browser_settings_t::local_storage},
    {"databases", &JSApiCefBrowserSettings::databases, &cef_browser_settings_t::databases},
    {"webgl", &JSApiCefBrowserSettings::webgl, &cef_browser_settings_t::webgl},
};

// Texts and numbers distinct per field; verification off, so no conversion here reads the cloud setting.
JSApiCefBrowserSettings distinctBrowserSettings() {
  JSApiCefBrowserSettings settings;
  for (const BrowserText& field : kBrowserTexts) settings.*field.record = fieldText(field.name);
  int next = 11;
  for (const BrowserNumber& field : kBrowserNumbers) settings.*field.record = next++;
  for (const BrowserState& field : kBrowserStates) settings.*field.record = STATE_DISABLED;
  settings.background_color = 0xFF102030u;
  settings.verification = false;
  settings.extension_value2 = 99;
  return settings;
}

TEST(BrowserSettingsConverter, EveryFieldLandsInItsNamesake) {
  const JSApiCefBrowserSettings record = distinctBrowserSettings();
  CefBrowserSettings cef;
  EXPECT_EQ(toCefBrowserSettings(record, &cef), 0);
  for (const BrowserText& field : kBrowserTexts) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(units(cef.*field.cef), units(record.*field.record));
  }
  for (const BrowserNumber& field : kBrowserNumbers) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(cef.*field.cef, record.*field.record);
  }
  EXPECT_EQ(cef.background_color, 0xFF102030u);
  EXPECT_EQ(cef.extension_value_2, 99);
  EXPECT_EQ(cef.size, sizeof(cef_browser_settings_t));
}

TEST(BrowserSettingsConverter, EachStateMatchesItsOwnField) {
  // One state enabled at a time: a state copied into a neighbour shows up as a second enabled field.
  for (const BrowserState& enabled : kBrowserStates) {
    SCOPED_TRACE(enabled.name);
    JSApiCefBrowserSettings record = distinctBrowserSettings();
    record.*enabled.record = STATE_ENABLED;
    CefBrowserSettings cef;
    toCefBrowserSettings(record, &cef);
    JSApiCefBrowserSettings back = distinctBrowserSettings();
    fromCefBrowserSettings(cef, &back);
    for (const BrowserState& field : kBrowserStates) {
      const cef_state_t expected = &field == &enabled ? STATE_ENABLED : STATE_DISABLED;
      EXPECT_EQ(cef.*field.cef, expected) << field.name;
      EXPECT_EQ(back.*field.record, expected) << field.name;
    }
  }
}

TEST(BrowserSettingsConverter, ExtensionFlagsCrossAsZeroOrOne) {
  struct Case {
    bool flag1, flag2;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    JSApiCefBrowserSettings record = distinctBrowserSettings();
    record.extension_flag1 = c.flag1;
    record.extension_flag2 = c.flag2;
    CefBrowserSettings cef;
    toCefBrowserSettings(record, &cef);
    EXPECT_EQ(cef.extension_flag_1, c.flag1 ? 1 : 0);
    EXPECT_EQ(cef.extension_flag_2, c.flag2 ? 1 : 0);
  }
  // Toward the host any non-zero value is true.
  struct Back {
    int flag1, flag2, verification;
  } backs[] = {{5, 0, -1}, {0, -3, 0}, {0, 0, 2}};
  for (const Back& b : backs) {
    CefBrowserSettings cef;
    cef.extension_flag_1 = b.flag1;
    cef.extension_flag_2 = b.flag2;
    cef.verification_enabled = b.verification;
    JSApiCefBrowserSettings record;
    fromCefBrowserSettings(cef, &record);
    EXPECT_EQ(record.extension_flag1, b.flag1 != 0);
    EXPECT_EQ(record.extension_flag2, b.flag2 != 0);
    EXPECT_EQ(record.verification, b.verification != 0);
  }
}

TEST(BrowserSettingsConverter, BackFromCefKeepsWhatCefDoesNotHave) {
  const JSApiCefBrowserSettings original = distinctBrowserSettings();
  CefBrowserSettings cef;
  toCefBrowserSettings(original, &cef);
  cef.extension_value_2 = 1234;  // to CEF only

  JSApiCefBrowserSettings back;
  back.extension_value2 = -5;
  back.reserved_flags[0] = back.reserved_flags[3] = true;
  back.reserved_last_flag = true;
  back.default_fixed_font_size = -1;
  EXPECT_EQ(fromCefBrowserSettings(cef, &back), 0);
  for (const BrowserText& field : kBrowserTexts) EXPECT_EQ(back.*field.record, original.*field.record) << field.name;
  for (const BrowserNumber& field : kBrowserNumbers) EXPECT_EQ(back.*field.record, original.*field.record) << field.name;
  EXPECT_EQ(back.default_fixed_font_size, original.default_fixed_font_size);
  EXPECT_EQ(back.background_color, original.background_color);
  EXPECT_EQ(back.extension_value2, -5);
  EXPECT_TRUE(back.reserved_flags[0]);
  EXPECT_FALSE(back.reserved_flags[1]);
  EXPECT_TRUE(back.reserved_flags[3]);
  EXPECT_TRUE(back.reserved_last_flag);
}

// What CEF's verification field holds for a record that asks for verification, by the cloud setting.
TEST(BrowserSettingsConverter, CloudSettingDecidesVerification) {
  struct Case {
    const char* what;
    QVariant setting;  // invalid: not configured
    int expected;
  } cases[] = {
      {"not configured", QVariant(), 1},
      {"true", QVariant(true), 0},
      {"text 1", QVariant(QStringLiteral("1")), 0},
      {"false", QVariant(false), 1},
      {"text 0", QVariant(QStringLiteral("0")), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inFreshProcess([&] {
      fpsuite::SuiteInstall install;
      ASSERT_TRUE(install.isValid());
      install.setConfig(kVerificationSetting, c.setting);
      JSApiCefBrowserSettings record;
      ASSERT_TRUE(record.verification);
      CefBrowserSettings cef;
      toCefBrowserSettings(record, &cef);
      EXPECT_EQ(cef.verification_enabled, c.expected) << c.what;
      // A record without verification gives 0 whatever the setting.
      record.verification = false;
      CefBrowserSettings off;
      off.verification_enabled = 1;
      toCefBrowserSettings(record, &off);
      EXPECT_EQ(off.verification_enabled, 0) << c.what;
    });
  }
}

TEST(BrowserSettingsConverter, CloudSettingIsReadOncePerProcess) {
  inFreshProcess([] {
    fpsuite::SuiteInstall install;
    ASSERT_TRUE(install.isValid());
    install.setConfig(kVerificationSetting, true);
    JSApiCefBrowserSettings record;
    CefBrowserSettings first;
    toCefBrowserSettings(record, &first);
    EXPECT_EQ(first.verification_enabled, 0);
    // A later change of the setting is not seen by this process.
    install.setConfig(kVerificationSetting, false);
    CefBrowserSettings second;
    toCefBrowserSettings(record, &second);
    EXPECT_EQ(second.verification_enabled, 0);
  });
}

TEST(BrowserSettingsConverter, RecordWithoutVerificationDoesNotReadTheSetting) {
  inFreshProcess([] {
    fpsuite::SuiteInstall install;
    ASSERT_TRUE(install.isValid());
    install.setConfig(kVerificationSetting, true);
    JSApiCefBrowserSettings record;
    record.verification = false;
    CefBrowserSettings cef;
    toCefBrowserSettings(record, &cef);
    EXPECT_EQ(cef.verification_enabled, 0);
    // Had that conversion read the setting, this process would keep "disabled".
    install.setConfig(kVerificationSetting, false);
    record.verification = true;
    CefBrowserSettings later;
    toCefBrowserSettings(record, &later);
    EXPECT_EQ(later.verification_enabled, 1);
  });
}

TEST(BrowserSettingsConverter, FirstConversionsOnManyThreadsAgree) {
  inFreshProcess([] {
    fpsuite::SuiteInstall install;
    ASSERT_TRUE(install.isValid());
    install.setConfig(kVerificationSetting, true);
    std::vector<int> seen(8, -1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&seen, t] {
        JSApiCefBrowserSettings record;
        CefBrowserSettings cef;
        toCefBrowserSettings(record, &cef);
        seen[t] = cef.verification_enabled;
      });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(seen, std::vector<int>(8, 0));
  });
}

// ---------------------------------------------------------------------------------------------------
// Request context, window, main arguments, PDF

TEST(RequestContextSettingsConverter, EveryFieldLandsInItsNamesake) {
  JSApiCefRequestContextSettings record;
  record.cache_path = fieldText("cache_path");
  record.accept_language_list = fieldText("accept_language_list");
  record.cookieable_schemes_list = fieldText("cookieable_schemes_list");
  record.persist_session_cookies = 1;
  record.persist_user_preferences = 2;
  record.ignore_certificate_errors = 3;
  record.cookieable_schemes_exclude_defaults = 4;
  CefRequestContextSettings cef;
  EXPECT_EQ(toCefRequestContextSettings(record, &cef), 0);
  EXPECT_EQ(units(cef.cache_path), units(record.cache_path));
  EXPECT_EQ(units(cef.accept_language_list), units(record.accept_language_list));
  EXPECT_EQ(units(cef.cookieable_schemes_list), units(record.cookieable_schemes_list));
  EXPECT_EQ(cef.persist_session_cookies, 1);
  EXPECT_EQ(cef.persist_user_preferences, 2);
  EXPECT_EQ(cef.ignore_certificate_errors, 3);
  EXPECT_EQ(cef.cookieable_schemes_exclude_defaults, 4);
}

// Both names replace what the destination held, empty ones too; everything else is CEF's default.
TEST(MessageRouterConfigConverter, BothNamesAreTheRecordsAlsoWhenEmpty) {
  struct Case {
    QString query;
    QString cancel;
  } cases[] = {{fieldText("query"), fieldText("cancel")}, {QString(), fieldText("cancel")}, {QString(), QString()}};
  for (const Case& c : cases) {
    CefMessageRouterConfig cef;
    cef.js_query_function = "before";
    cef.js_cancel_function = "beforeCancel";
    EXPECT_EQ(toCefMessageRouterConfig({c.query, c.cancel}, &cef), 0);
    EXPECT_EQ(units(cef.js_query_function), units(c.query));
    EXPECT_EQ(units(cef.js_cancel_function), units(c.cancel));
  }
}

TEST(WindowInfoConverter, EveryFieldLandsInItsNamesake) {
  JSApiCefWindowInfo record;
  record.window_name = fieldText("window_name");
  record.reserved_text = QStringLiteral("not passed");
  record.x = 1;
  record.y = 2;
  record.width = 3;
  record.height = 4;
  record.parent_window = reinterpret_cast<HWND>(uintptr_t(0x1010));
  record.windowless_rendering_enabled = 5;
  record.window = reinterpret_cast<HWND>(uintptr_t(0x2020));
  record.ex_style = 0x00000200u;
  record.style = 0x40000000u;
  record.menu = reinterpret_cast<HMENU>(uintptr_t(0x3030));
  CefWindowInfo cef;
  cef.shared_texture_enabled = 1;
  cef.external_begin_frame_enabled = 1;
  EXPECT_EQ(toCefWindowInfo(record, &cef), 0);
  EXPECT_EQ(units(cef.window_name), units(record.window_name));
  EXPECT_EQ(cef.x, 1);
  EXPECT_EQ(cef.y, 2);
  EXPECT_EQ(cef.width, 3);
  EXPECT_EQ(cef.height, 4);
  EXPECT_EQ(cef.parent_window, record.parent_window);
  EXPECT_EQ(cef.windowless_rendering_enabled, 5);
  EXPECT_EQ(cef.window, record.window);
  EXPECT_EQ(cef.ex_style, 0x00000200u);
  EXPECT_EQ(cef.style, 0x40000000u);
  EXPECT_EQ(cef.menu, record.menu);
  EXPECT_EQ(cef.shared_texture_enabled, 0);
  EXPECT_EQ(cef.external_begin_frame_enabled, 0);

  JSApiCefMainArgs args;
  args.instance = reinterpret_cast<HINSTANCE>(uintptr_t(0x4040));
  CefMainArgs main;
  EXPECT_EQ(toCefMainArgs(args, &main), 0);
  EXPECT_EQ(main.instance, args.instance);
}

TEST(PdfPrintSettingsConverter, MarginsAreTruncatedTowardZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
  struct Case {
    double margin;
    int expected;
  } cases[] = {{10.9, 10}, {-0.5, 0}, {-10.9, -10}, {0.0, 0}, {2.0, 2}, {0.999, 0},
               {1e12, most}, {-1e12, least}, {std::numeric_limits<double>::infinity(), most}, {nan, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margin);
    // The case's margin on one side at a time, distinct values on the others.
    for (int side = 0; side < 4; ++side) {
      JSApiCefPdfPrintSettings record;
      double* margins[] = {&record.margin_top, &record.margin_right, &record.margin_bottom, &record.margin_left};
      for (int other = 0; other < 4; ++other) *margins[other] = 100.5 + other;
      *margins[side] = c.margin;
      CefPdfPrintSettings cef;
      toCefPdfPrintSettings(record, &cef);
      const int got[] = {cef.margin_top, cef.margin_right, cef.margin_bottom, cef.margin_left};
      for (int other = 0; other < 4; ++other)
        EXPECT_EQ(got[other], other == side ? c.expected : 100 + other) << "side " << side << ", field " << other;
    }
  }
}

TEST(PdfPrintSettingsConverter, EveryOtherFieldLandsInItsNamesake) {
  JSApiCefPdfPrintSettings record;
  record.header_footer_title = fieldText("header_footer_title");
  record.header_footer_url = fieldText("header_footer_url");
  record.page_width = 210000;
  record.page_height = 297000;
  record.scale_factor = 90;
  record.margin_type = PDF_PRINT_MARGIN_CUSTOM;
  record.landscape = 4;
  record.header_footer_enabled = 5;
  record.selection_only = 6;
  record.backgrounds_enabled = 7;
  CefPdfPrintSettings cef;
  EXPECT_EQ(toCefPdfPrintSettings(record, &cef), 0);
  EXPECT_EQ(units(cef.header_footer_title), units(record.header_footer_title));
  EXPECT_EQ(units(cef.header_footer_url), units(record.header_footer_url));
  EXPECT_EQ(cef.page_width, 210000);
  EXPECT_EQ(cef.page_height, 297000);
  EXPECT_EQ(cef.scale_factor, 90);
  EXPECT_EQ(cef.margin_type, PDF_PRINT_MARGIN_CUSTOM);
  EXPECT_EQ(cef.landscape, 4);
  EXPECT_EQ(cef.header_footer_enabled, 5);
  EXPECT_EQ(cef.selection_only, 6);
  EXPECT_EQ(cef.backgrounds_enabled, 7);
}

// ---------------------------------------------------------------------------------------------------
// Events

TEST(KeyEventConverter, CharactersAreUtf16UnitsWidened) {
  struct ToCef {
    uint32_t host;
    char16 cef;
  } toCef[] = {{0x61, 0x61}, {0xE9, 0xE9}, {0xD83D, 0xD83D}, {0xFFFF, 0xFFFF},
               {0x1F600, 0xF600}, {0x10000, 0}, {0xFFFFFFFFu, 0xFFFF}};
  for (const ToCef& c : toCef) {
    SCOPED_TRACE(c.host);
    JSApiCefKeyEvent record;
    record.character = c.host;
    record.unmodified_character = c.host ^ 0x20u;  // a different value, cut the same way
    CefKeyEvent cef;
    toCefKeyEvent(record, &cef);
    EXPECT_EQ(cef.character, c.cef);
    EXPECT_EQ(cef.unmodified_character, char16((c.host ^ 0x20u) & 0xFFFF));
  }
  // Toward the host: zero-extended, never sign-extended.
  for (char16 unit : {char16(0x41), char16(0x7FFF), char16(0x8000), char16(0xDE00), char16(0xFFFF)}) {
    SCOPED_TRACE(int(unit));
    CefKeyEvent cef;
    cef.character = unit;
    cef.unmodified_character = char16(unit ^ 1);
    JSApiCefKeyEvent record;
    fromCefKeyEvent(cef, &record);
    EXPECT_EQ(record.character, uint32_t(uint16_t(unit)));
    EXPECT_EQ(record.unmodified_character, uint32_t(uint16_t(unit ^ 1)));
  }
}

TEST(KeyEventConverter, EveryFieldCrossesBothWays) {
  JSApiCefKeyEvent record;
  record.type = KEYEVENT_CHAR;
  record.modifiers = EVENTFLAG_SHIFT_DOWN | EVENTFLAG_IS_REPEAT;
  record.windows_key_code = 65;
  record.native_key_code = 30;
  record.is_system_key = 4;
  record.character = 0x41;
  record.unmodified_character = 0x61;
  record.focus_on_editable_field = 5;
  CefKeyEvent cef;
  EXPECT_EQ(toCefKeyEvent(record, &cef), 0);
  EXPECT_EQ(cef.type, KEYEVENT_CHAR);
  EXPECT_EQ(cef.modifiers, uint32(EVENTFLAG_SHIFT_DOWN | EVENTFLAG_IS_REPEAT));
  EXPECT_EQ(cef.windows_key_code, 65);
  EXPECT_EQ(cef.native_key_code, 30);
  EXPECT_EQ(cef.is_system_key, 4);
  EXPECT_EQ(cef.character, char16(0x41));
  EXPECT_EQ(cef.unmodified_character, char16(0x61));
  EXPECT_EQ(cef.focus_on_editable_field, 5);
  JSApiCefKeyEvent back;
  EXPECT_EQ(fromCefKeyEvent(cef, &back), 0);
  EXPECT_EQ(back.type, record.type);
  EXPECT_EQ(back.modifiers, record.modifiers);
  EXPECT_EQ(back.windows_key_code, record.windows_key_code);
  EXPECT_EQ(back.native_key_code, record.native_key_code);
  EXPECT_EQ(back.is_system_key, record.is_system_key);
  EXPECT_EQ(back.character, record.character);
  EXPECT_EQ(back.unmodified_character, record.unmodified_character);
  EXPECT_EQ(back.focus_on_editable_field, record.focus_on_editable_field);
}

TEST(PointerEventConverters, EveryFieldLandsInItsNamesake) {
  JSApiCefMouseEvent mouse;
  mouse.x = -7;
  mouse.y = 9;
  mouse.modifiers = EVENTFLAG_LEFT_MOUSE_BUTTON;
  CefMouseEvent cefMouse;
  EXPECT_EQ(toCefMouseEvent(mouse, &cefMouse), 0);
  EXPECT_EQ(cefMouse.x, -7);
  EXPECT_EQ(cefMouse.y, 9);
  EXPECT_EQ(cefMouse.modifiers, uint32(EVENTFLAG_LEFT_MOUSE_BUTTON));

  JSApiCefTouchEvent touch;
  touch.id = 11;
  touch.x = 1.25f;
  touch.y = 2.5f;
  touch.radius_x = 3.75f;
  touch.radius_y = 4.5f;
  touch.rotation_angle = 5.25f;
  touch.pressure = 0.5f;
  touch.type = CEF_TET_MOVED;
  touch.modifiers = EVENTFLAG_ALT_DOWN;
  touch.pointer_type = CEF_POINTER_TYPE_PEN;
  CefTouchEvent cefTouch;
  EXPECT_EQ(toCefTouchEvent(touch, &cefTouch), 0);
  EXPECT_EQ(cefTouch.id, 11);
  EXPECT_EQ(cefTouch.x, 1.25f);
  EXPECT_EQ(cefTouch.y, 2.5f);
  EXPECT_EQ(cefTouch.radius_x, 3.75f);
  EXPECT_EQ(cefTouch.radius_y, 4.5f);
  EXPECT_EQ(cefTouch.rotation_angle, 5.25f);
  EXPECT_EQ(cefTouch.pressure, 0.5f);
  EXPECT_EQ(cefTouch.type, CEF_TET_MOVED);
  EXPECT_EQ(cefTouch.modifiers, uint32(EVENTFLAG_ALT_DOWN));
  EXPECT_EQ(cefTouch.pointer_type, CEF_POINTER_TYPE_PEN);
}

TEST(ScreenAndPopupConverters, EveryFieldLandsInItsNamesake) {
  JSApiCefScreenInfo screen;
  screen.device_scale_factor = 1.5f;
  screen.depth = 24;
  screen.depth_per_component = 8;
  screen.is_monochrome = 1;
  screen.rect = {1, 2, 3, 4};
  screen.available_rect = {5, 6, 7, 8};
  CefScreenInfo cefScreen;
  EXPECT_EQ(toCefScreenInfo(screen, &cefScreen), 0);
  EXPECT_EQ(cefScreen.device_scale_factor, 1.5f);
  EXPECT_EQ(cefScreen.depth, 24);
  EXPECT_EQ(cefScreen.depth_per_component, 8);
  EXPECT_EQ(cefScreen.is_monochrome, 1);
  EXPECT_EQ(CefRect(cefScreen.rect), CefRect(1, 2, 3, 4));
  EXPECT_EQ(CefRect(cefScreen.available_rect), CefRect(5, 6, 7, 8));

  CefPopupFeatures cef;
  int* fields[] = {&cef.x, &cef.xSet, &cef.y, &cef.ySet, &cef.width, &cef.widthSet,
                   &cef.height, &cef.heightSet, &cef.menuBarVisible, &cef.statusBarVisible,
                   &cef.toolBarVisible, &cef.scrollbarsVisible};
  for (int i = 0; i < 12; ++i) *fields[i] = 100 + i;
  JSApiCefPopupFeatures record;
  EXPECT_EQ(fromCefPopupFeatures(cef, &record), 0);
  const int got[] = {record.x, record.xSet, record.y, record.ySet, record.width, record.widthSet,
                     record.height, record.heightSet, record.menuBarVisible, record.statusBarVisible,
                     record.toolBarVisible, record.scrollbarsVisible};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], 100 + i) << "value " << i;
}

// ---------------------------------------------------------------------------------------------------
// Geometry and time

TEST(GeometryConverters, ValuesCrossByName) {
  const JSApiCefRect rects[] = {{1, 2, 3, 4}, {-5, -6, 0, 0}, {std::numeric_limits<int>::min(), 0, 0, std::numeric_limits<int>::max()}};
  for (const JSApiCefRect& r : rects) {
    CefRect cef;
    EXPECT_EQ(toCefRect(r, &cef), 0);
    EXPECT_EQ(cef, CefRect(r.x, r.y, r.width, r.height));
    JSApiCefRect back;
    EXPECT_EQ(fromCefRect(cef, &back), 0);
    EXPECT_EQ(std::vector<int>({back.x, back.y, back.width, back.height}), std::vector<int>({r.x, r.y, r.width, r.height}));
  }

  JSApiCefPoint point;
  EXPECT_EQ(fromCefPoint(CefPoint(-3, 8), &point), 0);
  EXPECT_EQ(point.x, -3);
  EXPECT_EQ(point.y, 8);

  JSApiCefSize size;
  size.width = 640;
  size.height = 480;
  CefSize cefSize;
  EXPECT_EQ(toCefSize(size, &cefSize), 0);
  EXPECT_EQ(cefSize, CefSize(640, 480));

  // Ranges: CEF's are unsigned; the host's numbers keep their bits both ways.
  struct RangeCase {
    int from, to;
  } ranges[] = {{0, 5}, {7, 3}, {-1, std::numeric_limits<int>::max()}};
  for (const RangeCase& c : ranges) {
    JSApiCefRange range;
    range.from = c.from;
    range.to = c.to;
    CefRange cef;
    EXPECT_EQ(toCefRange(range, &cef), 0);
    EXPECT_EQ(cef, CefRange(uint32(c.from), uint32(c.to)));
    JSApiCefRange back;
    EXPECT_EQ(fromCefRange(cef, &back), 0);
    EXPECT_EQ(back.from, c.from);
    EXPECT_EQ(back.to, c.to);
  }
}

TEST(GeometryConverters, ListsAreAppendedInOrder) {
  std::vector<JSApiCefRect> rects(1, JSApiCefRect{9, 9, 9, 9});
  EXPECT_EQ(fromCefRects({CefRect(1, 2, 3, 4), CefRect(5, 6, 7, 8)}, &rects), 0);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].x, 9);
  EXPECT_EQ(std::vector<int>({rects[1].x, rects[1].y, rects[1].width, rects[1].height}), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>({rects[2].x, rects[2].y, rects[2].width, rects[2].height}), std::vector<int>({5, 6, 7, 8}));

  std::vector<JSApiCefDraggableRegion> regions(1, JSApiCefDraggableRegion{0, 0, 1, 1, 1});
  EXPECT_EQ(fromCefDraggableRegions({CefDraggableRegion(CefRect(1, 2, 3, 4), true),
                                     CefDraggableRegion(CefRect(5, 6, 7, 8), false)},
                                    &regions),
            0);
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[0].width, 1);
  const JSApiCefDraggableRegion& a = regions[1];
  const JSApiCefDraggableRegion& b = regions[2];
  EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height, a.draggable}), std::vector<int>({1, 2, 3, 4, 1}));
  EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height, b.draggable}), std::vector<int>({5, 6, 7, 8, 0}));

  std::vector<CefCompositionUnderline> underlines(1);
  underlines[0].style = CEF_CUS_DOT;
  underlines[0].thick = 42;
  const std::vector<JSApiCefCompositionUnderline> host = {{1, 4, 0xFF000001u, 0xFF000002u, 1},
                                                          {5, 9, 0x80000003u, 0x00000004u, 0}};
  EXPECT_EQ(toCefCompositionUnderlines(host, &underlines), 0);
  ASSERT_EQ(underlines.size(), 3u);
  EXPECT_EQ(underlines[0].style, CEF_CUS_DOT);
  EXPECT_EQ(underlines[0].thick, 42);
  for (size_t i = 0; i < host.size(); ++i) {
    const CefCompositionUnderline& u = underlines[i + 1];
    EXPECT_EQ(CefRange(u.range), CefRange(uint32(host[i].from), uint32(host[i].to)));
    EXPECT_EQ(u.color, host[i].color);
    EXPECT_EQ(u.background_color, host[i].background_color);
    EXPECT_EQ(u.thick, host[i].thick);
    EXPECT_EQ(u.style, CEF_CUS_SOLID);
  }
}

TEST(TimeConverter, EightValuesInOrderEitherWay) {
  JSApiCefTime host;
  host.year = 2026;
  host.month = 12;
  host.day_of_week = 0;
  host.day_of_month = 27;
  host.hour = 17;
  host.minute = 45;
  host.second = 59;
  host.millisecond = 999;
  CefTime cef;
  EXPECT_EQ(copyCefTime(host, &cef), 0);
  EXPECT_EQ(std::vector<int>({cef.year, cef.month, cef.day_of_week, cef.day_of_month, cef.hour, cef.minute, cef.second,
                              cef.millisecond}),
            std::vector<int>({2026, 12, 0, 27, 17, 45, 59, 999}));
  cef_time_t other = {1999, 2, 3, 4, 5, 6, 7, 8};
  JSApiCefTime back;
  EXPECT_EQ(copyCefTime(other, &back), 0);
  EXPECT_EQ(std::vector<int>({back.year, back.month, back.day_of_week, back.day_of_month, back.hour, back.minute,
                              back.second, back.millisecond}),
            std::vector<int>({1999, 2, 3, 4, 5, 6, 7, 8}));
}

// The cookie's fields, each with a value of its own: the texts by name, the numbers counting up.
struct CookieText {
  const char* field;
  QString JSApiCefCookie::*host;
  cef_string_t cef_cookie_t::*cef;
};
const CookieText kCookieTexts[] = {
    {"name", &JSApiCefCookie::name, &cef_cookie_t::name},
    {"value", &JSApiCefCookie::value, &cef_cookie_t::value},
    {"domain", &JSApiCefCookie::domain, &cef_cookie_t::domain},
    {"path", &JSApiCefCookie::path, &cef_cookie_t::path},
};
struct CookieTime {
  const char* field;
  JSApiCefTime JSApiCefCookie::*host;
  cef_time_t cef_cookie_t::*cef;
};
const CookieTime kCookieTimes[] = {
    {"creation", &JSApiCefCookie::creation, &cef_cookie_t::creation},
    {"last_access", &JSApiCefCookie::last_access, &cef_cookie_t::last_access},
    {"expires", &JSApiCefCookie::expires, &cef_cookie_t::expires},
};
std::vector<int> timeFields(const JSApiCefTime& t) {
  return {t.year, t.month, t.day_of_week, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}
std::vector<int> timeFields(const cef_time_t& t) {
  return {t.year, t.month, t.day_of_week, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}
std::vector<int> cookieNumbers(const JSApiCefCookie& c) {
  return {c.secure, c.httponly, c.has_expires, c.same_site, c.priority};
}
std::vector<int> cookieNumbers(const cef_cookie_t& c) {
  return {c.secure, c.httponly, c.has_expires, c.same_site, c.priority};
}

TEST(CookieConverter, AllTwelveFieldsCrossEitherWay) {
  JSApiCefCookie host;
  for (const CookieText& f : kCookieTexts) host.*f.host = fieldText(f.field);
  int next = 1;
  for (const CookieTime& f : kCookieTimes)
    for (int* v : {&(host.*f.host).year, &(host.*f.host).month, &(host.*f.host).day_of_week,
                   &(host.*f.host).day_of_month, &(host.*f.host).hour, &(host.*f.host).minute,
                   &(host.*f.host).second, &(host.*f.host).millisecond})
      *v = next++;
  host.secure = 1;
  host.httponly = 1;
  host.has_expires = 1;
  host.same_site = CEF_COOKIE_SAME_SITE_STRICT_MODE;
  host.priority = CEF_COOKIE_PRIORITY_LOW;

  CefCookie cef;
  EXPECT_EQ(toCefCookie(host, &cef), 0);
  for (const CookieText& f : kCookieTexts) EXPECT_EQ(units(cef.*f.cef), units(host.*f.host)) << f.field;
  for (const CookieTime& f : kCookieTimes) EXPECT_EQ(timeFields(cef.*f.cef), timeFields(host.*f.host)) << f.field;
  EXPECT_EQ(cookieNumbers(cef), cookieNumbers(host));

  // Back from CEF into a record that held other values: every field is CEF's, same-site and
  // priority too, so a cookie visited and set again keeps them.
  JSApiCefCookie back;
  back.name = QStringLiteral("old");
  back.priority = CEF_COOKIE_PRIORITY_HIGH;
  EXPECT_EQ(fromCefCookie(cef, &back), 0);
  for (const CookieText& f : kCookieTexts) EXPECT_EQ(back.*f.host, host.*f.host) << f.field;
  for (const CookieTime& f : kCookieTimes) EXPECT_EQ(timeFields(back.*f.host), timeFields(host.*f.host)) << f.field;
  EXPECT_EQ(cookieNumbers(back), cookieNumbers(host));
}

TEST(CookieConverter, EmptyTextsAndZerosStayEmptyAndZero) {
  CefCookie cef;
  EXPECT_EQ(toCefCookie(JSApiCefCookie(), &cef), 0);
  for (const CookieText& f : kCookieTexts) EXPECT_EQ((cef.*f.cef).length, 0u) << f.field;
  EXPECT_EQ(cookieNumbers(cef), std::vector<int>(5, 0));
  JSApiCefCookie back;
  EXPECT_EQ(fromCefCookie(cef, &back), 0);
  for (const CookieText& f : kCookieTexts) EXPECT_TRUE((back.*f.host).isEmpty()) << f.field;
  EXPECT_EQ(cookieNumbers(back), std::vector<int>(5, 0));
}

// ---------------------------------------------------------------------------------------------------
// Collections

TEST(StringCollections, ListsAreAppendedInOrder) {
  const QString nonBmp = QString::fromWCharArray(L"\U0001F600x");
  const QString withNul = QString::fromUtf16(u"ab\0cd", 5);

  CefStringList cef;
  cef.push_back(CefString("existing"));
  EXPECT_EQ(toCefStringList({QStringLiteral("one"), nonBmp, QString(), withNul}, &cef), 0);
  ASSERT_EQ(cef.size(), 5u);
  EXPECT_EQ(units(cef[0]), u"existing");
  EXPECT_EQ(units(cef[1]), u"one");
  EXPECT_EQ(units(cef[2]), units(nonBmp));
  EXPECT_TRUE(cef[3].empty());
  EXPECT_EQ(units(cef[4]), units(withNul));  // toward CEF the whole text

  JSApiStringList host = {QStringLiteral("first"), QStringLiteral("second")};
  const CefStringList from = {CefString(u"a"), CefString(units(nonBmp)), CefString(std::u16string(u"ab\0cd", 5)),
                              CefString(), CefString(std::u16string(u"\0z", 2))};
  EXPECT_EQ(fromCefStringList(from, &host), 0);
  // From CEF each text ends at its first NUL unit.
  EXPECT_EQ(host, (JSApiStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("a"), nonBmp,
                                   QStringLiteral("ab"), QString(), QString()}));
}

TEST(StringCollections, MapEntriesReplaceTheirKeysAndKeepTheRest) {
  JSApiStringMap host = {{QStringLiteral("keep"), QStringLiteral("kept")}, {QStringLiteral("swap"), QStringLiteral("old")}};
  const CefStringMap cef = {{CefString("swap"), CefString("new")},
                            {CefString("added"), CefString(units(QString::fromWCharArray(L"\U0001F600")))},
                            {CefString(std::u16string(u"cut\0key", 7)), CefString(std::u16string(u"cut\0value", 9))}};
  EXPECT_EQ(fromCefStringMap(cef, &host), 0);
  EXPECT_EQ(host, (JSApiStringMap{{QStringLiteral("keep"), QStringLiteral("kept")},
                                  {QStringLiteral("swap"), QStringLiteral("new")},
                                  {QStringLiteral("added"), QString::fromWCharArray(L"\U0001F600")},
                                  {QStringLiteral("cut"), QStringLiteral("cut")}}));
}

template <class Map>
std::vector<std::pair<std::u16string, std::u16string>> pairsOf(const Map& map) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  for (const auto& entry : map) pairs.emplace_back(units(entry.first), units(entry.second));
  return pairs;
}

TEST(HeaderMaps, EqualKeysKeepInsertionOrderAfterWhatIsThere) {
  typedef std::vector<std::pair<std::u16string, std::u16string>> Pairs;
  // Values are inserted in an order that is not their sorted order.
  JSApiHeaderMap host;
  host.emplace(QStringLiteral("Accept"), QStringLiteral("3"));
  host.emplace(QStringLiteral("Accept"), QStringLiteral("1"));
  host.emplace(QStringLiteral("B"), QStringLiteral("b"));
  host.emplace(QStringLiteral("Accept"), QStringLiteral("2"));

  CefHeaderMap cef;
  cef.emplace(CefString("Accept"), CefString("0"));
  cef.emplace(CefString("Z"), CefString("z"));
  EXPECT_EQ(toCefHeaderMap(host, &cef), 0);
  EXPECT_EQ(pairsOf(cef), (Pairs{{u"Accept", u"0"}, {u"Accept", u"3"}, {u"Accept", u"1"}, {u"Accept", u"2"},
                                 {u"B", u"b"}, {u"Z", u"z"}}));

  JSApiHeaderMap back;
  back.emplace(QStringLiteral("Accept"), QStringLiteral("9"));
  EXPECT_EQ(fromCefHeaderMap(cef, &back), 0);
  EXPECT_EQ(pairsOf(back), (Pairs{{u"Accept", u"9"}, {u"Accept", u"0"}, {u"Accept", u"3"}, {u"Accept", u"1"},
                                  {u"Accept", u"2"}, {u"B", u"b"}, {u"Z", u"z"}}));

  // Keys compare case-sensitively, and texts from CEF end at their first NUL unit.
  CefHeaderMap mixed;
  mixed.emplace(CefString("accept"), CefString("lower"));
  mixed.emplace(CefString(std::u16string(u"X-A\0B", 5)), CefString(std::u16string(u"v\0w", 3)));
  JSApiHeaderMap cut;
  fromCefHeaderMap(mixed, &cut);
  EXPECT_EQ(pairsOf(cut), (Pairs{{u"X-A", u"v"}, {u"accept", u"lower"}}));
}

// ---------------------------------------------------------------------------------------------------
// Scalar mappings

TEST(ScalarMappings, ThreadIdentifiers) {
  struct Case {
    int host;
    cef_thread_id_t cef;
  } cases[] = {{0, TID_UI},
               {1, TID_FILE_BACKGROUND},
               {2, TID_FILE_USER_VISIBLE},
               {3, TID_FILE_USER_BLOCKING},
               {4, TID_PROCESS_LAUNCHER},
               {5, TID_IO},
               {6, TID_RENDERER},
               {7, TID_UI},
               {-1, TID_UI},
               {std::numeric_limits<int>::max(), TID_UI},
               {std::numeric_limits<int>::min(), TID_UI}};
  for (const Case& c : cases) EXPECT_EQ(toCefThreadId(c.host), c.cef) << c.host;
}

TEST(ScalarMappings, WindowOpenDispositionsAndReferrerPolicies) {
  struct Case {
    int cef;
    int host;
  } cases[] = {{WOD_UNKNOWN, 0},      {WOD_CURRENT_TAB, 1}, {WOD_SINGLETON_TAB, 2}, {WOD_NEW_FOREGROUND_TAB, 3},
               {WOD_NEW_BACKGROUND_TAB, 4}, {WOD_NEW_POPUP, 5}, {WOD_NEW_WINDOW, 6}, {WOD_SAVE_TO_DISK, 7},
               {WOD_OFF_THE_RECORD, 8}, {WOD_IGNORE_ACTION, 9}, {10, 0},            {15, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(fromCefWindowOpenDisposition(static_cast<cef_window_open_disposition_t>(c.cef)), c.host) << c.cef;

  const int policies[] = {REFERRER_POLICY_DEFAULT,
                          REFERRER_POLICY_REDUCE_REFERRER_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN,
                          REFERRER_POLICY_ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN,
                          REFERRER_POLICY_NEVER_CLEAR_REFERRER,
                          REFERRER_POLICY_ORIGIN,
                          REFERRER_POLICY_CLEAR_REFERRER_ON_TRANSITION_CROSS_ORIGIN,
                          REFERRER_POLICY_ORIGIN_CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE,
                          REFERRER_POLICY_NO_REFERRER};
  for (int policy : policies) EXPECT_EQ(mapReferrerPolicy(policy), policy);
}

// ---------------------------------------------------------------------------------------------------
// The local URL fix-up

TEST(EscapeLocalUrlHash, HashesInFoldersOfLocalPagesAreEscaped) {
  struct Case {
    const char* url;
    const char* expected;
  } cases[] = {
      {"file:///d/a#b/index.html#top", "file:///d/a%23b/index.html#top"},
      {"file:///d/a#b/c#d/index.html", "file:///d/a%23b/c%23d/index.html"},
      {"C:\\docs\\#1\\page.html?q=#", "C:\\docs\\%231\\page.html?q=#"},
      // The last ".html" counts, and only text before it changes.
      {"file:///x#1.html/y#2.html#z", "file:///x%231.html/y%232.html#z"},
      {"file:///d/page.html#a#b", "file:///d/page.html#a#b"},
      // "http" is matched case-sensitively at the start, "https" included.
      {"http://host/a#b/index.html", "http://host/a#b/index.html"},
      {"https://host/a#b/index.html#top", "https://host/a#b/index.html#top"},
      {"httpish#/x.html", "httpish#/x.html"},
      {"HTTP://host/a#b/index.html", "HTTP://host/a%23b/index.html"},
      {"file:///http#/x.html", "file:///http%23/x.html"},
      // Without ".html" (matched case-sensitively) nothing changes.
      {"file:///d/a#b/index.htm", "file:///d/a#b/index.htm"},
      {"file:///d/a#b/index.HTML", "file:///d/a#b/index.HTML"},
      {"#.html", "%23.html"},
      {".html#", ".html#"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeLocalUrlHash(QString::fromUtf8(c.url)), QString::fromUtf8(c.expected)) << c.url;
  // Text outside the BMP is kept as it is.
  const QString wide = QString::fromWCharArray(L"file:///\U0001F600#/p.html");
  EXPECT_EQ(escapeLocalUrlHash(wide), QString::fromWCharArray(L"file:///\U0001F600%23/p.html"));
}

}  // namespace
