// Windows of the stand-in: one process-wide table of live windows, each with what it was created with
// and the thread that created it.
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QString>

#include "fpwin_testing.h"
#include "win_text.h"

namespace {

struct Window {
  fpwin::WindowCreation creation;
  std::thread::id thread;
  fpwin::DestroyCallback onDestroy = nullptr;
  void* context = nullptr;
  bool isChild() const { return (creation.style & WS_CHILD) != 0; }
};

// A destroyed window's callback, called once the table lock is let go.
struct Destroyed {
  HWND window;
  fpwin::DestroyCallback onDestroy;
  void* context;
};
void notify(const std::vector<Destroyed>& destroyed) {
  for (const Destroyed& d : destroyed)
    if (d.onDestroy) d.onDestroy(d.window, d.context);
}

class WindowTable {
 public:
  HWND create(fpwin::WindowCreation creation) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (creation.parent && !windows_.count(creation.parent)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Handles are never handed out twice, so a stale one names no other window.
    next_ += kHandleStep;
    const HWND window = reinterpret_cast<HWND>(next_);
    windows_.emplace(window, Window{std::move(creation), std::this_thread::get_id()});
    return window;
  }

  BOOL destroy(HWND window) {
    std::vector<Destroyed> destroyed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = windows_.find(window);
      if (found == windows_.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
      }
      if (found->second.thread != std::this_thread::get_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      eraseWithDescendants(window, destroyed);
    }
    notify(destroyed);
    return TRUE;
  }

  // What a thread leaves behind goes with it, as its windows do on Windows.
  void destroyThreadWindows(std::thread::id thread) {
    std::vector<Destroyed> destroyed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::vector<HWND> own;
      for (const auto& entry : windows_)
        if (entry.second.thread == thread) own.push_back(entry.first);
      for (HWND window : own)
        if (windows_.count(window)) eraseWithDescendants(window, destroyed);
    }
    notify(destroyed);
  }

  bool setDestroyCallback(HWND window, fpwin::DestroyCallback onDestroy, void* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = windows_.find(window);
    if (found == windows_.end()) return false;
    found->second.onDestroy = onDestroy;
    found->second.context = onDestroy ? context : nullptr;
    return true;
  }

  bool exists(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_.count(window) != 0;
  }

  std::optional<Window> find(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = windows_.find(window);
    if (found == windows_.end()) return std::nullopt;
    return found->second;
  }

  // Whether the window and each parent above it have WS_VISIBLE.
  bool visible(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto found = windows_.find(window); found != windows_.end();
         found = windows_.find(found->second.creation.parent)) {
      if (!(found->second.creation.style & WS_VISIBLE)) return false;
      if (!found->second.isChild()) return true;
    }
    return false;
  }

 private:
  static constexpr uintptr_t kHandleStep = 4;

  // Children and owned windows go first, as DestroyWindow destroys them before the window itself;
  // each erased window's callback joins destroyed in that order.
  void eraseWithDescendants(HWND window, std::vector<Destroyed>& destroyed) {
    std::vector<HWND> below;
    for (const auto& entry : windows_)
      if (entry.second.creation.parent == window) below.push_back(entry.first);
    for (HWND other : below)
      if (windows_.count(other)) eraseWithDescendants(other, destroyed);
    const auto found = windows_.find(window);
    destroyed.push_back(Destroyed{window, found->second.onDestroy, found->second.context});
    windows_.erase(found);
  }

  std::mutex mutex_;
  uintptr_t next_ = 0x00C00000;         // guarded by mutex_
  std::map<HWND, Window> windows_;      // guarded by mutex_
};

// Never destroyed: a thread that ends during process exit still clears its windows here.
WindowTable& table() {
  static WindowTable* const all = new WindowTable;
  return *all;
}

// Made on a thread's first window; its end destroys the windows the thread still has.
struct ThreadWindows {
  ~ThreadWindows() { table().destroyThreadWindows(std::this_thread::get_id()); }
};

bool isClassName(LPCWSTR className) {
  // A value below 0x10000 is a class atom, not a string; no atoms are registered here.
  return reinterpret_cast<uintptr_t>(className) >= 0x10000;
}

}  // namespace

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!isClassName(className) ||
      fpwin::fromWide(className).compare(QLatin1String("STATIC"), Qt::CaseInsensitive) != 0) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (!(style & WS_CHILD) && menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  thread_local ThreadWindows threadWindows;
  (void)threadWindows;
  fpwin::WindowCreation creation;
  creation.exStyle = exStyle;
  creation.className = className;
  creation.windowName = windowName ? std::wstring(windowName) : std::wstring();
  creation.style = style;
  creation.x = x;
  creation.y = y;
  creation.width = width;
  creation.height = height;
  creation.parent = parent;
  creation.menu = menu;
  creation.instance = instance;
  creation.param = param;
  return table().create(std::move(creation));
}

BOOL WINAPI DestroyWindow(HWND window) { return table().destroy(window); }

BOOL WINAPI IsWindow(HWND window) { return table().exists(window) ? TRUE : FALSE; }

HWND WINAPI GetParent(HWND window) {
  const auto found = table().find(window);
  if (!found) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return found->creation.style & (WS_CHILD | WS_POPUP) ? found->creation.parent : nullptr;
}

int WINAPI GetClassNameW(HWND window, LPWSTR className, int count) {
  if (!table().exists(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!className || count <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The name is cut to fit, which is no failure: the result is what was written.
  static const std::wstring kStaticClass = L"Static";
  const size_t written = std::min(kStaticClass.size(), size_t(count - 1));
  kStaticClass.copy(className, written);
  className[written] = L'\0';
  return int(written);
}

LONG WINAPI GetWindowLongW(HWND window, int index) {
  const auto found = table().find(window);
  if (!found) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index == GWL_STYLE) return LONG(found->creation.style);
  if (index == GWL_EXSTYLE) return LONG(found->creation.exStyle);
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

BOOL WINAPI IsWindowVisible(HWND window) { return table().visible(window) ? TRUE : FALSE; }

bool fpwin::setDestroyCallback(HWND window, DestroyCallback onDestroy, void* context) {
  return table().setDestroyCallback(window, onDestroy, context);
}

std::optional<fpwin::WindowCreation> fpwin::windowCreation(HWND window) {
  const auto found = table().find(window);
  if (!found) return std::nullopt;
  return found->creation;
}
