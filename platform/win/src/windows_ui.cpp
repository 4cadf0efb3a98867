// Window handles of the stand-in.
#include <mutex>
#include <unordered_map>

#include <QString>

#include "win_text.h"

namespace {

struct Window {
  DWORD style;
  DWORD exStyle;
};

std::mutex windowsMutex;
std::unordered_map<HWND, Window>& windows() {
  static std::unordered_map<HWND, Window> all;
  return all;
}

}  // namespace

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR, DWORD style, int, int, int, int, HWND,
                            HMENU, HINSTANCE, LPVOID) {
  if (fpwin::fromWide(className).compare(QLatin1String("STATIC"), Qt::CaseInsensitive) != 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND window = reinterpret_cast<HWND>(new char);  // a unique address stands for the window
  std::lock_guard<std::mutex> lock(windowsMutex);
  windows().emplace(window, Window{style, exStyle});
  return window;
}

BOOL WINAPI DestroyWindow(HWND window) {
  std::lock_guard<std::mutex> lock(windowsMutex);
  if (windows().erase(window) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete reinterpret_cast<char*>(window);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
  std::lock_guard<std::mutex> lock(windowsMutex);
  return windows().count(window) ? TRUE : FALSE;
}

LONG WINAPI GetWindowLongW(HWND window, int index) {
  std::lock_guard<std::mutex> lock(windowsMutex);
  const auto found = windows().find(window);
  if (found == windows().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return LONG(index == GWL_EXSTYLE ? found->second.exStyle : index == GWL_STYLE ? found->second.style : 0);
}

BOOL WINAPI IsWindowVisible(HWND window) {
  // WS_VISIBLE is never set here: windows are created hidden and nothing shows them.
  return IsWindow(window) && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE;
}
