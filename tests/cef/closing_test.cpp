// Closing browsers: their windows are windows of the Windows stand-in, DoClose's answer decides who
// closes the top-level window, and OnBeforeClose comes once the browser's window is gone.
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fpwin_testing.h>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace {

using Events = std::vector<std::string>;

// Records DoClose and OnBeforeClose; DoClose answers as the test says and may act first.
class ClosingClient : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    browser = b;
    window = b->GetHost()->GetWindowHandle();
    add("created");
  }
  bool DoClose(CefRefPtr<CefBrowser> b) override {
    add(std::string("doclose") + (CefCurrentlyOn(TID_UI) ? "" : " off TID_UI"));
    if (on_do_close) on_do_close(b);
    return do_close_answer;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    // The window must be gone by now, whoever destroyed it.
    add(std::string("beforeclose") + (IsWindow(window) ? " window still there" : "") +
        (CefCurrentlyOn(TID_UI) ? "" : " off TID_UI"));
    browser = nullptr;
  }
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  Events take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Events out;
    out.swap(events_);
    return out;
  }

  bool do_close_answer = false;
  std::function<void(CefRefPtr<CefBrowser>)> on_do_close;
  CefRefPtr<CefBrowser> browser;
  HWND window = nullptr;

 private:
  std::mutex mutex_;
  Events events_;
  IMPLEMENT_REFCOUNTING(ClosingClient);
};

class ClosingTest : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new ClosingClient();
    parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override {
    if (client_->browser) {
      client_->on_do_close = nullptr;
      client_->do_close_answer = false;
      client_->browser->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    }
    if (IsWindow(parent_)) {
      EXPECT_TRUE(DestroyWindow(parent_));
    }
    EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
    CefProcessTest::TearDown();
  }
  // A browser, once created: a child of parent_ when child, else a top-level window (or none).
  CefRefPtr<CefBrowser> open(bool child, bool windowless = false) {
    CefWindowInfo info;
    if (windowless)
      info.SetAsWindowless(nullptr);
    else if (child)
      info.SetAsChild(parent_, CefRect(cef_rect_t{0, 0, 50, 50}));
    CefBrowserSettings settings;
    CefRefPtr<CefBrowser> b = CefBrowserHost::CreateBrowserSync(info, client_.get(), "", settings, nullptr, nullptr);
    EXPECT_EQ(client_->take(), Events{"created"});
    return b;
  }

  CefRefPtr<ClosingClient> client_;
  HWND parent_ = nullptr;
};

// What DoClose does before it answers.
enum class InDoClose { kNothing, kDestroyWindow, kCloseAgain, kTryClose, kForceThenTryClose };

