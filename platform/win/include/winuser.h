// Windows user interface of the stand-in: windows exist as handles only (nothing is drawn). Only the
// system class "STATIC" is known.
#pragma once

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG;

#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_VISIBLE 0x10000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L

// Null (ERROR_CANNOT_FIND_WND_CLASS) for a class other than "STATIC".
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
// The style and extended style a window was created with (the only "window longs" kept here).
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
LONG WINAPI GetWindowLongW(HWND window, int index);
BOOL WINAPI IsWindowVisible(HWND window);
