// The delay-load helper itself, over a descriptor of the C library: binding, the failure hook,
// and the structured exception of an entry that does not exist.
#include <delayimp.h>
#include <excpt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> failures;

size_t substitute(const char*) { return 42; }

FARPROC WINAPI failureHook(unsigned notice, PDelayLoadInfo info) {
  failures.push_back(std::to_string(notice) + " " + info->dlp.szProcName);
  if (notice == dliFailGetProc && std::strcmp(info->dlp.szProcName, "fp_substituted") == 0)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&substitute));
  return nullptr;
}

const LPCSTR names[] = {"strlen", "fp_substituted", "fp_missing"};
HMODULE module = nullptr;
FARPROC table[3] = {};
const ImgDelayDescr libc = {1, "libc.so.6", &module, table, names, 3};

typedef size_t (*StrLen)(const char*);
StrLen entry(int i) {
  typedef void (*Generic)();
  return reinterpret_cast<StrLen>(reinterpret_cast<Generic>(__delayLoadHelper2(&libc, &table[i])));
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliFailureHook2 = failureHook;
}

TEST(DelayLoad, BindsFallsBackToTheFailureHookAndRaises) {
  EXPECT_EQ(entry(0)("four"), 4u);
  EXPECT_NE(module, nullptr);
  EXPECT_NE(table[0], nullptr);
  EXPECT_EQ(entry(1)("x"), 42u);  // the failure hook supplied it
  bool raised = false;
  DWORD lastError = 0;
  __try {
    entry(2);
  } __except (GetExceptionCode() == FP_DELAYLOAD_PROC_NOT_FOUND ? EXCEPTION_EXECUTE_HANDLER
                                                                 : EXCEPTION_CONTINUE_SEARCH) {
    raised = true;
    lastError = reinterpret_cast<const DelayLoadInfo*>(GetExceptionInformation()->ExceptionRecord->ExceptionInformation[0])
                    ->dwLastError;
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(lastError, 127u);  // ERROR_PROC_NOT_FOUND
  EXPECT_EQ(table[2], nullptr);
  EXPECT_EQ(failures, (std::vector<std::string>{"4 fp_substituted", "4 fp_missing"}));
}
