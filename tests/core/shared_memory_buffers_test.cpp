// Shared-memory array buffers in a V8 context of this process: the installed globals, page script
// mapping, writing and committing a file mapping, the engine releasing buffers, the silent failures,
// and a mapping made by another process.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "core/PhotoCefV8Handle.h"
#include "include/cef_v8.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/v8_context_fixture.h"
#include "tests/platform/probe_process.h"

namespace {

constexpr DWORD kBlock = 4096;

class SharedMemoryBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
    installPhotoV8Functions(context_);
  }
  void TearDown() override {
    if (view_) {
      EXPECT_TRUE(UnmapViewOfFile(view_));
    }
    if (section_) CloseHandle(section_);
    if (context_) {
      EXPECT_TRUE(context_->Exit());
      EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    }
    expectNoInvalidV8Calls(invalidCalls_);
  }

  // A section of kBlock bytes with the test's own view of it.
  void makeSection() {
    section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlock, nullptr);
    ASSERT_NE(section_, nullptr);
    view_ = static_cast<char*>(MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view_, nullptr);
  }
  std::string handleText() const { return std::to_string(reinterpret_cast<uintptr_t>(section_)); }

  CefRefPtr<CefV8Value> eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(context_->Eval(code, "page.js", 1, result, exception))
        << code << ": " << (exception ? exception->GetMessage().ToString() : "");
    return result;
  }
  std::string evalString(const std::string& code) {
    CefRefPtr<CefV8Value> v = eval(code);
    return v && v->IsString() ? v->GetStringValue().ToString() : "<not a string>";
  }
  bool evalBool(const std::string& code) {
    CefRefPtr<CefV8Value> v = eval(code);
    EXPECT_TRUE(v && v->IsBool()) << code;
    return v && v->IsBool() && v->GetBoolValue();
  }
  // The memory behind the global buffer "buf" (null when it is none).
  void* bufferMemory() {
    CefRefPtr<CefV8Value> buffer = eval("buf");
    return buffer && buffer->IsArrayBuffer() ? buffer->GetArrayBufferData() : nullptr;
  }
  // Drops the page's references to "buf" and lets the engine free it.
  void forgetBuffer() {
    eval("buf = null;");
    ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  }
  static bool isMapped(void* address) { return address && FlushViewOfFile(address, 1); }
  bool sectionOpen() const {
    void* probe = MapViewOfFile(section_, FILE_MAP_READ, 0, 0, 0);
    if (probe) UnmapViewOfFile(probe);
    return probe != nullptr;
  }

  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
  HANDLE section_ = nullptr;
  char* view_ = nullptr;
};

// Script helpers of the page: bytes as text and text into bytes.
const char kPageHelpers[] =
    "function text(b, n) { return String.fromCharCode.apply(null, new Uint8Array(b, 0, n)); }"
    "function put(b, s) { var v = new Uint8Array(b); for (var i = 0; i < s.length; ++i) v[i] = s.charCodeAt(i); }";

TEST_F(SharedMemoryBuffersTest, TheGlobalsAreFixedAndHidden) {
  EXPECT_EQ(eval("processId")->GetUIntValue(), GetCurrentProcessId());
  EXPECT_TRUE(eval("processId")->IsUInt());
  for (const char* name : {"processId", "map2ArrayBuffer", "commitArrayBuffer"}) {
    const std::string n = name;
    EXPECT_TRUE(evalBool("var before = " + n + "; " + n + " = 12345; " + n + " === before")) << n << " written";
    EXPECT_FALSE(evalBool("delete globalThis." + n)) << n << " deleted";
    EXPECT_TRUE(evalBool("typeof " + n + " !== 'undefined'")) << n << " gone";
    EXPECT_FALSE(evalBool("Object.keys(globalThis).indexOf('" + n + "') >= 0")) << n << " enumerated";
    EXPECT_FALSE(evalBool("globalThis.propertyIsEnumerable('" + n + "')")) << n;
    EXPECT_TRUE(evalBool("(function() { 'use strict'; try { " + n + " = 1; return false; } catch (e) { return true; } })()"))
        << n << " written in strict mode";
  }
  EXPECT_EQ(evalString("typeof map2ArrayBuffer + ' ' + map2ArrayBuffer.name + ' ' + commitArrayBuffer.name"),
            "function map2ArrayBuffer commitArrayBuffer");
}