struct CloseCase {
  const char* name;
  bool child;
  bool windowless;
  bool force_close;  // of the first CloseBrowser
  bool do_close_answer;
  InDoClose in_do_close;
  Events at_once;      // when CloseBrowser returns
  bool try_answer;     // TryCloseBrowser right after
  Events after_try;    // what that TryCloseBrowser caused
  Events after_idle;   // once TID_UI has run what was posted
  bool parent_survives;
  bool stays_open;     // the client still has to destroy the window
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseSequence : public ClosingTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseSequence, FollowsDoClosesAnswerAndEndsOnceTheWindowIsGone) {
  const CloseCase& c = GetParam();
  CefRefPtr<CefBrowser> b = open(c.child, c.windowless);
  ASSERT_TRUE(b);
  CefRefPtr<CefBrowserHost> host = b->GetHost();
  const HWND window = host->GetWindowHandle();
  EXPECT_EQ(IsWindow(window) != FALSE, !c.windowless);
  client_->do_close_answer = c.do_close_answer;
  ClosingClient* client = client_.get();
  // Only the first DoClose acts: a runtime that let the second request in gets one more DoClose.
  bool acted = false;
  client_->on_do_close = [&c, &acted, client, window](CefRefPtr<CefBrowser> closing) {
    if (acted) return;
    acted = true;
    CefRefPtr<CefBrowserHost> h = closing->GetHost();
    switch (c.in_do_close) {
      case InDoClose::kNothing:
        break;
      case InDoClose::kDestroyWindow:
        EXPECT_TRUE(DestroyWindow(window));
        break;
      case InDoClose::kCloseAgain:
        h->CloseBrowser(false);
        break;
      case InDoClose::kTryClose:
        client->add(std::string("try ") + (h->TryCloseBrowser() ? "1" : "0"));
        break;
      case InDoClose::kForceThenTryClose:
        h->CloseBrowser(true);
        client->add(std::string("try ") + (h->TryCloseBrowser() ? "1" : "0"));
        break;
    }
  };

  host->CloseBrowser(c.force_close);
  EXPECT_EQ(client_->take(), c.at_once);
  client_->on_do_close = nullptr;
  EXPECT_EQ(host->TryCloseBrowser(), c.try_answer);
  EXPECT_EQ(client_->take(), c.after_try);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), c.after_idle);
  EXPECT_EQ(IsWindow(parent_) != FALSE, c.parent_survives);
  EXPECT_EQ(b->IsValid(), c.stays_open);
  EXPECT_EQ(IsWindow(window) != FALSE, c.stays_open);
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), c.stays_open ? 1 : 0);
  if (c.stays_open) {
    EXPECT_FALSE(host->TryCloseBrowser()) << "the close is the client's to finish";
    EXPECT_EQ(client_->take(), Events{"doclose"}) << "a new close request asks DoClose again";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(client_->take(), Events{"beforeclose"}) << "destroyed on TID_UI: at once, with no DoClose";
  }
  EXPECT_FALSE(b->IsValid());
  EXPECT_TRUE(host->TryCloseBrowser()) << "the close is done";
  host->CloseBrowser(true);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(client_->take().empty()) << "a closed browser closed again";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseSequence,
    ::testing::Values(
        // DoClose false: CEF closes the top-level window (posted), then OnBeforeClose.
        CloseCase{"TopLevelWindowClosedByCef", false, false, false, false, InDoClose::kNothing, {"doclose"}, true, {},
                  {"beforeclose"}, true, false},
        CloseCase{"ParentsTopLevelWindowClosedByCef", true, false, false, false, InDoClose::kNothing, {"doclose"}, true,
                  {}, {"beforeclose"}, false, false},
        // DoClose true: the client's window; the browser waits for it.
        CloseCase{"ClientKeepsTheWindowForNow", true, false, false, true, InDoClose::kNothing, {"doclose"}, false,
                  {"doclose"}, {}, true, true},
        CloseCase{"ClientDestroysTheWindowInDoClose", true, false, false, true, InDoClose::kDestroyWindow,
                  {"doclose", "beforeclose"}, true, {}, {}, true, false},
        CloseCase{"ForceCloseStillAsksDoClose", true, false, true, true, InDoClose::kNothing, {"doclose"}, false,
                  {"doclose"}, {}, true, true},
        // A close that is pending: a second request changes nothing, force_close accepts it.
        CloseCase{"SecondCloseWhilePendingIsIgnored", true, false, false, false, InDoClose::kCloseAgain, {"doclose"},
                  true, {}, {"beforeclose"}, false, false},
        CloseCase{"TryCloseWhilePendingAnswersFalse", true, false, false, true, InDoClose::kTryClose,
                  {"doclose", "try 0"}, false, {"doclose"}, {}, true, true},
        CloseCase{"ForceCloseAcceptsAPendingClose", true, false, false, false, InDoClose::kForceThenTryClose,
                  {"doclose", "try 1"}, true, {}, {"beforeclose"}, false, false},
        // Windowless: no window to close; DoClose false ends the browser at once.
        CloseCase{"WindowlessEndsAtOnce", false, true, false, false, InDoClose::kNothing, {"doclose", "beforeclose"},
                  true, {}, {}, true, false}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ClosingTest, AWindowDestroyedFromOutsideEndsItsBrowserWithoutDoClose) {
  // The host destroys the parent, and with it the browser's window.
  CefRefPtr<CefBrowser> child = open(true);
  ASSERT_TRUE(child);
  EXPECT_TRUE(DestroyWindow(parent_));
  EXPECT_EQ(client_->take(), Events{"beforeclose"});
  EXPECT_FALSE(child->IsValid());

  // A top-level browser window destroyed by its thread.
  CefRefPtr<CefBrowser> top = open(false);
  ASSERT_TRUE(top);
  EXPECT_TRUE(DestroyWindow(top->GetHost()->GetWindowHandle()));
  EXPECT_EQ(client_->take(), Events{"beforeclose"});
  EXPECT_TRUE(top->GetHost()->TryCloseBrowser());
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
}

