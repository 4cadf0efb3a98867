// Windows of the Windows stand-in: what they keep, who may destroy them, and what goes with them.
#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <fpwin_testing.h>

namespace {

HWND createStatic(DWORD style = 0, HWND parent = nullptr, HMENU menu = nullptr) {
  return CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 10, 10, parent, menu, nullptr, nullptr);
}

std::wstring className(HWND window, int count = 64) {
  std::vector<wchar_t> buffer(size_t(count) + 1, L'#');
  const int length = GetClassNameW(window, buffer.data(), count);
  return std::wstring(buffer.data(), size_t(length));
}

TEST(WinWindows, CreationKeepsEveryArgument) {
  HWND parent = createStatic(WS_VISIBLE);
  ASSERT_NE(parent, nullptr);
  int data = 0;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND window = CreateWindowExW(WS_EX_NOACTIVATE, L"static", L"Title", WS_CHILD | WS_CLIPCHILDREN, 3, -4, 50, 60,
                                parent, reinterpret_cast<HMENU>(7), instance, &data);
  ASSERT_NE(window, nullptr);
  const auto created = fpwin::windowCreation(window);
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->exStyle, DWORD(WS_EX_NOACTIVATE));
  EXPECT_EQ(created->className, L"static") << "as given";
  EXPECT_EQ(created->windowName, L"Title");
  EXPECT_EQ(created->style, DWORD(WS_CHILD | WS_CLIPCHILDREN));
  EXPECT_EQ(created->x, 3);
  EXPECT_EQ(created->y, -4);
  EXPECT_EQ(created->width, 50);
  EXPECT_EQ(created->height, 60);
  EXPECT_EQ(created->parent, parent);
  EXPECT_EQ(created->menu, reinterpret_cast<HMENU>(7));
  EXPECT_EQ(created->instance, instance);
  EXPECT_EQ(created->param, &data);

  EXPECT_EQ(GetParent(window), parent);
  EXPECT_EQ(className(window), L"Static") << "the class's own name";
  EXPECT_EQ(className(window, 4), L"Sta") << "cut to the buffer";
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_STYLE)), DWORD(WS_CHILD | WS_CLIPCHILDREN));
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_EXSTYLE)), DWORD(WS_EX_NOACTIVATE));
  SetLastError(0);
  EXPECT_EQ(GetWindowLongW(window, -21), 0) << "a window long not kept here";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_INDEX));

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(fpwin::windowCreation(window).has_value());
  EXPECT_TRUE(DestroyWindow(parent));
}

TEST(WinWindows, CreationFailuresSetTheWindowsErrorCodes) {
  HWND gone = createStatic();
  ASSERT_TRUE(DestroyWindow(gone));
  struct Case {
    const char* what;
    LPCWSTR className;
    DWORD style;
    HWND parent;
    HMENU menu;
    DWORD error;
  } cases[] = {
      {"unknown class", L"NoSuchClass", 0, nullptr, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"class atom", reinterpret_cast<LPCWSTR>(uintptr_t(0xC001)), 0, nullptr, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"no class", nullptr, 0, nullptr, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"child without parent", L"STATIC", WS_CHILD, nullptr, nullptr, ERROR_TLW_WITH_WSCHILD},
      {"destroyed parent", L"STATIC", WS_CHILD, gone, nullptr, ERROR_INVALID_WINDOW_HANDLE},
      {"destroyed owner", L"STATIC", 0, gone, nullptr, ERROR_INVALID_WINDOW_HANDLE},
      {"menu of a top-level window", L"STATIC", 0, nullptr, reinterpret_cast<HMENU>(7), ERROR_INVALID_MENU_HANDLE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, c.className, L"", c.style, 0, 0, 1, 1, c.parent, c.menu, nullptr, nullptr),
              nullptr)
        << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(WinWindows, HandlesThatAreNoWindowFailEveryCall) {
  HWND gone = createStatic();
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  HWND next = createStatic();
  EXPECT_NE(next, gone) << "a handle is not handed out again";
  const HWND cases[] = {nullptr, gone, reinterpret_cast<HWND>(uintptr_t(0x10010))};
  for (HWND window : cases) {
    EXPECT_FALSE(IsWindow(window)) << window;
    EXPECT_FALSE(IsWindowVisible(window)) << window;
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(window)) << window;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << window;
    SetLastError(0);
    EXPECT_EQ(GetParent(window), nullptr) << window;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << window;
    SetLastError(0);
    EXPECT_EQ(className(window), L"") << window;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << window;
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE), 0) << window;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << window;
    EXPECT_FALSE(fpwin::windowCreation(window).has_value()) << window;
  }
  EXPECT_TRUE(IsWindow(next));
  EXPECT_TRUE(DestroyWindow(next));
}