TEST_F(SharedMemoryBuffersTest, EachContextHasItsOwnGlobalsAndItsBuffersGoWithIt) {
  makeSection();
  installPhotoV8Functions(nullptr);  // no context: nothing to do
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  installPhotoV8Functions(other);
  ASSERT_TRUE(other->Enter());
  CefRefPtr<CefV8Value> buffer;
  CefRefPtr<CefV8Exception> exception;
  ASSERT_TRUE(other->Eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, true); buf", "other.js", 1,
                          buffer, exception));
  ASSERT_TRUE(buffer && buffer->IsArrayBuffer());
  void* memory = buffer->GetArrayBufferData();
  buffer = nullptr;
  EXPECT_TRUE(isMapped(memory));
  ASSERT_TRUE(other->Exit());
  EXPECT_TRUE(evalBool("typeof buf === 'undefined' && typeof commitArrayBuffer === 'function'"));

  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(other));
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_FALSE(isMapped(memory)) << "the released context's buffer gave its view back";
  EXPECT_FALSE(sectionOpen()) << "and closed its handle, as asked";
  section_ = nullptr;
}

TEST_F(SharedMemoryBuffersTest, PageScriptMapsWritesAndCommitsKeepingTheHandle) {
  makeSection();
  std::strcpy(view_, "from-host");
  eval(kPageHelpers);
  EXPECT_EQ(evalString("var buf = map2ArrayBuffer(" + handleText() + ", 4096, false); text(buf, 9)"), "from-host");
  EXPECT_EQ(eval("buf.byteLength")->GetUIntValue(), kBlock);
  eval("put(buf, 'from-page')");
  EXPECT_STREQ(view_, "from-page") << "the buffer is the mapping's memory, not a copy";
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, false)"));
  EXPECT_TRUE(sectionOpen()) << "commit without closing keeps the handle";
}

TEST_F(SharedMemoryBuffersTest, CommittingWithCloseClosesTheHandleAndTheBufferStaysUsable) {
  makeSection();
  eval(kPageHelpers);
  eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, false); put(buf, 'committed')");
  void* memory = bufferMemory();
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  EXPECT_FALSE(sectionOpen()) << "closed by the commit";
  section_ = nullptr;
  EXPECT_STREQ(view_, "committed");

  // Page script that touches the committed buffer reaches mapped memory.
  EXPECT_TRUE(isMapped(memory)) << "the view is kept until the engine frees the buffer";
  EXPECT_EQ(evalString("text(buf, 9)"), "committed");
  eval("put(buf, 'late')");
  EXPECT_EQ(std::string(view_, 9), "lateitted");
  EXPECT_EQ(eval("buf.byteLength")->GetUIntValue(), kBlock);

  forgetBuffer();
  EXPECT_FALSE(isMapped(memory)) << "unmapped once the engine freed the buffer";
}

TEST_F(SharedMemoryBuffersTest, ASecondCommitAnswersTrueAndClosesTheHandle) {
  makeSection();
  eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, false)");
  void* memory = bufferMemory();
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, false)"));
  EXPECT_TRUE(sectionOpen());
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  EXPECT_FALSE(sectionOpen()) << "closed by the second commit";
  section_ = nullptr;
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)")) << "nothing left to close is still a commit";
  forgetBuffer();
  EXPECT_FALSE(isMapped(memory));
}

struct ReleaseCase {
  const char* closeOnRelease;
  bool handleOpenAfter;
};

TEST_F(SharedMemoryBuffersTest, ABufferFreedWithoutCommitUnmapsAndClosesAsAsked) {
  const ReleaseCase cases[] = {{"true", false}, {"false", true}};
  for (const ReleaseCase& c : cases) {
    makeSection();
    eval(std::string("var buf = map2ArrayBuffer(") + handleText() + ", 4096, " + c.closeOnRelease + ")");
    void* memory = bufferMemory();
    ASSERT_TRUE(isMapped(memory)) << c.closeOnRelease;
    ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
    EXPECT_TRUE(isMapped(memory)) << "still reachable";
    forgetBuffer();
    EXPECT_FALSE(isMapped(memory)) << c.closeOnRelease;
    EXPECT_EQ(sectionOpen(), c.handleOpenAfter) << c.closeOnRelease;
    if (!c.handleOpenAfter) section_ = nullptr;
    EXPECT_TRUE(UnmapViewOfFile(view_));
    view_ = nullptr;
    if (section_) {
      EXPECT_TRUE(CloseHandle(section_));
    }
    section_ = nullptr;
  }
}