// The host's window on a thread of its own: CEF's close notification is that thread's to handle,
// and the browser ends once the host destroys the window there.
TEST_F(ClosingTest, AHostWindowOfAnotherThreadIsLeftToItAndItsDestructionEndsTheBrowser) {
  std::promise<HWND> made;
  std::promise<void> destroy;
  std::promise<BOOL> destroyed;
  std::thread host([&] {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    made.set_value(window);
    destroy.get_future().wait();
    destroyed.set_value(DestroyWindow(window));
  });
  const HWND hostWindow = made.get_future().get();
  ASSERT_TRUE(hostWindow);
  CefWindowInfo info;
  info.SetAsChild(hostWindow, CefRect(cef_rect_t{0, 0, 50, 50}));
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> b = CefBrowserHost::CreateBrowserSync(info, client_.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(b);
  EXPECT_EQ(client_->take(), Events{"created"});

  b->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), Events{"doclose"});
  EXPECT_TRUE(IsWindow(hostWindow)) << "another thread's window destroyed here";
  EXPECT_TRUE(b->IsValid()) << "the browser ended with its window still there";
  EXPECT_TRUE(b->GetHost()->TryCloseBrowser()) << "the close was accepted";

  destroy.set_value();
  EXPECT_TRUE(destroyed.get_future().get());
  host.join();
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), Events{"beforeclose"}) << "told on the host's thread, ended on TID_UI";
  EXPECT_FALSE(b->IsValid());
}

TEST_F(ClosingTest, TheWindowIsMadeFromTheWindowInfo) {
  CefWindowInfo info;
  info.SetAsChild(parent_, CefRect(cef_rect_t{3, 4, 30, 40}));
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> child = CefBrowserHost::CreateBrowserSync(info, client_.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(child);
  const HWND window = child->GetHost()->GetWindowHandle();
  const auto made = fpwin::windowCreation(window);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->parent, parent_);
  EXPECT_EQ(made->style, info.style);
  EXPECT_TRUE(made->style & WS_CHILD);
  EXPECT_EQ(std::vector<int>({made->x, made->y, made->width, made->height}), std::vector<int>({3, 4, 30, 40}));
  EXPECT_EQ(GetParent(window), parent_);

  CefRefPtr<ClosingClient> other = new ClosingClient();
  CefWindowInfo popup;
  popup.SetAsPopup(nullptr, "named");
  CefRefPtr<CefBrowser> top = CefBrowserHost::CreateBrowserSync(popup, other.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(top);
  const auto topMade = fpwin::windowCreation(top->GetHost()->GetWindowHandle());
  ASSERT_TRUE(topMade.has_value());
  EXPECT_EQ(topMade->parent, nullptr);
  EXPECT_EQ(topMade->windowName, L"named");
  EXPECT_NE(top->GetHost()->GetWindowHandle(), window);
  top->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(other->take(), (Events{"created", "doclose", "beforeclose"}));
}

TEST_F(ClosingTest, NoBrowserWithoutItsWindow) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  CefWindowInfo info;
  info.SetAsChild(gone, CefRect(cef_rect_t{0, 0, 10, 10}));
  CefBrowserSettings settings;
  EXPECT_FALSE(CefBrowserHost::CreateBrowserSync(info, client_.get(), "", settings, nullptr, nullptr));
  EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "about:blank", settings, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(client_->take().empty()) << "a browser was created without a window";
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
}

// With a UI thread of the runtime's own, the browser's window is that thread's.
TEST(ClosingMultiThreaded, TheWindowBelongsToTidUiAndClosesThere) {
  CefMainArgs args;
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  CefRefPtr<ClosingClient> client = new ClosingClient();
  CefWindowInfo info;
  CefBrowserSettings browserSettings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), "", browserSettings, nullptr, nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  ASSERT_EQ(client->take(), Events{"created"});
  const HWND window = client->window;
  ASSERT_TRUE(IsWindow(window));
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(window)) << "made on TID_UI, not here";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

  client->browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client->take(), (Events{"doclose", "beforeclose"}));
  EXPECT_FALSE(IsWindow(window));
  CefShutdown();
  EXPECT_TRUE(client->HasOneRef()) << "the runtime still holds the client";
}

}  // namespace
