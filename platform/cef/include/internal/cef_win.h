// The Windows forms of CefMainArgs and CefWindowInfo.
#pragma once

#include "include/internal/cef_types_wrappers.h"

typedef cef_window_handle_t CefWindowHandle;
typedef cef_cursor_handle_t CefCursorHandle;
typedef cef_event_handle_t CefEventHandle;

class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() : cef_main_args_t{} {}
  CefMainArgs(const cef_main_args_t& r) : cef_main_args_t(r) {}
  explicit CefMainArgs(HINSTANCE hInstance) : cef_main_args_t{hInstance} {}
};

class CefWindowInfo : public CefStructBase<CefWindowInfoTraits> {
 public:
  typedef CefStructBase<CefWindowInfoTraits> parent;
  CefWindowInfo() {}
  CefWindowInfo(const cef_window_info_t& r) : parent(r) {}
  CefWindowInfo(const CefWindowInfo& r) : parent(r) {}
  CefWindowInfo& operator=(const CefWindowInfo& r) {
    parent::operator=(r);
    return *this;
  }

  void SetAsChild(CefWindowHandle parent_window, const CefRect& bounds) {
    style = kChildStyle;
    parent_window_set(parent_window);
    x = bounds.x, y = bounds.y, width = bounds.width, height = bounds.height;
  }
  void SetAsPopup(CefWindowHandle parent_window, const CefString& name) {
    style = kPopupStyle;
    parent_window_set(parent_window);
    x = y = width = height = -2147483647 - 1;  // CW_USEDEFAULT
    CefString target(&window_name);
    target = name;
  }
  void SetAsWindowless(CefWindowHandle parent_window) {
    windowless_rendering_enabled = 1;
    parent_window_set(parent_window);
  }

 private:
  static constexpr DWORD kChildStyle = 0x40000000UL | 0x02000000UL | 0x04000000UL | 0x00010000UL | 0x10000000UL;
  static constexpr DWORD kPopupStyle = 0x00CF0000UL | 0x02000000UL | 0x04000000UL | 0x10000000UL;
  void parent_window_set(CefWindowHandle h) { this->parent_window = h; }
};