TEST_F(SharedMemoryBuffersTest, Map2ArrayBufferAnswersUndefinedForWhatItCannotMap) {
  makeSection();
  const std::string h = handleText();
  HANDLE readOnly = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section_, GetCurrentProcess(), &readOnly, FILE_MAP_READ, FALSE, 0));
  const std::string calls[] = {
      "map2ArrayBuffer()",
      "map2ArrayBuffer(" + h + ", 4096)",
      "map2ArrayBuffer(" + h + ", 0, false)",
      "map2ArrayBuffer(" + h + ", '4096', false)",
      "map2ArrayBuffer(" + h + ", 4096, 1)",
      "map2ArrayBuffer(" + h + ", 4096, 'true')",
      "map2ArrayBuffer(0, 4096, false)",
      "map2ArrayBuffer('" + h + "', 4096, false)",
      "map2ArrayBuffer(" + h + ", 4097, false)",
      "map2ArrayBuffer(" + h + ", -1, false)",
      "map2ArrayBuffer(32764, 4096, false)",
      "map2ArrayBuffer(" + std::to_string(reinterpret_cast<uintptr_t>(readOnly)) + ", 4096, false)",
  };
  for (const std::string& call : calls) {
    CefRefPtr<CefV8Value> result = eval(call);  // fails the test if it throws
    EXPECT_TRUE(result && result->IsUndefined()) << call;
  }
  EXPECT_TRUE(CloseHandle(readOnly));
  EXPECT_TRUE(sectionOpen()) << "failures leave the handle alone";
}

// A release callback of other code, whose buffer must not be taken for a mapping.
class ForeignReleaser : public CefV8ArrayBufferReleaseCallback {
 public:
  void ReleaseBuffer(void* buffer) override { released = buffer; }
  void* released = nullptr;
  IMPLEMENT_REFCOUNTING(ForeignReleaser);
};

TEST_F(SharedMemoryBuffersTest, CommitArrayBufferAnswersFalseForWhatItDidNotMap) {
  makeSection();
  CefRefPtr<ForeignReleaser> foreign = new ForeignReleaser;
  char memory[16] = "host-owned";
  ASSERT_TRUE(context_->GetGlobal()->SetValue("hostBuffer", CefV8Value::CreateArrayBuffer(memory, sizeof memory, foreign),
                                              V8_PROPERTY_ATTRIBUTE_NONE));
  eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, false)");
  const std::string calls[] = {
      "commitArrayBuffer()",
      "commitArrayBuffer(buf)",
      "commitArrayBuffer(new ArrayBuffer(8), true)",
      "commitArrayBuffer(hostBuffer, true)",
      "commitArrayBuffer(new Uint8Array(buf), true)",
      "commitArrayBuffer({}, true)",
      "commitArrayBuffer(buf, 1)",
      "commitArrayBuffer(buf, 'true')",
  };
  for (const std::string& call : calls) {
    CefRefPtr<CefV8Value> result = eval(call);
    EXPECT_TRUE(result && result->IsBool() && !result->GetBoolValue()) << call;
  }
  EXPECT_EQ(foreign->released, nullptr);
  EXPECT_STREQ(memory, "host-owned");
  EXPECT_TRUE(sectionOpen());
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)")) << "the mapped buffer after all those";
  section_ = nullptr;
}

TEST_F(SharedMemoryBuffersTest, AnUnknownNameRaisesMethodNotFounded) {
  CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle;
  ASSERT_TRUE(context_->GetGlobal()->SetValue("other", CefV8Value::CreateFunction("other", handler),
                                              V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_EQ(evalString("try { other(); 'no exception' } catch (e) { String(e.message || e) }"),
            "method not founded");
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  EXPECT_TRUE(handler->Execute("Map2ArrayBuffer", nullptr, {}, retval, exception)) << "names match exactly";
  EXPECT_EQ(exception.ToString(), "method not founded");
}

TEST_F(SharedMemoryBuffersTest, PageScriptWorksOnABlockThatAnotherProcessShared) {
  ProbeProcess probe(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_file_mapping_probe"));
  ASSERT_TRUE(probe.started());
  const std::string granted = probe.ask("grant " + std::to_string(GetCurrentProcessId()) + " 4096 from-the-probe");
  ASSERT_EQ(granted.rfind("handle ", 0), 0u) << granted;
  const std::string handle = granted.substr(7);

  eval(kPageHelpers);
  EXPECT_EQ(evalString("var buf = map2ArrayBuffer(" + handle + ", 4096, false); text(buf, 14)"), "from-the-probe");
  eval("put(buf, 'page-wrote-this')");
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  EXPECT_EQ(probe.ask("read 64"), "read page-wrote-this");
  forgetBuffer();
}

}  // namespace
