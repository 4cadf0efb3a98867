// C++ forms of CEF's structures: value types that copy their strings and free them on destruction.
#pragma once

#include <cstring>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// A structure whose string fields are owned: Traits lists them through FP_CEF_STRINGS.
template <class Traits>
class CefStructBase : public Traits::struct_type {
 public:
  typedef typename Traits::struct_type struct_type;

  CefStructBase() { Init(); }
  CefStructBase(const CefStructBase& r) : CefStructBase() { Traits::set(&r, this); }
  CefStructBase(const struct_type& r) : CefStructBase() { Traits::set(&r, this); }
  ~CefStructBase() { Traits::clear(this); }
  CefStructBase& operator=(const CefStructBase& r) { return *this = static_cast<const struct_type&>(r); }
  CefStructBase& operator=(const struct_type& r) {
    if (static_cast<const struct_type*>(this) != &r) Traits::set(&r, this);
    return *this;
  }
  void Reset() {
    Traits::clear(this);
    Init();
  }

 private:
  void Init() {
    std::memset(static_cast<struct_type*>(this), 0, sizeof(struct_type));
    Traits::init(this);
  }
};

// Copies the scalars of src into dst, then each listed string field.
#define FP_CEF_STRUCT_TRAITS(Name, Type, Init, ...)                                      \
  struct Name {                                                                          \
    typedef Type struct_type;                                                            \
    static void init(struct_type* s) { Init; (void)s; }                                  \
    static void clear(struct_type* s) {                                                  \
      for (cef_string_t* f : {FP_CEF_FIELDS(s, __VA_ARGS__)}) cef_string_utf16_clear(f); \
    }                                                                                    \
    static void set(const struct_type* src, struct_type* dst) {                          \
      clear(dst);                                                                        \
      std::memcpy(dst, src, sizeof(struct_type));                                        \
      const cef_string_t* from[] = {FP_CEF_FIELDS(src, __VA_ARGS__)};                    \
      cef_string_t* to[] = {FP_CEF_FIELDS(dst, __VA_ARGS__)};                            \
      for (size_t i = 0; i < sizeof(to) / sizeof(to[0]); ++i) {                          \
        *to[i] = cef_string_t();                                                         \
        cef_string_utf16_set(from[i]->str, from[i]->length, to[i], 1);                   \
      }                                                                                  \
    }                                                                                    \
  }

#define FP_CEF_F1(s, a) &(s)->a
#define FP_CEF_F2(s, a, ...) &(s)->a, FP_CEF_F1(s, __VA_ARGS__)
#define FP_CEF_F3(s, a, ...) &(s)->a, FP_CEF_F2(s, __VA_ARGS__)
#define FP_CEF_F4(s, a, ...) &(s)->a, FP_CEF_F3(s, __VA_ARGS__)
#define FP_CEF_F5(s, a, ...) &(s)->a, FP_CEF_F4(s, __VA_ARGS__)
#define FP_CEF_F6(s, a, ...) &(s)->a, FP_CEF_F5(s, __VA_ARGS__)
#define FP_CEF_F7(s, a, ...) &(s)->a, FP_CEF_F6(s, __VA_ARGS__)
#define FP_CEF_F8(s, a, ...) &(s)->a, FP_CEF_F7(s, __VA_ARGS__)
#define FP_CEF_F9(s, a, ...) &(s)->a, FP_CEF_F8(s, __VA_ARGS__)
#define FP_CEF_F10(s, a, ...) &(s)->a, FP_CEF_F9(s, __VA_ARGS__)
#define FP_CEF_F11(s, a, ...) &(s)->a, FP_CEF_F10(s, __VA_ARGS__)
#define FP_CEF_F12(s, a, ...) &(s)->a, FP_CEF_F11(s, __VA_ARGS__)
#define FP_CEF_F13(s, a, ...) &(s)->a, FP_CEF_F12(s, __VA_ARGS__)
#define FP_CEF_F14(s, a, ...) &(s)->a, FP_CEF_F13(s, __VA_ARGS__)
#define FP_CEF_F15(s, a, ...) &(s)->a, FP_CEF_F14(s, __VA_ARGS__)
#define FP_CEF_F16(s, a, ...) &(s)->a, FP_CEF_F15(s, __VA_ARGS__)
#define FP_CEF_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
#define FP_CEF_FIELDS(s, ...)                                                                     \
  FP_CEF_PICK(__VA_ARGS__, FP_CEF_F16, FP_CEF_F15, FP_CEF_F14, FP_CEF_F13, FP_CEF_F12, FP_CEF_F11, \
              FP_CEF_F10, FP_CEF_F9, FP_CEF_F8, FP_CEF_F7, FP_CEF_F6, FP_CEF_F5, FP_CEF_F4,       \
              FP_CEF_F3, FP_CEF_F2, FP_CEF_F1)(s, __VA_ARGS__)

