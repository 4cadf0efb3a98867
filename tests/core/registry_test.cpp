// The browser registry: several browsers under one identifier, removal by IsSame, references released,
// and CEF's real browsers handed out afresh.
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/XJSBroserManager.h"
#include "tests/cef/cef_fixture.h"
#include "include/cef_browser.h"

namespace {

// One browser as CEF hands it out: every crossing may give a new object (a proxy) for the same browser,
// which only IsSame and the identifier recognise. The identifier is the test's choice, so two browsers
// can share one.
class ProxyBrowser : public CefBrowser {
 public:
  struct Identity {
    int id;
  };
  explicit ProxyBrowser(std::shared_ptr<Identity> identity, std::atomic<int>* alive)
      : identity_(std::move(identity)), alive_(alive) {
    ++*alive_;
  }
  ~ProxyBrowser() override { --*alive_; }
  // A new browser under the given identifier.
  static CefRefPtr<ProxyBrowser> make(int id, std::atomic<int>* alive) {
    return new ProxyBrowser(std::make_shared<Identity>(Identity{id}), alive);
  }
  // Another object for this same browser.
  CefRefPtr<ProxyBrowser> proxy() const { return new ProxyBrowser(identity_, alive_); }

  bool IsValid() override { return true; }
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return identity_->id; }
  bool IsSame(CefRefPtr<CefBrowser> that) override {
    auto* other = dynamic_cast<ProxyBrowser*>(that.get());
    return other && other->identity_ == identity_;
  }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return false; }
  CefRefPtr<CefFrame> GetMainFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(int64) override { return nullptr; }
  CefRefPtr<CefFrame> GetFrame(const CefString&) override { return nullptr; }
  size_t GetFrameCount() override { return 0; }
  void GetFrameIdentifiers(std::vector<int64>&) override {}
  void GetFrameNames(std::vector<CefString>&) override {}
  bool BrowserExtension1(const CefString&) override { return false; }
  bool BrowserExtension2(const CefString&, const CefString&, const CefString&, const CefString&,
                         const std::vector<CefString>&, const std::vector<CefString>&) override {
    return false;
  }
  bool BrowserExtension3(const CefString&) override { return false; }
  void BrowserExtension4() override {}

 private:
  std::shared_ptr<Identity> identity_;
  std::atomic<int>* alive_;
  IMPLEMENT_REFCOUNTING(ProxyBrowser);
};

class Registry : public ::testing::Test {
 protected:
  void TearDown() override {
    registry_ = nullptr;
    EXPECT_EQ(alive_, 0) << "the registry keeps browser references after it is gone";
  }
  // True when the registry answers, for id, a browser that is the same as expected (or null for null).
  ::testing::AssertionResult answers(int id, CefRefPtr<ProxyBrowser> expected) {
    CefRefPtr<CefBrowser> got = registry_->Get(id);
    if (!expected) {
      if (!got) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "a browser is still registered under " << id;
    }
    if (!got) return ::testing::AssertionFailure() << "nothing registered under " << id;
    if (!expected->IsSame(got)) return ::testing::AssertionFailure() << "another browser registered last";
    return ::testing::AssertionSuccess();
  }

  std::atomic<int> alive_{0};
  CefRefPtr<XJSBroserManager> registry_ = new XJSBroserManager;
};

TEST_F(Registry, TheLastOfSeveralBrowsersUnderOneIdentifierAnswersAndOnlyTheLastRemovalEmptiesIt) {
  CefRefPtr<ProxyBrowser> b1 = ProxyBrowser::make(7, &alive_);
  CefRefPtr<ProxyBrowser> b2 = ProxyBrowser::make(7, &alive_);
  registry_->Add(b1->proxy());
  registry_->Add(b2->proxy());
  EXPECT_TRUE(answers(7, b2));
  EXPECT_FALSE(registry_->Remove(b2->proxy())) << "b1 is still registered";
  EXPECT_TRUE(answers(7, b1));
  EXPECT_TRUE(registry_->Remove(b1->proxy()));
  EXPECT_TRUE(answers(7, nullptr));
  EXPECT_FALSE(registry_->Remove(b1->proxy())) << "the identifier has gone";
  b1 = b2 = nullptr;
  EXPECT_EQ(alive_, 0) << "removal released the registry's references";
}

