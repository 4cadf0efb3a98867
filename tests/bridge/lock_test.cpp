// The lock object: a recursive lock shared between threads.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/lock.h"
#include "core/interfaces/XJSComPtr.h"

namespace {

XJSComPtr<IJSApiLock> newLock() {
  XJSComPtr<IJSApiLock> lock;
  EXPECT_EQ(createApiLock(lock.put()), S_OK);
  return lock;
}

TEST(ApiLock, NestedLockOnOneThreadLeavesItFreeAfterAsManyUnlocks) {
  XJSComPtr<IJSApiLock> lock = newLock();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->AssertAcquired(), S_OK);
  EXPECT_EQ(lock->Lock(), S_OK);
  EXPECT_EQ(lock->Lock(), S_OK);
  EXPECT_EQ(lock->AssertAcquired(), S_OK);
  EXPECT_EQ(lock->Unlock(), S_OK);
  EXPECT_EQ(lock->Unlock(), S_OK);
  // Another thread gets it.
  std::thread other([&] {
    EXPECT_EQ(lock->Lock(), S_OK);
    EXPECT_EQ(lock->Unlock(), S_OK);
  });
  other.join();
}

TEST(ApiLock, SecondThreadGetsItOnlyAfterTheOwnersLastUnlock) {
  XJSComPtr<IJSApiLock> lock = newLock();
  std::atomic<bool> ownerHolds{true};
  std::atomic<bool> started{false};
  bool sawOwnerHolding = true;
  lock->Lock();
  lock->Lock();
  std::thread waiter([&] {
    started = true;
    lock->Lock();
    sawOwnerHolding = ownerHolds;
    lock->Unlock();
  });
  while (!started) std::this_thread::yield();
  lock->Unlock();
  ownerHolds = false;  // set while the owner still holds its first entry
  lock->Unlock();
  waiter.join();
  EXPECT_FALSE(sawOwnerHolding);
}

TEST(ApiLock, GuardsSharedStateAcrossThreads) {
  XJSComPtr<IJSApiLock> lock = newLock();
  long counter = 0;  // guarded by lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        lock->Lock();
        lock->Lock();
        ++counter;
        lock->Unlock();
        lock->Unlock();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 4 * 5000);
}

TEST(ApiLock, AnswersItsIdentifierAndIUnknownOnly) {
  XJSComPtr<IJSApiLock> lock = newLock();
  for (const GUID& iid : {IID_IJSApiLock, IID_IUnknown}) {
    void* out = nullptr;
    EXPECT_EQ(lock->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, lock.get());
    lock->Release();
  }
  void* out = lock.get();
  EXPECT_EQ(lock->QueryInterface(IID_IJSApiCefTaskRunner, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(lock->AddRef(), 2u) << "only the host's reference is left";
  lock->Release();
}

}  // namespace
