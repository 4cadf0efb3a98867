// The Windows handle types of CEF's API.
#pragma once

#include <windows.h>

#include "include/internal/cef_string_types.h"

struct tagMSG;
typedef struct tagMSG MSG;

typedef HCURSOR cef_cursor_handle_t;
typedef MSG* cef_event_handle_t;
typedef HWND cef_window_handle_t;

#define kNullCursorHandle nullptr
#define kNullEventHandle nullptr
#define kNullWindowHandle nullptr

typedef struct _cef_main_args_t {
  HINSTANCE instance;
} cef_main_args_t;

typedef struct _cef_window_info_t {
  DWORD ex_style;
  cef_string_t window_name;
  DWORD style;
  int x;
  int y;
  int width;
  int height;
  cef_window_handle_t parent_window;
  HMENU menu;
  int windowless_rendering_enabled;
  int shared_texture_enabled;
  int external_begin_frame_enabled;
  cef_window_handle_t window;
} cef_window_info_t;