TEST_F(Registry, RemovalDropsEveryRegistrationOfTheBrowserAndKeepsTheOthersInOrder) {
  // Lists by registration; the browser removed is "x". Answers: the removal's result and who is then last.
  CefRefPtr<ProxyBrowser> x = ProxyBrowser::make(3, &alive_);
  CefRefPtr<ProxyBrowser> y = ProxyBrowser::make(3, &alive_);
  CefRefPtr<ProxyBrowser> z = ProxyBrowser::make(3, &alive_);
  const struct {
    const char* name;
    std::vector<CefRefPtr<ProxyBrowser>> added;
    bool removed;
    CefRefPtr<ProxyBrowser> lastAfter;
  } cases[] = {{"twice", {x, x}, true, nullptr},
               {"twice in a row before another", {x, x, y}, false, y},
               {"around another", {x, y, x}, false, y},
               {"between two others", {y, x, x, z, x}, false, z},
               {"only others", {y, z}, false, z}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& b : c.added) registry_->Add(b->proxy());
    EXPECT_EQ(registry_->Remove(x->proxy()), c.removed);
    EXPECT_TRUE(answers(3, c.lastAfter));
    // What is left goes newest first: the registrations of y and z are still there in their order.
    std::vector<CefRefPtr<ProxyBrowser>> left;
    for (const auto& b : c.added)
      if (b != x) left.push_back(b);
    while (!left.empty()) {
      EXPECT_TRUE(answers(3, left.back()));
      registry_->Remove(left.back()->proxy());
      left.erase(std::remove(left.begin(), left.end(), left.back()), left.end());
    }
    EXPECT_TRUE(answers(3, nullptr));
  }
}

TEST_F(Registry, OtherIdentifiersAreUntouched) {
  CefRefPtr<ProxyBrowser> a = ProxyBrowser::make(1, &alive_);
  CefRefPtr<ProxyBrowser> b = ProxyBrowser::make(2, &alive_);
  registry_->Add(a->proxy());
  EXPECT_FALSE(registry_->Remove(b->proxy())) << "never added";
  EXPECT_TRUE(answers(1, a));
  EXPECT_TRUE(answers(2, nullptr));
  registry_->Add(b->proxy());
  EXPECT_TRUE(registry_->Remove(a->proxy()));
  EXPECT_TRUE(answers(2, b));
  EXPECT_TRUE(answers(1, nullptr));
}

TEST_F(Registry, NullBrowsersAreIgnored) {
  CefRefPtr<ProxyBrowser> a = ProxyBrowser::make(1, &alive_);
  registry_->Add(a->proxy());
  registry_->Add(nullptr);
  EXPECT_FALSE(registry_->Remove(nullptr));
  EXPECT_TRUE(answers(1, a));
}

TEST_F(Registry, TheRegistryReleasesWhatItHoldsWhenItGoes) {
  for (int id : {1, 1, 2, 5}) registry_->Add(ProxyBrowser::make(id, &alive_));
  EXPECT_EQ(alive_, 4);
  registry_ = nullptr;
  EXPECT_EQ(alive_, 0);
}

TEST_F(Registry, ThreadsAddFindAndRemoveAtOnce) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Two threads share each identifier, so lists are changed from two sides.
      CefRefPtr<ProxyBrowser> mine = ProxyBrowser::make(t / 2, &alive_);
      for (int i = 0; i < kRounds; ++i) {
        registry_->Add(mine->proxy());
        CefRefPtr<CefBrowser> got = registry_->Get(t / 2);
        if (!got || got->GetIdentifier() != t / 2) ++wrong;
        registry_->Remove(mine->proxy());
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
  for (int id = 0; id < kThreads / 2; ++id) EXPECT_TRUE(answers(id, nullptr));
}

// CEF's own browsers: the registry holds what OnAfterCreated gave and recognises them when they come
// back through another road.
class RegistryWithCef : public CefProcessTest {};

class NoopClient : public CefClient {
  IMPLEMENT_REFCOUNTING(NoopClient);
};

TEST_F(RegistryWithCef, BrowsersOfTheRuntimeAreFoundAndRemoved) {
  CefRefPtr<XJSBroserManager> registry = new XJSBroserManager;
  CefRefPtr<NoopClient> client = new NoopClient;
  CefWindowInfo info;
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> first = CefBrowserHost::CreateBrowserSync(info, client.get(), "", settings, nullptr, nullptr);
  CefRefPtr<CefBrowser> second = CefBrowserHost::CreateBrowserSync(info, client.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(first && second);
  ASSERT_NE(first->GetIdentifier(), second->GetIdentifier());
  registry->Add(first);
  registry->Add(second);
  registry->Add(second->GetHost()->GetBrowser());

  CefRefPtr<CefBrowser> found = registry->Get(first->GetIdentifier());
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->IsSame(first));
  EXPECT_FALSE(found->IsSame(second));
  ASSERT_TRUE(second->GetMainFrame());
  EXPECT_TRUE(registry->Remove(second->GetMainFrame()->GetBrowser()))
      << "both registrations of the second browser go at once";
  EXPECT_FALSE(registry->Get(second->GetIdentifier()));
  EXPECT_TRUE(registry->Remove(first->GetHost()->GetBrowser()));
  EXPECT_FALSE(registry->Get(first->GetIdentifier()));

  for (const auto& b : {first, second}) b->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
}

}  // namespace
