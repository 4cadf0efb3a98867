// Late binding of the CEF runtime: the first CEF call asks the module's delay-load hook, falls
// back to the bare name, and raises a structured exception at the call when both fail.
#include <delayimp.h>
#include <dlfcn.h>
#include <excpt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "include/cef_values.h"

namespace {

struct Notice {
  unsigned code;
  std::string dll;
  std::string proc;
};
std::vector<Notice> notices;

FARPROC WINAPI testHook(unsigned code, PDelayLoadInfo info) {
  notices.push_back({code, info->szDll, info->dlp.fImportByName ? info->dlp.szProcName : ""});
#ifdef FP_BIND_MODE_HOOK
  if (code == dliNotePreLoadLibrary && std::strcmp(info->szDll, "libcef.dll") == 0)
    return reinterpret_cast<FARPROC>(dlopen(FRAMEPORT_MODULE_DIR "/libcef.dll", RTLD_NOW | RTLD_LOCAL));
#endif
  return nullptr;
}

int preLoadNotices() {
  int n = 0;
  for (const Notice& notice : notices)
    if (notice.code == dliNotePreLoadLibrary) {
      EXPECT_EQ(notice.dll, "libcef.dll");
      ++n;
    }
  return n;
}

}  // namespace

// The module's hook, fixed at link time as the library's is.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = testHook;
}

#if defined(FP_BIND_MODE_HOOK) || defined(FP_BIND_MODE_BARE)

TEST(LateBinding, FirstCallAsksTheHookOnceAndBinds) {
  EXPECT_TRUE(notices.empty()) << "nothing may bind before the first CEF call";
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->SetInt("answer", 42));
  EXPECT_EQ(d->GetInt("answer"), 42);
  EXPECT_EQ(preLoadNotices(), 1);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front().code, unsigned(dliStartProcessing));
  EXPECT_EQ(notices.front().proc, "fpcef_dictionary_value_create");

  // Another entry binds without loading again; a bound entry asks nothing.
  ASSERT_TRUE(CefListValue::Create());
  const size_t after = notices.size();
  ASSERT_TRUE(CefDictionaryValue::Create());
  EXPECT_EQ(notices.size(), after);
  EXPECT_EQ(preLoadNotices(), 1);
}

#endif

#ifdef FP_BIND_MODE_MISSING

TEST(LateBinding, MissingRuntimeRaisesAtTheGuardedCall) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool raised = false;
    DWORD lastError = 0;
    std::string dll;
    __try {
      CefDictionaryValue::Create();
    } __except (GetExceptionCode() == FP_DELAYLOAD_MOD_NOT_FOUND ? EXCEPTION_EXECUTE_HANDLER
                                                                  : EXCEPTION_CONTINUE_SEARCH) {
      raised = true;
      const auto* info =
          reinterpret_cast<const DelayLoadInfo*>(GetExceptionInformation()->ExceptionRecord->ExceptionInformation[0]);
      lastError = info->dwLastError;
      dll = info->szDll;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(lastError, 126u);  // ERROR_MOD_NOT_FOUND
    EXPECT_EQ(dll, "libcef.dll");
  }
  // The hook is asked again on each attempt: a failed load is not remembered.
  EXPECT_EQ(preLoadNotices(), 2);
}

#endif
