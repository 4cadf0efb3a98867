// Host records: plain records that mirror CEF's structures and cross the host boundary by pointer.
// Their memory layout is part of the contract with the host: field order and widths are fixed.
// CEF's own field names are kept; int is 32-bit signed, bool one byte, handles the platform's.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"

// Application settings (to CEF only).
struct JSApiCefSettings {
  int no_sandbox = 0;
  QString browser_subprocess_path;
  QString framework_dir_path;
  QString main_bundle_path;  // not passed
  int chrome_runtime = 0;    // not passed
  int multi_threaded_message_loop = 0;
  int external_message_pump = 0;
  int windowless_rendering_enabled = 0;
  int command_line_args_disabled = 0;
  int log_severity = 0;
  QString cache_path;
  QString root_cache_path;
  QString user_data_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  QString user_agent;
  QString product_version;
  QString locale;
  QString log_file;
  QString javascript_flags;
  QString resources_dir_path;
  QString locales_dir_path;
  int pack_loading_disabled = 0;
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int ignore_certificate_errors = 0;
  uint32_t background_color = 0;
  QString accept_language_list;
  QString cookieable_schemes_list;
  int cookieable_schemes_exclude_defaults = 0;
  int32_t reserved = 0;  // not passed; the build's settings extension comes from the registry instead
  QString application_client_id_for_file_scanning;
};

// Browser settings (both directions). A record made with its defaults is what the library uses when it
// creates one itself: empty strings, zeros, every flag false except the verification flag.
struct JSApiCefBrowserSettings {
  QString standard_font_family;
  QString fixed_font_family;
  QString serif_font_family;
  QString sans_serif_font_family;
  QString cursive_font_family;
  QString fantasy_font_family;
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  int minimum_font_size = 0;
  int minimum_logical_font_size = 0;
  QString default_encoding;
  int windowless_frame_rate = 0;
  // The thirteen cef_state_t values, matched in order with CEF's state fields.
  int remote_fonts = 0;
  int javascript = 0;
  int javascript_close_windows = 0;
  int javascript_access_clipboard = 0;
  int javascript_dom_paste = 0;
  int plugins = 0;
  int image_loading = 0;
  int image_shrink_standalone_to_fit = 0;
  int text_area_resize = 0;
  int tab_to_links = 0;
  int local_storage = 0;
  int databases = 0;
  int webgl = 0;
  uint32_t background_color = 0;
  QString accept_language_list;
  // Extensions of the suite's CEF build.
  int extension_value1 = 0;
  bool extension_flag1 = false;
  bool extension_flag2 = false;
  bool verification = true;
  bool reserved_flags[4] = {false, false, false, false};  // not passed
  int extension_value2 = 0;  // to CEF only
  bool reserved_last_flag = false;  // not passed
};

// Request-context settings (to CEF only).
struct JSApiCefRequestContextSettings {
  QString cache_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  int ignore_certificate_errors = 0;
  QString accept_language_list;
  QString cookieable_schemes_list;
  int cookieable_schemes_exclude_defaults = 0;
};

// Window information (to CEF only); CEF's shared_texture_enabled and external_begin_frame_enabled stay 0.
struct JSApiCefWindowInfo {
  QString window_name;
  QString reserved_text;  // not passed
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent_window = nullptr;
  int windowless_rendering_enabled = 0;
  HWND window = nullptr;
  DWORD ex_style = 0;
  DWORD style = 0;
  HMENU menu = nullptr;
  bool reserved_flag = false;  // not passed
};

// Main arguments (to CEF only).
struct JSApiCefMainArgs {
  HINSTANCE instance = nullptr;
};

// PDF print settings (to CEF only); the margins reach CEF truncated toward zero.
struct JSApiCefPdfPrintSettings {
  QString header_footer_title;
  QString header_footer_url;
  int page_width = 0;
  int page_height = 0;
  double margin_top = 0;
  double margin_right = 0;
  double margin_bottom = 0;
  double margin_left = 0;
  int scale_factor = 0;
  int margin_type = 0;
  int landscape = 0;
  int header_footer_enabled = 0;
  int selection_only = 0;
  int backgrounds_enabled = 0;
};

// Key event; the two characters are UTF-16 code units widened to 32 bits.
struct JSApiCefKeyEvent {
  int type = 0;
  uint32_t modifiers = 0;
  int windows_key_code = 0;
  int native_key_code = 0;
  int is_system_key = 0;
  uint32_t character = 0;
  uint32_t unmodified_character = 0;
  int focus_on_editable_field = 0;
};

struct JSApiCefMouseEvent {
  int x = 0;
  int y = 0;
  uint32_t modifiers = 0;
};

struct JSApiCefTouchEvent {
  int id = 0;
  float x = 0;
  float y = 0;
  float radius_x = 0;
  float radius_y = 0;
  float rotation_angle = 0;
  float pressure = 0;
  int type = 0;
  uint32_t modifiers = 0;
  int pointer_type = 0;
};

struct JSApiCefRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct JSApiCefPoint {
  int x = 0;
  int y = 0;
};

struct JSApiCefSize {
  int width = 0;
  int height = 0;
};

struct JSApiCefRange {
  int from = 0;
  int to = 0;
};

struct JSApiCefScreenInfo {
  float device_scale_factor = 0;
  int depth = 0;
  int depth_per_component = 0;
  int is_monochrome = 0;
  JSApiCefRect rect;
  JSApiCefRect available_rect;
};

struct JSApiCefPopupFeatures {
  int x = 0;
  int xSet = 0;
  int y = 0;
  int ySet = 0;
  int width = 0;
  int widthSet = 0;
  int height = 0;
  int heightSet = 0;
  int menuBarVisible = 0;
  int statusBarVisible = 0;
  int toolBarVisible = 0;
  int scrollbarsVisible = 0;
};

struct JSApiCefDraggableRegion {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int draggable = 0;
};

struct JSApiCefCompositionUnderline {
  int from = 0;
  int to = 0;
  uint32_t color = 0;
  uint32_t background_color = 0;
  int thick = 0;
};

// CEF's time as eight values, in CEF's order.
struct JSApiCefTime {
  int year = 0;
  int month = 0;
  int day_of_week = 0;
  int day_of_month = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// A custom cursor; buffer is CEF's pixel buffer, valid during the call that passes it.
struct JSApiCefCursorInfo {
  int hotspot_x = 0;
  int hotspot_y = 0;
  float image_scale_factor = 0;
  const void* buffer = nullptr;
  int width = 0;
  int height = 0;
};

// The two names of a message router; CEF's defaults for every other field.
struct JSApiCefMessageRouterConfig {
  QString js_query_function;
  QString js_cancel_function;
};