FP_CEF_STRUCT_TRAITS(CefSettingsTraits, cef_settings_t, s->size = sizeof(*s), browser_subprocess_path,
                     framework_dir_path, main_bundle_path, cache_path, root_cache_path, user_data_path,
                     user_agent, product_version, locale, log_file, javascript_flags, resources_dir_path,
                     locales_dir_path, accept_language_list, cookieable_schemes_list,
                     application_client_id_for_file_scanning);
typedef CefStructBase<CefSettingsTraits> CefSettings;

FP_CEF_STRUCT_TRAITS(CefRequestContextSettingsTraits, cef_request_context_settings_t, s->size = sizeof(*s),
                     cache_path, accept_language_list, cookieable_schemes_list);
typedef CefStructBase<CefRequestContextSettingsTraits> CefRequestContextSettings;

FP_CEF_STRUCT_TRAITS(CefBrowserSettingsTraits, cef_browser_settings_t, s->size = sizeof(*s), standard_font_family,
                     fixed_font_family, serif_font_family, sans_serif_font_family, cursive_font_family,
                     fantasy_font_family, default_encoding, accept_language_list);
typedef CefStructBase<CefBrowserSettingsTraits> CefBrowserSettings;

FP_CEF_STRUCT_TRAITS(CefPdfPrintSettingsTraits, cef_pdf_print_settings_t, (void)0, header_footer_title,
                     header_footer_url);
typedef CefStructBase<CefPdfPrintSettingsTraits> CefPdfPrintSettings;

FP_CEF_STRUCT_TRAITS(CefWindowInfoTraits, cef_window_info_t, (void)0, window_name);

// Plain structures with constructors and comparison.
class CefPoint : public cef_point_t {
 public:
  CefPoint() : cef_point_t{} {}
  CefPoint(const cef_point_t& r) : cef_point_t(r) {}
  CefPoint(int x, int y) : cef_point_t{x, y} {}
  bool IsEmpty() const { return x <= 0 && y <= 0; }
  void Set(int x_val, int y_val) { x = x_val, y = y_val; }
};
inline bool operator==(const CefPoint& a, const CefPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const CefPoint& a, const CefPoint& b) { return !(a == b); }

class CefRect : public cef_rect_t {
 public:
  CefRect() : cef_rect_t{} {}
  CefRect(const cef_rect_t& r) : cef_rect_t(r) {}
  CefRect(int x, int y, int width, int height) : cef_rect_t{x, y, width, height} {}
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  void Set(int x_val, int y_val, int w, int h) { x = x_val, y = y_val, width = w, height = h; }
  bool Contains(int point_x, int point_y) const {
    return point_x >= x && point_x < x + width && point_y >= y && point_y < y + height;
  }
  bool Contains(const CefPoint& p) const { return Contains(p.x, p.y); }
};
inline bool operator==(const CefRect& a, const CefRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const CefRect& a, const CefRect& b) { return !(a == b); }

