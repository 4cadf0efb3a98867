// The reference-count template, the QueryInterface rule and XJSComPtr.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/XFrameportEx.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/query_interface.h"

namespace {

struct IProbe : IUnknown {
  virtual int Value() = 0;
};

// Counts destructions so a test sees the object go.
class Probe : public IProbe {
 public:
  explicit Probe(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return queryInterfaceOf(static_cast<IProbe*>(this), riid, ppv); }
  int Value() override { return 7; }

 protected:
  virtual ~Probe() { ++*destroyed_; }

 private:
  std::atomic<int>* destroyed_;
};

}  // namespace

JSAPI_DECLARE_IID(IProbe, "11111111-2222-3333-4444-555555555555");

namespace {

TEST(RefCount, StartsAtOneAndDeletesAtZero) {
  std::atomic<int> destroyed{0};
  auto* probe = new XJCXS_RefCountWarp<Probe>(&destroyed);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCount, QueryInterfaceAnswersOnlyItsIdentifiers) {
  std::atomic<int> destroyed{0};
  auto* probe = new XJCXS_RefCountWarp<Probe>(&destroyed);
  void* out = nullptr;
  EXPECT_EQ(probe->QueryInterface(IID_IProbe, &out), S_OK);
  EXPECT_EQ(out, static_cast<IProbe*>(probe));
  EXPECT_EQ(probe->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IProbe*>(probe));
  out = probe;
  EXPECT_EQ(probe->QueryInterface(IID_IJSApiCefServiceEx, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(probe->QueryInterface(IID_IProbe, nullptr), E_POINTER);
  EXPECT_EQ(probe->Release(), 2u) << "two successful queries added two references, the failed ones none";
  probe->Release();
  probe->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(RefCount, TwoInterfacesShareOneCount) {
  auto* companion = new XJCXS_RefCountWarp<XFrameportEx>;
  IJSApiCefServiceEx* first = companion;
  void* out = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, first) << "IUnknown maps to the first interface";
  ASSERT_EQ(first->QueryInterface(IID_IJSApiBrowserSideCefService, &out), S_OK);
  auto* second = static_cast<IJSApiBrowserSideCefService*>(out);
  EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(static_cast<XFrameportEx*>(second), static_cast<XFrameportEx*>(first));
  // Count is now 3: through either pointer the same count moves.
  EXPECT_EQ(second->AddRef(), 4u);
  EXPECT_EQ(first->AddRef(), 5u);
  EXPECT_EQ(second->Release(), 4u);
  ASSERT_EQ(second->QueryInterface(IID_IJSApiCefServiceEx, &out), S_OK);
  EXPECT_EQ(out, first);
  EXPECT_EQ(second->QueryInterface(IID_IJSApiRenderMessageService, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(first->Release(), 4u);
  EXPECT_EQ(second->Release(), 3u);
  EXPECT_EQ(second->Release(), 2u);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(second->Release(), 0u);
}

TEST(RefCount, ConcurrentAddRefAndReleaseKeepTheCount) {
  std::atomic<int> destroyed{0};
  auto* probe = new XJCXS_RefCountWarp<Probe>(&destroyed);
  constexpr int kThreads = 8;
  constexpr int kRounds = 100000;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        probe->AddRef();
        probe->Release();
      }
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->AddRef(), 2u);
  probe->Release();

  // The last reference dropped on another thread destroys the object exactly once.
  for (int t = 0; t < kThreads; ++t) probe->AddRef();
  threads.clear();
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&] { probe->Release(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(ComPtr, OwnsOneReference) {
  { XJSComPtr<IProbe> empty; }  // holds null: nothing to release
  std::atomic<int> destroyed{0};
  auto* probe = new XJCXS_RefCountWarp<Probe>(&destroyed);
  {
    XJSComPtr<IProbe> adopted(probe);  // takes over the creation reference
    XJSComPtr<IProbe> retained = XJSComPtr<IProbe>::retain(probe);
    XJSComPtr<IProbe> copy = retained;
    EXPECT_EQ(copy->Value(), 7);
    EXPECT_EQ(probe->AddRef(), 4u);
    probe->Release();
    XJSComPtr<IProbe> moved(std::move(copy));
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved.get(), probe);
    IProbe* detached = moved.detach();
    EXPECT_EQ(detached->Release(), 2u);
  }
  EXPECT_EQ(destroyed, 1);

  probe = new XJCXS_RefCountWarp<Probe>(&destroyed);
  XJSComPtr<IProbe> holder(probe);
  IProbe** slot = holder.put();  // releases what was held
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(*slot, nullptr);
}

}  // namespace
