// Windows user interface of the stand-in: windows are objects of the stand-in that keep what they were
// created with; nothing is drawn and no messages are sent. Only the system class "STATIC" is known.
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
#define WS_CHILD 0x40000000L
#define WS_POPUP 0x80000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_INVALID_INDEX 1413L

// A window belongs to the thread that created it and is destroyed with that thread; parent is the
// parent of a WS_CHILD window and the owner of any other. Fails with ERROR_CANNOT_FIND_WND_CLASS for a
// class other than "STATIC", ERROR_INVALID_WINDOW_HANDLE for a parent that is no window,
// ERROR_TLW_WITH_WSCHILD for WS_CHILD without a parent, and ERROR_INVALID_MENU_HANDLE for a menu of a
// window that is not a child (there are no menus here; a child's menu is its identifier).
HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the window with its child and owned windows, which go first. Only the creating thread may:
// another gets ERROR_ACCESS_DENIED. A handle that is no window gives ERROR_INVALID_WINDOW_HANDLE.
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
// The parent of a child window, the owner of a WS_POPUP window, null for any other window (the last
// error then untouched) and for a handle that is no window (ERROR_INVALID_WINDOW_HANDLE).
HWND WINAPI GetParent(HWND window);
// The class's own name ("Static" for the class "STATIC"), cut to count - 1 characters; returns the
// characters written without the terminator, 0 on failure.
int WINAPI GetClassNameW(HWND window, LPWSTR className, int count);
// The style and extended style a window was created with, the only "window longs" kept here: another
// index gives 0 and ERROR_INVALID_INDEX.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
LONG WINAPI GetWindowLongW(HWND window, int index);
// Whether the window and each parent above it have WS_VISIBLE (nothing shows a window here).
BOOL WINAPI IsWindowVisible(HWND window);