class CefSize : public cef_size_t {
 public:
  CefSize() : cef_size_t{} {}
  CefSize(const cef_size_t& r) : cef_size_t(r) {}
  CefSize(int width, int height) : cef_size_t{width, height} {}
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  void Set(int w, int h) { width = w, height = h; }
};
inline bool operator==(const CefSize& a, const CefSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator!=(const CefSize& a, const CefSize& b) { return !(a == b); }

class CefRange : public cef_range_t {
 public:
  CefRange() : cef_range_t{} {}
  CefRange(const cef_range_t& r) : cef_range_t(r) {}
  CefRange(uint32 from, uint32 to) : cef_range_t{from, to} {}
  void Set(uint32 from_val, uint32 to_val) { from = from_val, to = to_val; }
};
inline bool operator==(const CefRange& a, const CefRange& b) { return a.from == b.from && a.to == b.to; }
inline bool operator!=(const CefRange& a, const CefRange& b) { return !(a == b); }

class CefInsets : public cef_insets_t {
 public:
  CefInsets() : cef_insets_t{} {}
  CefInsets(int top, int left, int bottom, int right) : cef_insets_t{top, left, bottom, right} {}
};

class CefDraggableRegion : public cef_draggable_region_t {
 public:
  CefDraggableRegion() : cef_draggable_region_t{} {}
  CefDraggableRegion(const cef_draggable_region_t& r) : cef_draggable_region_t(r) {}
  CefDraggableRegion(const cef_rect_t& bounds, bool draggable) : cef_draggable_region_t{bounds, draggable} {}
};

class CefScreenInfo : public cef_screen_info_t {
 public:
  CefScreenInfo() : cef_screen_info_t{} {}
  CefScreenInfo(const cef_screen_info_t& r) : cef_screen_info_t(r) {}
};

#define FP_CEF_PLAIN_STRUCT(Name, Type)          \
  class Name : public Type {                     \
   public:                                       \
    Name() : Type{} {}                           \
    Name(const Type& r) : Type(r) {}             \
  }
FP_CEF_PLAIN_STRUCT(CefKeyEvent, cef_key_event_t);
FP_CEF_PLAIN_STRUCT(CefMouseEvent, cef_mouse_event_t);
FP_CEF_PLAIN_STRUCT(CefTouchEvent, cef_touch_event_t);
FP_CEF_PLAIN_STRUCT(CefPopupFeatures, cef_popup_features_t);
FP_CEF_PLAIN_STRUCT(CefCursorInfo, cef_cursor_info_t);
FP_CEF_PLAIN_STRUCT(CefCompositionUnderline, cef_composition_underline_t);
FP_CEF_PLAIN_STRUCT(CefAudioParameters, cef_audio_parameters_t);
FP_CEF_PLAIN_STRUCT(CefTouchHandleState, cef_touch_handle_state_t);
#undef FP_CEF_PLAIN_STRUCT

// Calendar time in UTC with conversions to time_t and to seconds as a double.
class CefTime : public cef_time_t {
 public:
  CefTime() : cef_time_t{} {}
  CefTime(const cef_time_t& r) : cef_time_t(r) {}
  explicit CefTime(time_t r) : cef_time_t{} { SetTimeT(r); }
  explicit CefTime(double r) : cef_time_t{} { SetDoubleT(r); }

  void SetTimeT(time_t r) { cef_time_from_timet(r, this); }
  time_t GetTimeT() const {
    time_t t = 0;
    cef_time_to_timet(this, &t);
    return t;
  }
  void SetDoubleT(double r) { cef_time_from_doublet(r, this); }
  double GetDoubleT() const {
    double t = 0;
    cef_time_to_doublet(this, &t);
    return t;
  }
  void Now() { cef_time_now(this); }
  // Milliseconds from this time to other.
  long long Delta(const CefTime& other) const {
    long long delta = 0;
    cef_time_delta(this, &other, &delta);
    return delta;
  }
};