TEST(WinWindows, DestroyingAWindowDestroysItsChildAndOwnedWindows) {
  HWND top = createStatic(WS_VISIBLE);
  HWND child = createStatic(WS_CHILD | WS_VISIBLE, top);
  HWND grandchild = createStatic(WS_CHILD | WS_VISIBLE, child);
  HWND popup = createStatic(WS_POPUP, top);
  HWND owned = createStatic(0, top);
  HWND other = createStatic();
  for (HWND w : {top, child, grandchild, popup, owned, other}) ASSERT_NE(w, nullptr);

  struct Parent {
    HWND window;
    HWND parent;
  } parents[] = {{top, nullptr}, {child, top}, {grandchild, child}, {popup, top}, {owned, nullptr}};
  for (const Parent& p : parents) EXPECT_EQ(GetParent(p.window), p.parent) << p.window;

  EXPECT_TRUE(IsWindowVisible(grandchild)) << "it and every parent have WS_VISIBLE";
  HWND hidden = createStatic();
  HWND underHidden = createStatic(WS_CHILD | WS_VISIBLE, hidden);
  EXPECT_FALSE(IsWindowVisible(underHidden)) << "its parent is hidden";
  EXPECT_TRUE(DestroyWindow(hidden));
  EXPECT_FALSE(IsWindow(underHidden));

  EXPECT_TRUE(DestroyWindow(top));
  for (HWND w : {top, child, grandchild, popup, owned}) EXPECT_FALSE(IsWindow(w)) << w;
  EXPECT_TRUE(IsWindow(other));
  EXPECT_TRUE(DestroyWindow(other));
}

// A worker thread that creates a window and destroys it when told.
class WindowThread {
 public:
  WindowThread()
      : thread_([this] {
          HWND window = createStatic();
          created_.set_value(window);
          if (destroy_.get_future().get()) destroyed_.set_value(DestroyWindow(window));
        }) {
    window_ = created_.get_future().get();
  }
  ~WindowThread() { end(); }
  HWND window() const { return window_; }
  BOOL destroyHere() {
    told_ = true;
    destroy_.set_value(true);
    return destroyed_.get_future().get();
  }
  // Ends the thread without destroying its window.
  void end() {
    if (!thread_.joinable()) return;
    if (!told_) destroy_.set_value(false);
    thread_.join();
  }

 private:
  std::promise<HWND> created_;
  std::promise<bool> destroy_;
  std::promise<BOOL> destroyed_;
  bool told_ = false;
  HWND window_ = nullptr;
  std::thread thread_;
};

// Windows and the last error are the process's, whichever module reaches them.
TEST(WinWindows, AnotherModulesWindowsAndLastErrorAreTheProcesss) {
  HMODULE module = LoadLibraryW(L"" FP_TEST_MODULE_DIR "/fpsystem.dll");
  ASSERT_NE(module, nullptr);
  const auto create = procAs<HWND (*)()>(GetProcAddress(module, "fpModuleCreateWindow"));
  const auto destroy = procAs<BOOL (*)(HWND)>(GetProcAddress(module, "fpModuleDestroyWindow"));
  const auto setLastError = procAs<void (*)(DWORD)>(GetProcAddress(module, "fpModuleSetLastError"));
  ASSERT_TRUE(create && destroy && setLastError);

  HWND window = create();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  const auto created = fpwin::windowCreation(window);
  ASSERT_TRUE(created.has_value());
  EXPECT_EQ(created->windowName, L"module");
  EXPECT_TRUE(DestroyWindow(window));
  SetLastError(0);
  EXPECT_FALSE(destroy(window)) << "already destroyed here";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE)) << "the module's failure, read here";

  HWND mine = createStatic();
  EXPECT_TRUE(destroy(mine)) << "made here, destroyed through the module";
  EXPECT_FALSE(IsWindow(mine));
  setLastError(4321);
  EXPECT_EQ(GetLastError(), 4321u);
  FreeLibrary(module);
}

TEST(WinWindows, OnlyTheCreatingThreadDestroysAWindow) {
  WindowThread worker;
  ASSERT_NE(worker.window(), nullptr);
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(worker.window()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsWindow(worker.window())) << "still there";
  EXPECT_TRUE(worker.destroyHere());
  EXPECT_FALSE(IsWindow(worker.window()));
}

