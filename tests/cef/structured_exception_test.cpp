// The structured-exception stand-in: __try/__except over raised exceptions.
#include <excpt.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr DWORD kCode = 0xE0001234;

int filterFor(DWORD wanted) { return GetExceptionCode() == wanted ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH; }

TEST(StructuredException, HandlerSeesCodeAndArguments) {
  DWORD seen = 0;
  ULONG_PTR arg = 0;
  __try {
    const ULONG_PTR args[] = {7, 9};
    RaiseException(kCode, 0, 2, args);
    FAIL() << "RaiseException returned";
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    seen = GetExceptionCode();
    arg = GetExceptionInformation()->ExceptionRecord->ExceptionInformation[1];
  }
  EXPECT_EQ(seen, kCode);
  EXPECT_EQ(arg, 9u);
}

TEST(StructuredException, ContinueSearchReachesTheOuterGuard) {
  int inner = 0, outer = 0;
  __try {
    __try {
      RaiseException(kCode, 0, 0, nullptr);
    } __except (filterFor(kCode + 1)) {
      ++inner;
    }
  } __except (filterFor(kCode)) {
    ++outer;
  }
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(outer, 1);
}

// A guard nested in a handler, or run by a filter, leaves the outer handler its own exception.
TEST(StructuredException, NestedGuardsLeaveTheOuterExceptionInPlace) {
  DWORD afterInnerHandler = 0, innerSeen = 0;
  __try {
    RaiseException(kCode, 0, 0, nullptr);
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    __try {
      RaiseException(kCode + 1, 0, 0, nullptr);
    } __except (EXCEPTION_EXECUTE_HANDLER) {
      innerSeen = GetExceptionCode();
    }
    afterInnerHandler = GetExceptionCode();
  }
  EXPECT_EQ(innerSeen, kCode + 1);
  EXPECT_EQ(afterInnerHandler, kCode);

  auto guardedProbe = [] {
    __try {
      RaiseException(kCode + 2, 0, 0, nullptr);
    } __except (EXCEPTION_EXECUTE_HANDLER) {
    }
    return EXCEPTION_EXECUTE_HANDLER;
  };
  DWORD inHandler = 0;
  __try {
    RaiseException(kCode, 0, 0, nullptr);
  } __except (guardedProbe()) {
    inHandler = GetExceptionCode();
  }
  EXPECT_EQ(inHandler, kCode);
}

TEST(StructuredException, NormalCompletionSkipsTheHandler) {
  int handler = 0, body = 0;
  __try {
    ++body;
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    ++handler;
  }
  EXPECT_EQ(body, 1);
  EXPECT_EQ(handler, 0);
}

TEST(StructuredException, CppExceptionsPassThroughAGuard) {
  bool guarded = false;
  EXPECT_THROW(
      {
        __try {
          throw std::runtime_error("not structured");
        } __except (EXCEPTION_EXECUTE_HANDLER) {
          guarded = true;
        }
      },
      std::runtime_error);
  EXPECT_FALSE(guarded);
}

}  // namespace
