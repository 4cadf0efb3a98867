#include "core/record_converters.h"

#include <cmath>
#include <limits>

#include "core/cef_string_convert.h"
#include "core/registry_switch.h"
#include "include/wrapper/cef_message_router.h"
#include "xrt.h"

namespace {

void setText(cef_string_t* field, const QString& text) { CefString{field} = toCefString(text); }

QString textOf(const cef_string_t& field) { return fromCefString(CefString(&field)); }

// Collections take CEF's text only up to its first NUL unit.
QString collectionText(const CefString& text) {
  const QString converted = fromCefString(text);
  const int nul = converted.indexOf(QChar(u'\0'));
  return nul < 0 ? converted : converted.left(nul);
}

// The asynchronous mode of the suite's CEF build, switched per user and read afresh for every settings
// conversion.
bool cefAsyncEnabled() {
  return readRegistrySwitch(HKEY_CURRENT_USER, L"SOFTWARE\\Corvane\\Ordala\\6.0\\plugins\\xcef", L"EnableCefAsync",
                            false);
}

// The cloud can switch the build's verification off; the answer holds for the life of the process.
bool cefVerificationDisabled() {
  static const bool disabled = [] {
    xrt::xcc::XCCBaseSettings settings(false);
    settings.beginGroup(QStringLiteral("tilooffice/plugins/cef"));
    return settings.value(QStringLiteral("disablecefverification"), false, false).toBool();
  }();
  return disabled;
}

// Truncation toward zero; a margin beyond int's range would be undefined behaviour, so it saturates.
int truncatedMargin(double margin) {
  if (std::isnan(margin)) return 0;
  if (margin >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (margin <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(margin);
}

void copyRect(const JSApiCefRect& from, cef_rect_t* to) {
  to->x = from.x;
  to->y = from.y;
  to->width = from.width;
  to->height = from.height;
}

void copyRect(const cef_rect_t& from, JSApiCefRect* to) {
  to->x = from.x;
  to->y = from.y;
  to->width = from.width;
  to->height = from.height;
}

}  // namespace

int toCefSettings(const JSApiCefSettings& from, CefSettings* to) {
  to->no_sandbox = from.no_sandbox;
  setText(&to->browser_subprocess_path, from.browser_subprocess_path);
  setText(&to->framework_dir_path, from.framework_dir_path);
  to->multi_threaded_message_loop = from.multi_threaded_message_loop;
  to->external_message_pump = from.external_message_pump;
  to->windowless_rendering_enabled = from.windowless_rendering_enabled;
  to->command_line_args_disabled = from.command_line_args_disabled;
  to->log_severity = static_cast<cef_log_severity_t>(from.log_severity);
  setText(&to->cache_path, from.cache_path);
  setText(&to->root_cache_path, from.root_cache_path);
  setText(&to->user_data_path, from.user_data_path);
  to->persist_session_cookies = from.persist_session_cookies;
  to->persist_user_preferences = from.persist_user_preferences;
  setText(&to->user_agent, from.user_agent);
  setText(&to->product_version, from.product_version);
  setText(&to->locale, from.locale);
  setText(&to->log_file, from.log_file);
  setText(&to->javascript_flags, from.javascript_flags);
  setText(&to->resources_dir_path, from.resources_dir_path);
  setText(&to->locales_dir_path, from.locales_dir_path);
  to->pack_loading_disabled = from.pack_loading_disabled;
  to->remote_debugging_port = from.remote_debugging_port;
  to->uncaught_exception_stack_size = from.uncaught_exception_stack_size;
  to->ignore_certificate_errors = from.ignore_certificate_errors;
  to->background_color = from.background_color;
  setText(&to->accept_language_list, from.accept_language_list);
  setText(&to->cookieable_schemes_list, from.cookieable_schemes_list);
  to->cookieable_schemes_exclude_defaults = from.cookieable_schemes_exclude_defaults;
  setText(&to->application_client_id_for_file_scanning, from.application_client_id_for_file_scanning);
  if (cefAsyncEnabled()) to->enable_cef_async = 1;
  return 0;
}

int toCefBrowserSettings(const JSApiCefBrowserSettings& from, CefBrowserSettings* to) {
  setText(&to->standard_font_family, from.standard_font_family);
  setText(&to->fixed_font_family, from.fixed_font_family);
  setText(&to->serif_font_family, from.serif_font_family);
  setText(&to->sans_serif_font_family, from.sans_serif_font_family);
  setText(&to->cursive_font_family, from.cursive_font_family);
  setText(&to->fantasy_font_family, from.fantasy_font_family);
  to->default_font_size = from.default_font_size;
  to->default_fixed_font_size = from.default_fixed_font_size;
  to->minimum_font_size = from.minimum_font_size;
  to->minimum_logical_font_size = from.minimum_logical_font_size;
  setText(&to->default_encoding, from.default_encoding);
  to->windowless_frame_rate = from.windowless_frame_rate;
  to->remote_fonts = static_cast<cef_state_t>(from.remote_fonts);
  to->javascript = static_cast<cef_state_t>(from.javascript);
  to->javascript_close_windows = static_cast<cef_state_t>(from.javascript_close_windows);
  to->javascript_access_clipboard = static_cast<cef_state_t>(from.javascript_access_clipboard);
  to->javascript_dom_paste = static_cast<cef_state_t>(from.javascript_dom_paste);
  to->plugins = static_cast<cef_state_t>(from.plugins);
  to->image_loading = static_cast<cef_state_t>(from.image_loading);
  to->image_shrink_standalone_to_fit = static_cast<cef_state_t>(from.image_shrink_standalone_to_fit);
  to->text_area_resize = static_cast<cef_state_t>(from.text_area_resize);
  to->tab_to_links = static_cast<cef_state_t>(from.tab_to_links);
  to->local_storage = static_cast<cef_state_t>(from.local_storage);
  to->databases = static_cast<cef_state_t>(from.databases);
  to->webgl = static_cast<cef_state_t>(from.webgl);
  to->background_color = from.background_color;
  setText(&to->accept_language_list, from.accept_language_list);
  to->extension_value_1 = from.extension_value1;
  to->extension_flag_1 = from.extension_flag1 ? 1 : 0;
  to->extension_flag_2 = from.extension_flag2 ? 1 : 0;
  // The cloud setting is consulted only for a record that asks for verification.
  to->verification_enabled = from.verification && !cefVerificationDisabled() ? 1 : 0;
  to->extension_value_2 = from.extension_value2;
  return 0;
}

int fromCefBrowserSettings(const CefBrowserSettings& from, JSApiCefBrowserSettings* to) {
  to->standard_font_family = textOf(from.standard_font_family);
  to->fixed_font_family = textOf(from.fixed_font_family);
  to->serif_font_family = textOf(from.serif_font_family);
  to->sans_serif_font_family = textOf(from.sans_serif_font_family);
  to->cursive_font_family = textOf(from.cursive_font_family);
  to->fantasy_font_family = textOf(from.fantasy_font_family);
  to->default_font_size = from.default_font_size;
  to->default_fixed_font_size = from.default_fixed_font_size;
  to->minimum_font_size = from.minimum_font_size;
  to->minimum_logical_font_size = from.minimum_logical_font_size;
  to->default_encoding = textOf(from.default_encoding);
  to->windowless_frame_rate = from.windowless_frame_rate;
  to->remote_fonts = from.remote_fonts;
  to->javascript = from.javascript;
  to->javascript_close_windows = from.javascript_close_windows;
  to->javascript_access_clipboard = from.javascript_access_clipboard;
  to->javascript_dom_paste = from.javascript_dom_paste;
  to->plugins = from.plugins;
  to->image_loading = from.image_loading;
  to->image_shrink_standalone_to_fit = from.image_shrink_standalone_to_fit;
  to->text_area_resize = from.text_area_resize;
  to->tab_to_links = from.tab_to_links;
  to->local_storage = from.local_storage;
  to->databases = from.databases;
  to->webgl = from.webgl;
  to->background_color = from.background_color;
  to->accept_language_list = textOf(from.accept_language_list);
  to->extension_value1 = from.extension_value_1;
  to->extension_flag1 = from.extension_flag_1 != 0;
  to->extension_flag2 = from.extension_flag_2 != 0;
  to->verification = from.verification_enabled != 0;
  return 0;
}

int toCefRequestContextSettings(const JSApiCefRequestContextSettings& from, CefRequestContextSettings* to) {
  setText(&to->cache_path, from.cache_path);
  to->persist_session_cookies = from.persist_session_cookies;
  to->persist_user_preferences = from.persist_user_preferences;
  to->ignore_certificate_errors = from.ignore_certificate_errors;
  setText(&to->accept_language_list, from.accept_language_list);
  setText(&to->cookieable_schemes_list, from.cookieable_schemes_list);
  to->cookieable_schemes_exclude_defaults = from.cookieable_schemes_exclude_defaults;
  return 0;
}

int toCefMessageRouterConfig(const JSApiCefMessageRouterConfig& from, CefMessageRouterConfig* to) {
  *to = CefMessageRouterConfig();
  to->js_query_function = toCefString(from.js_query_function);
  to->js_cancel_function = toCefString(from.js_cancel_function);
  return 0;
}

int toCefWindowInfo(const JSApiCefWindowInfo& from, CefWindowInfo* to) {
  setText(&to->window_name, from.window_name);
  to->x = from.x;
  to->y = from.y;
  to->width = from.width;
  to->height = from.height;
  to->parent_window = from.parent_window;
  to->windowless_rendering_enabled = from.windowless_rendering_enabled;
  to->window = from.window;
  to->ex_style = from.ex_style;
  to->style = from.style;
  to->menu = from.menu;
  to->shared_texture_enabled = 0;
  to->external_begin_frame_enabled = 0;
  return 0;
}

int toCefMainArgs(const JSApiCefMainArgs& from, CefMainArgs* to) {
  to->instance = from.instance;
  return 0;
}

int toCefPdfPrintSettings(const JSApiCefPdfPrintSettings& from, CefPdfPrintSettings* to) {
  setText(&to->header_footer_title, from.header_footer_title);
  setText(&to->header_footer_url, from.header_footer_url);
  to->page_width = from.page_width;
  to->page_height = from.page_height;
  to->margin_top = truncatedMargin(from.margin_top);
  to->margin_right = truncatedMargin(from.margin_right);
  to->margin_bottom = truncatedMargin(from.margin_bottom);
  to->margin_left = truncatedMargin(from.margin_left);
  to->scale_factor = from.scale_factor;
  to->margin_type = static_cast<cef_pdf_print_margin_type_t>(from.margin_type);
  to->landscape = from.landscape;
  to->header_footer_enabled = from.header_footer_enabled;
  to->selection_only = from.selection_only;
  to->backgrounds_enabled = from.backgrounds_enabled;
  return 0;
}

int toCefKeyEvent(const JSApiCefKeyEvent& from, CefKeyEvent* to) {
  to->type = static_cast<cef_key_event_type_t>(from.type);
  to->modifiers = from.modifiers;
  to->windows_key_code = from.windows_key_code;
  to->native_key_code = from.native_key_code;
  to->is_system_key = from.is_system_key;
  to->character = static_cast<char16>(from.character & 0xFFFFu);
  to->unmodified_character = static_cast<char16>(from.unmodified_character & 0xFFFFu);
  to->focus_on_editable_field = from.focus_on_editable_field;
  return 0;
}

int fromCefKeyEvent(const CefKeyEvent& from, JSApiCefKeyEvent* to) {
  to->type = from.type;
  to->modifiers = from.modifiers;
  to->windows_key_code = from.windows_key_code;
  to->native_key_code = from.native_key_code;
  to->is_system_key = from.is_system_key;
  to->character = static_cast<uint16_t>(from.character);
  to->unmodified_character = static_cast<uint16_t>(from.unmodified_character);
  to->focus_on_editable_field = from.focus_on_editable_field;
  return 0;
}

int toCefMouseEvent(const JSApiCefMouseEvent& from, CefMouseEvent* to) {
  to->x = from.x;
  to->y = from.y;
  to->modifiers = from.modifiers;
  return 0;
}

int toCefTouchEvent(const JSApiCefTouchEvent& from, CefTouchEvent* to) {
  to->id = from.id;
  to->x = from.x;
  to->y = from.y;
  to->radius_x = from.radius_x;
  to->radius_y = from.radius_y;
  to->rotation_angle = from.rotation_angle;
  to->pressure = from.pressure;
  to->type = static_cast<cef_touch_event_type_t>(from.type);
  to->modifiers = from.modifiers;
  to->pointer_type = static_cast<cef_pointer_type_t>(from.pointer_type);
  return 0;
}

int toCefScreenInfo(const JSApiCefScreenInfo& from, CefScreenInfo* to) {
  to->device_scale_factor = from.device_scale_factor;
  to->depth = from.depth;
  to->depth_per_component = from.depth_per_component;
  to->is_monochrome = from.is_monochrome;
  copyRect(from.rect, &to->rect);
  copyRect(from.available_rect, &to->available_rect);
  return 0;
}

int fromCefPopupFeatures(const CefPopupFeatures& from, JSApiCefPopupFeatures* to) {
  to->x = from.x;
  to->xSet = from.xSet;
  to->y = from.y;
  to->ySet = from.ySet;
  to->width = from.width;
  to->widthSet = from.widthSet;
  to->height = from.height;
  to->heightSet = from.heightSet;
  to->menuBarVisible = from.menuBarVisible;
  to->statusBarVisible = from.statusBarVisible;
  to->toolBarVisible = from.toolBarVisible;
  to->scrollbarsVisible = from.scrollbarsVisible;
  return 0;
}

int toCefRect(const JSApiCefRect& from, CefRect* to) {
  copyRect(from, to);
  return 0;
}

int fromCefRect(const CefRect& from, JSApiCefRect* to) {
  copyRect(from, to);
  return 0;
}

int fromCefRects(const std::vector<CefRect>& from, std::vector<JSApiCefRect>* to) {
  to->reserve(to->size() + from.size());
  for (const CefRect& rect : from) {
    JSApiCefRect converted;
    copyRect(rect, &converted);
    to->push_back(converted);
  }
  return 0;
}

int fromCefPoint(const CefPoint& from, JSApiCefPoint* to) {
  to->x = from.x;
  to->y = from.y;
  return 0;
}

int fromCefRange(const CefRange& from, JSApiCefRange* to) {
  to->from = static_cast<int>(from.from);
  to->to = static_cast<int>(from.to);
  return 0;
}

int toCefRange(const JSApiCefRange& from, CefRange* to) {
  to->from = static_cast<uint32>(from.from);
  to->to = static_cast<uint32>(from.to);
  return 0;
}

int toCefSize(const JSApiCefSize& from, CefSize* to) {
  to->width = from.width;
  to->height = from.height;
  return 0;
}

int fromCefDraggableRegions(const std::vector<CefDraggableRegion>& from, std::vector<JSApiCefDraggableRegion>* to) {
  to->reserve(to->size() + from.size());
  for (const CefDraggableRegion& region : from) {
    JSApiCefDraggableRegion converted;
    converted.x = region.bounds.x;
    converted.y = region.bounds.y;
    converted.width = region.bounds.width;
    converted.height = region.bounds.height;
    converted.draggable = region.draggable;
    to->push_back(converted);
  }
  return 0;
}

int toCefCompositionUnderlines(const std::vector<JSApiCefCompositionUnderline>& from,
                               std::vector<CefCompositionUnderline>* to) {
  to->reserve(to->size() + from.size());
  for (const JSApiCefCompositionUnderline& underline : from) {
    CefCompositionUnderline converted;
    converted.range.from = static_cast<uint32>(underline.from);
    converted.range.to = static_cast<uint32>(underline.to);
    converted.color = underline.color;
    converted.background_color = underline.background_color;
    converted.thick = underline.thick;
    converted.style = CEF_CUS_SOLID;
    to->push_back(converted);
  }
  return 0;
}

namespace {
// The host's time and CEF's have the same eight fields in the same order.
template <class From, class To>
int copyTimeFields(const From& from, To* to) {
  to->year = from.year;
  to->month = from.month;
  to->day_of_week = from.day_of_week;
  to->day_of_month = from.day_of_month;
  to->hour = from.hour;
  to->minute = from.minute;
  to->second = from.second;
  to->millisecond = from.millisecond;
  return 0;
}
}  // namespace

int copyCefTime(const JSApiCefTime& from, cef_time_t* to) { return copyTimeFields(from, to); }
int copyCefTime(const cef_time_t& from, JSApiCefTime* to) { return copyTimeFields(from, to); }

JSApiCefTime hostTimeOf(const cef_time_t& time) {
  JSApiCefTime record{};
  copyTimeFields(time, &record);
  return record;
}

namespace {
// A cookie's flags and times, the same in the host's record and CEF's structure.
template <class From, class To>
void copyCookieFlagsAndTimes(const From& from, To* to) {
  to->secure = from.secure;
  to->httponly = from.httponly;
  copyTimeFields(from.creation, &to->creation);
  copyTimeFields(from.last_access, &to->last_access);
  to->has_expires = from.has_expires;
  copyTimeFields(from.expires, &to->expires);
}
}  // namespace

int fromCefCookie(const CefCookie& from, JSApiCefCookie* to) {
  to->name = textOf(from.name);
  to->value = textOf(from.value);
  to->domain = textOf(from.domain);
  to->path = textOf(from.path);
  copyCookieFlagsAndTimes(from, to);
  to->same_site = from.same_site;
  to->priority = from.priority;
  return 0;
}

int toCefCookie(const JSApiCefCookie& from, CefCookie* to) {
  setText(&to->name, from.name);
  setText(&to->value, from.value);
  setText(&to->domain, from.domain);
  setText(&to->path, from.path);
  copyCookieFlagsAndTimes(from, to);
  to->same_site = static_cast<cef_cookie_same_site_t>(from.same_site);
  to->priority = static_cast<cef_cookie_priority_t>(from.priority);
  return 0;
}

int toCefStringList(const std::vector<QString>& from, std::vector<CefString>* to) {
  to->reserve(to->size() + from.size());
  for (const QString& text : from) to->push_back(toCefString(text));
  return 0;
}

int fromCefStringList(const std::vector<CefString>& from, std::vector<QString>* to) {
  to->reserve(to->size() + from.size());
  for (const CefString& text : from) to->push_back(collectionText(text));
  return 0;
}

int fromCefStringMap(const std::map<CefString, CefString>& from, std::map<QString, QString>* to) {
  for (const auto& entry : from) (*to)[collectionText(entry.first)] = collectionText(entry.second);
  return 0;
}

int toCefHeaderMap(const std::multimap<QString, QString>& from, std::multimap<CefString, CefString>* to) {
  // A multimap inserts after the elements with an equal key, so equal keys keep their order.
  for (const auto& entry : from) to->emplace(toCefString(entry.first), toCefString(entry.second));
  return 0;
}

int fromCefHeaderMap(const std::multimap<CefString, CefString>& from, std::multimap<QString, QString>* to) {
  for (const auto& entry : from) to->emplace(collectionText(entry.first), collectionText(entry.second));
  return 0;
}

cef_thread_id_t toCefThreadId(int hostThreadId) {
  switch (hostThreadId) {
    case TID_FILE_BACKGROUND:
    case TID_FILE_USER_VISIBLE:
    case TID_FILE_USER_BLOCKING:
    case TID_PROCESS_LAUNCHER:
    case TID_IO:
    case TID_RENDERER:
      return static_cast<cef_thread_id_t>(hostThreadId);
    default:
      return TID_UI;
  }
}

int fromCefWindowOpenDisposition(cef_window_open_disposition_t disposition) {
  const int value = static_cast<int>(disposition);
  return value >= WOD_CURRENT_TAB && value <= WOD_IGNORE_ACTION ? value : WOD_UNKNOWN;
}

int mapReferrerPolicy(int policy) { return policy; }

QString escapeLocalUrlHash(const QString& url) {
  if (url.startsWith(QLatin1String("http"), Qt::CaseSensitive)) return url;
  const int page = url.lastIndexOf(QLatin1String(".html"), -1, Qt::CaseSensitive);
  if (page < 0) return url;
  QString folders = url.left(page);
  folders.replace(QLatin1Char('#'), QLatin1String("%23"));
  return folders + url.mid(page);
}

int fromCefCursorInfo(const CefCursorInfo& from, JSApiCefCursorInfo* to) {
  to->hotspot_x = from.hotspot.x;
  to->hotspot_y = from.hotspot.y;
  to->image_scale_factor = from.image_scale_factor;
  to->buffer = from.buffer;
  to->width = from.size.width;
  to->height = from.size.height;
  return 0;
}