TEST(WinWindows, AThreadsWindowsEndWithIt) {
  WindowThread worker;
  HWND window = worker.window();
  ASSERT_NE(window, nullptr);
  HWND child = createStatic(WS_CHILD, window);  // this thread's, under the worker's window
  ASSERT_NE(child, nullptr);
  HWND mine = createStatic();
  worker.end();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(child)) << "goes with its parent";
  EXPECT_TRUE(IsWindow(mine));
  EXPECT_TRUE(DestroyWindow(mine));
}

// What destroy callbacks saw: each destroyed window, whether it was still a window then, and the
// thread it was told on.
struct DestroyLog {
  struct Entry {
    HWND window;
    bool stillAWindow;
    std::thread::id thread;
  };
  std::vector<Entry> entries;
  HWND alsoDestroy = nullptr;  // destroyed from the callback of the first window told
  static void record(HWND window, void* context) {
    auto* log = static_cast<DestroyLog*>(context);
    log->entries.push_back({window, IsWindow(window) != FALSE, std::this_thread::get_id()});
    if (HWND other = log->alsoDestroy) {
      log->alsoDestroy = nullptr;
      EXPECT_TRUE(DestroyWindow(other)) << "a window function from the callback";
    }
  }
  std::vector<HWND> windows() const {
    std::vector<HWND> out;
    for (const Entry& e : entries) out.push_back(e.window);
    return out;
  }
};

TEST(WinWindows, ADestroyedWindowsCallbackComesOnceAfterThoseBelowIt) {
  HWND top = createStatic();
  HWND child = createStatic(WS_CHILD, top);
  HWND grandchild = createStatic(WS_CHILD, child);
  HWND owned = createStatic(0, top);
  HWND unwatched = createStatic(WS_CHILD, top);
  HWND elsewhere = createStatic();
  ASSERT_TRUE(top && child && grandchild && owned && unwatched && elsewhere);
  DestroyLog log;
  for (HWND w : {top, child, grandchild, owned, elsewhere})
    ASSERT_TRUE(fpwin::setDestroyCallback(w, &DestroyLog::record, &log)) << w;
  log.alsoDestroy = elsewhere;

  ASSERT_TRUE(DestroyWindow(top));
  // Each window after those below it; the first told destroyed another window meanwhile.
  const std::vector<HWND> order = log.windows();
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order.back(), top);
  const auto at = [&](HWND w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  EXPECT_LT(at(grandchild), at(child));
  EXPECT_LT(at(child), at(top));
  EXPECT_LT(at(owned), at(top));
  EXPECT_EQ(at(elsewhere), 1) << "told from within the first callback";
  for (const auto& e : log.entries) {
    EXPECT_FALSE(e.stillAWindow) << e.window << " was told while it was still there";
    EXPECT_EQ(e.thread, std::this_thread::get_id());
  }
  EXPECT_FALSE(IsWindow(unwatched));

  log.entries.clear();
  EXPECT_FALSE(DestroyWindow(child)) << "already gone";
  EXPECT_TRUE(log.entries.empty()) << "told twice";
}

TEST(WinWindows, ADestroyCallbackIsReplacedOrRemovedAndNeedsAWindow) {
  DestroyLog first, second;
  HWND replaced = createStatic();
  HWND removed = createStatic();
  ASSERT_TRUE(replaced && removed);
  ASSERT_TRUE(fpwin::setDestroyCallback(replaced, &DestroyLog::record, &first));
  ASSERT_TRUE(fpwin::setDestroyCallback(replaced, &DestroyLog::record, &second));
  ASSERT_TRUE(fpwin::setDestroyCallback(removed, &DestroyLog::record, &first));
  ASSERT_TRUE(fpwin::setDestroyCallback(removed, nullptr, &first));
  ASSERT_TRUE(DestroyWindow(replaced));
  ASSERT_TRUE(DestroyWindow(removed));
  EXPECT_TRUE(first.entries.empty());
  EXPECT_EQ(second.windows(), std::vector<HWND>{replaced});
  EXPECT_FALSE(fpwin::setDestroyCallback(replaced, &DestroyLog::record, &first)) << "no window any more";
  EXPECT_FALSE(fpwin::setDestroyCallback(nullptr, &DestroyLog::record, &first));
}

TEST(WinWindows, AThreadsEndTellsItsWindowsOnThatThread) {
  DestroyLog log;
  std::thread::id workerThread;
  HWND window = nullptr;
  std::thread worker([&] {
    workerThread = std::this_thread::get_id();
    window = createStatic();
    fpwin::setDestroyCallback(window, &DestroyLog::record, &log);
  });
  worker.join();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].window, window);
  EXPECT_EQ(log.entries[0].thread, workerThread);
  EXPECT_FALSE(log.entries[0].stillAWindow);
}

}  // namespace
