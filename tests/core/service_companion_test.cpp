// The companion's IPC manager: every forward reaches the manager with its arguments in their places,
// setting the manager already held touches no count, and the manager that a caller on another thread
// takes is held by a reference of the caller's own, so a replacement meanwhile does not free it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/XFrameportEx.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"

namespace {

// An IPC manager that records its calls and its counts, and is freed by its last Release like a real
// one (freed tells the test).
class RecordingManager final : public IJSApiIpcBrowserServiceMgr {
 public:
  explicit RecordingManager(bool* freed) : freed_(freed) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    calls.push_back("AddRef");
    return ULONG(++refs);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    calls.push_back("Release");
    const int left = --refs;
    if (left == 0) {
      *freed_ = true;
      delete this;
    }
    return ULONG(left);
  }
  HRESULT Call(int32_t a) override { return record("Call", {a}, 0x100 + a); }
  HRESULT Notify(int32_t a) override { return record("Notify", {a}, E_FAIL); }
  HRESULT NotifyEx(int32_t a, int32_t b, int32_t c) override { return record("NotifyEx", {a, b, c}, E_FAIL); }
  HRESULT OnBrowserDestroyed(int browserId) override { return record("OnBrowserDestroyed", {browserId}, S_OK); }
  int32_t Query(int32_t a) override { return record("Query", {a}, a * 3); }
  HRESULT CallEx(int32_t a) override { return record("CallEx", {a}, 0x200 + a); }
  int32_t Get() override { return record("Get", {}, 77); }
  HRESULT SetStartupFlag(bool flag) override { return record("SetStartupFlag", {flag}, S_OK); }

  std::vector<std::string> calls;
  int refs = 1;  // the creator's

 private:
  ~RecordingManager() = default;
  int32_t record(const char* name, std::initializer_list<int32_t> arguments, int32_t answer) {
    std::string line = name;
    for (int32_t a : arguments) line += " " + std::to_string(a);
    calls.push_back(line);
    return answer;
  }
  bool* const freed_;
};

class CompanionManager : public ::testing::Test {
 protected:
  void SetUp() override { companion_ = new XJCXS_RefCountWarp<XFrameportEx>; }
  void TearDown() override { EXPECT_EQ(companion_->Release(), 0u); }
  // Hands the manager to the companion and gives up the creator's reference: the companion holds the
  // only one, as after CreateJSApiCefService.
  RecordingManager* heldOnlyByTheCompanion(bool* freed) {
    auto* manager = new RecordingManager(freed);
    EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(manager), S_OK);
    manager->Release();
    manager->calls.clear();
    return manager;
  }
  XJCXS_RefCountWarp<XFrameportEx>* companion_ = nullptr;
};

TEST_F(CompanionManager, EveryForwardReachesTheManagerWithItsArgumentsInPlace) {
  bool freed = false;
  RecordingManager* manager = heldOnlyByTheCompanion(&freed);
  IJSApiCefServiceEx* ex = companion_;
  IJSApiBrowserSideCefService* side = companion_;
  EXPECT_EQ(ex->ForwardCall(11), HRESULT(0x100 + 11));
  EXPECT_EQ(ex->ForwardNotify(12), S_OK) << "the manager's failure is dropped";
  EXPECT_EQ(ex->ForwardNotifyEx(13, -14, 15), S_OK);
  EXPECT_EQ(ex->ForwardNotifyEx(3, 2, 1), S_OK);
  EXPECT_EQ(ex->ForwardQuery(16), 48);
  EXPECT_EQ(ex->ForwardCallEx(17), HRESULT(0x200 + 17));
  EXPECT_EQ(side->ForwardGet(), 77);
  EXPECT_EQ(manager->calls, (std::vector<std::string>{"Call 11", "Notify 12", "NotifyEx 13 -14 15", "NotifyEx 3 2 1",
                                                     "Query 16", "CallEx 17", "Get"}))
      << "each in its place, and borrowed for the call: no AddRef or Release around it";
  EXPECT_EQ(manager->refs, 1);
  EXPECT_FALSE(freed);
}

TEST_F(CompanionManager, SettingTheManagerAlreadyHeldTouchesNoCount) {
  bool freed = false;
  RecordingManager* manager = heldOnlyByTheCompanion(&freed);
  EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(manager), S_OK);
  EXPECT_FALSE(freed) << "the companion's only reference was not dropped";
  ASSERT_FALSE(freed);
  EXPECT_TRUE(manager->calls.empty()) << "neither Release nor AddRef";
  EXPECT_EQ(manager->refs, 1);
  EXPECT_EQ(companion_->ForwardCall(1), HRESULT(0x101)) << "still the manager";

  EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(nullptr), S_OK);
  EXPECT_TRUE(freed) << "cleared: the companion's reference went";
  EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(nullptr), S_OK) << "null again";
  EXPECT_EQ(companion_->ForwardCall(1), E_FAIL);
}

TEST_F(CompanionManager, TheManagerInUseHasAReferenceOfItsOwnThatOutlivesAReplacement) {
  bool freed = false;
  RecordingManager* manager = heldOnlyByTheCompanion(&freed);
  XJSComPtr<IJSApiIpcBrowserServiceMgr> inUse = companion_->ReferenceIpcBrowserServiceMgr();
  ASSERT_EQ(inUse.get(), manager);
  EXPECT_EQ(manager->refs, 2) << "the caller's own reference";
  bool otherFreed = false;
  auto* other = new RecordingManager(&otherFreed);
  EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(other), S_OK);
  other->Release();
  EXPECT_FALSE(freed) << "replaced while in use";
  EXPECT_EQ(inUse->Call(5), HRESULT(0x105));
  EXPECT_EQ(companion_->ReferenceIpcBrowserServiceMgr().get(), other);
  inUse.reset();
  EXPECT_TRUE(freed) << "the caller's reference was the last";
  EXPECT_EQ(companion_->SetIpcBrowserServiceMgr(nullptr), S_OK);
  EXPECT_TRUE(otherFreed);
  EXPECT_FALSE(companion_->ReferenceIpcBrowserServiceMgr()) << "none held: an empty holder";
}

}  // namespace
