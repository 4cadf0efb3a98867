// Shared-memory array buffers in a V8 context of this process: the installed globals, page script
// mapping, writing and committing a file mapping of any size, the flush of a commit, the engine
// releasing buffers, the silent failures, the one close of a handle however many buffers share it,
// restricted frames that get nothing, and a mapping made by another process.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <fpwin_testing.h>

#include "core/PhotoCefV8Handle.h"
#include "include/cef_v8.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/v8_context_fixture.h"
#include "tests/core/render_process_frames.h"
#include "tests/platform/probe_process.h"

namespace {

// The scripts spell this size out as 4096 in their text, so a change here has to be made there
// too.
constexpr DWORD kBlock = 4096;

// Keeps one V8 context entered for the whole test and owns one section with a view of its own. The
// page's functions make further views of the same section, so a test can compare what the page
// sees with view_, and can tell from section_ whether the page closed the handle.
class SharedMemoryBuffersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    restricted_ = new XJSRestrictedFrames;
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
    installPhotoV8Functions(context_, nullptr, restricted_);
  }
  void TearDown() override {
    // Done first and in every case, so that a test that stopped early at an ASSERT does not leave
    // the recording on for the next one.
    fpwin::recordViewFlushes(false);
    if (view_) {
      EXPECT_TRUE(UnmapViewOfFile(view_));
    }
    // A test whose handle was closed through the page sets section_ to null beforehand. Otherwise
    // this would close the value a second time, and by then it could name another object.
    if (section_) CloseHandle(section_);
    if (context_) {
      EXPECT_TRUE(context_->Exit());
      EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    }
    // Checked last, so that calls made while the context is left and released are counted as well.
    expectNoInvalidV8Calls(invalidCalls_);
  }

  // A section of size bytes with the test's own view of it.
  void makeSection(DWORD size = kBlock) {
    section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
    ASSERT_NE(section_, nullptr);
    // A length of 0 maps the whole section. This view is independent of the page's views and of
    // the handle: it stays readable after the handle has been closed, which the commit tests rely
    // on.
    view_ = static_cast<char*>(MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view_, nullptr);
  }
  // Drops the test's section and view (the handle only when it is still open).
  void dropSection() {
    if (view_) {
      EXPECT_TRUE(UnmapViewOfFile(view_));
    }
    view_ = nullptr;
    // The page may have closed the handle already, so it is probed before it is closed. The probe
    // cannot tell one section from another, so a test that lets the value be reused must set
    // section_ to null first.
    if (section_ && sectionOpen()) {
      EXPECT_TRUE(CloseHandle(section_));
    }
    section_ = nullptr;
  }
  // The handle's value as a decimal number, ready to be put into script text as the first argument
  // of map2ArrayBuffer.
  std::string handleText() const { return std::to_string(reinterpret_cast<uintptr_t>(section_)); }
  // A new section that the process gives the handle value the closed value had: the value a page
  // still knows now names another object. Null when the process hands out other values.
  static HANDLE sectionReusing(HANDLE closed) {
    // Sections with another value stay open until the search is over. If they were closed at once,
    // the process could hand out the same unwanted value in each round.
    std::vector<HANDLE> others;
    HANDLE found = nullptr;
    for (int i = 0; i < 64 && !found; ++i) {
      HANDLE made = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlock, nullptr);
      if (!made) break;
      if (made == closed)
        found = made;
      else
        others.push_back(made);
    }
    for (HANDLE other : others) CloseHandle(other);
    // The caller owns the section that was found and has to see that it is closed, either itself
    // or through a page buffer.
    return found;
  }
  // Tells whether the value names a section that can be mapped for reading at this moment, not
  // which section it is. After a value has been reused it answers for the new section.
  static bool isOpen(HANDLE section) {
    void* probe = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
    if (probe) UnmapViewOfFile(probe);
    return probe != nullptr;
  }

  CefRefPtr<CefV8Value> eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    // An exception in the script fails the test with the code and the message, but the test goes
    // on, so callers check the result where it may be missing.
    EXPECT_TRUE(context_->Eval(code, "page.js", 1, result, exception))
        << code << ": " << (exception ? exception->GetMessage().ToString() : "");
    return result;
  }
  std::string evalString(const std::string& code) {
    CefRefPtr<CefV8Value> v = eval(code);
    // The substitute text equals none of the expected strings, so a result of another type shows
    // up in the comparison that fails.
    return v && v->IsString() ? v->GetStringValue().ToString() : "<not a string>";
  }
  bool evalBool(const std::string& code) {
    CefRefPtr<CefV8Value> v = eval(code);
    // Needed for callers that expect false: without it a script that gave no boolean at all would
    // pass their check.
    EXPECT_TRUE(v && v->IsBool()) << code;
    return v && v->IsBool() && v->GetBoolValue();
  }
  // The memory behind the global buffer "buf" (null when it is none).
  void* bufferMemory() {
    // Only the address is returned. The reference to the buffer ends with this function, so a test
    // can keep the address and ask later whether it is still mapped, without keeping the buffer
    // alive.
    CefRefPtr<CefV8Value> buffer = eval("buf");
    return buffer && buffer->IsArrayBuffer() ? buffer->GetArrayBufferData() : nullptr;
  }
  // Drops the page's references to "buf" and lets the engine free it.
  void forgetBuffer() {
    // The collection frees the buffer only if nothing else reaches it. A test that also holds it
    // in a CefV8Value has to drop that reference first.
    eval("buf = null;");
    ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  }
  // Asks the system about the address by flushing one byte, because reading an unmapped address
  // would end the test process. It is a flush itself, so it does not belong in a test that records
  // flushes.
  static bool isMapped(void* address) { return address && FlushViewOfFile(address, 1); }
  bool sectionOpen() const { return isOpen(section_); }
  // Code run in another context (entered for the run), as its result's text.
  static std::string evalIn(CefRefPtr<CefV8Context> context, const std::string& code) {
    if (!context || !context->Enter()) return "<not entered>";
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    std::string text = "<threw>";
    // String() turns every answer into text: a refused map reads "undefined", a mapped buffer
    // "[object ArrayBuffer]" and a refused commit "false". "<threw>" remains when the script
    // fails.
    if (context->Eval("String(" + code + ")", "frame.js", 1, result, exception) && result && result->IsString())
      text = result->GetStringValue().ToString();
    context->Exit();
    return text;
  }

  // The same object goes to every context and handler of a test, so a mark set on it is seen by
  // functions installed before and after.
  CefRefPtr<XJSRestrictedFrames> restricted_;
  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
  // Null means that TearDown has nothing to close.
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
    // Outside strict mode a write to a read-only property is ignored without an error, so the
    // value is compared before and after. The strict function below makes the same write throw.
    EXPECT_TRUE(evalBool("var before = " + n + "; " + n + " = 12345; " + n + " === before")) << n << " written";
    // In sloppy code delete answers false for a property that cannot be removed, where strict code
    // would throw.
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

TEST_F(SharedMemoryBuffersTest, AContextNoLongerValidGetsNothingAndIsNotCalled) {
  CefRefPtr<CefV8Context> gone = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(gone);
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(gone));
  ASSERT_FALSE(gone->IsValid());
  // The context was valid once and has been released, which differs from the null context of the
  // next test. The count below shows that nothing beyond the permitted calls was made on it.
  installPhotoV8Functions(gone, nullptr, restricted_);
  EXPECT_EQ(invalidCalls_.since(), 0) << "CEF: do not call any other methods if IsValid returns false";
}

TEST_F(SharedMemoryBuffersTest, EachContextHasItsOwnGlobalsAndItsBuffersGoWithIt) {
  makeSection();
  installPhotoV8Functions(nullptr, nullptr, restricted_);  // no context: nothing to do
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  installPhotoV8Functions(other, nullptr, restricted_);
  ASSERT_TRUE(other->Enter());
  CefRefPtr<CefV8Value> buffer;
  CefRefPtr<CefV8Exception> exception;
  // The buffer is made in the other context and asks for its handle to be closed on release, so
  // that the end of that context can be seen in both the view and the handle.
  ASSERT_TRUE(other->Eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, true); buf", "other.js", 1,
                          buffer, exception));
  ASSERT_TRUE(buffer && buffer->IsArrayBuffer());
  void* memory = buffer->GetArrayBufferData();
  // This reference would keep the buffer alive past its context; from here on only the other
  // context's global reaches it.
  buffer = nullptr;
  EXPECT_TRUE(isMapped(memory));
  ASSERT_TRUE(other->Exit());
  // After the Exit the fixture's context is the current one again. It has the functions but not
  // the other page's variable.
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
  // Checked before any commit: the page's bytes are visible to the host as soon as they are
  // written. Both texts have nine characters, so nothing of the first one remains.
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
  // The map was told not to close the handle, and the commit closes it all the same: the commit's
  // own argument decides here.
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  EXPECT_FALSE(sectionOpen()) << "closed by the commit";
  section_ = nullptr;
  EXPECT_STREQ(view_, "committed");

  // Page script that touches the committed buffer reaches mapped memory.
  EXPECT_TRUE(isMapped(memory)) << "the view is kept until the engine frees the buffer";
  EXPECT_EQ(evalString("text(buf, 9)"), "committed");
  eval("put(buf, 'late')");
  // The four letters of "late" replace "comm" in "committed" and leave "itted", so the write
  // through the buffer reached the same memory after the handle was closed.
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
  // The commit before this one left the handle open, so a buffer that is already committed can
  // still be asked to close it.
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  EXPECT_FALSE(sectionOpen()) << "closed by the second commit";
  section_ = nullptr;
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)")) << "nothing left to close is still a commit";
  forgetBuffer();
  EXPECT_FALSE(isMapped(memory));
}

// The script text of map2ArrayBuffer's third argument, and whether the handle is still open once
// the engine has freed the buffer.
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
    // Collected once while the page still holds the buffer: a collection alone must not take the
    // view away from a buffer in use.
    ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
    EXPECT_TRUE(isMapped(memory)) << "still reachable";
    forgetBuffer();
    EXPECT_FALSE(isMapped(memory)) << c.closeOnRelease;
    EXPECT_EQ(sectionOpen(), c.handleOpenAfter) << c.closeOnRelease;
    if (!c.handleOpenAfter) section_ = nullptr;
    // TearDown runs only once after both rounds, so each round clears away its own view and, where
    // the page left it open, its own handle.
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
  // A second handle to the same section with read access only. Mapping through it has to fail,
  // because the page's buffer is writable.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section_, GetCurrentProcess(), &readOnly, FILE_MAP_READ, FALSE, 0));
  // Missing arguments, wrong types, a size of zero or past the section, and handles that cannot be
  // mapped. Where the system would refuse the map, the call is made with false and with true,
  // since asking for a close must not close anything when no buffer results.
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
      "map2ArrayBuffer(" + h + ", 4097, true)",
      "map2ArrayBuffer(" + h + ", -1, false)",
      "map2ArrayBuffer(" + h + ", -1, true)",
      "map2ArrayBuffer(32764, 4096, false)",
      "map2ArrayBuffer(32764, 4096, true)",
      "map2ArrayBuffer(" + std::to_string(reinterpret_cast<uintptr_t>(readOnly)) + ", 4096, false)",
      "map2ArrayBuffer(" + std::to_string(reinterpret_cast<uintptr_t>(readOnly)) + ", 4096, true)",
  };
  for (const std::string& call : calls) {
    CefRefPtr<CefV8Value> result = eval(call);  // fails the test if it throws
    EXPECT_TRUE(result && result->IsUndefined()) << call;
  }
  // Collected before the checks, so that a buffer made by mistake would be released here and show
  // itself by closing its handle.
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_TRUE(isOpen(readOnly)) << "failures close nothing";
  EXPECT_TRUE(CloseHandle(readOnly));
  EXPECT_TRUE(sectionOpen()) << "failures leave the handle alone";
  // A handle that a buffer holds for closing is refused by further maps. That this one succeeds
  // shows that the failed calls with true left no such hold behind.
  EXPECT_EQ(evalString("typeof map2ArrayBuffer(" + h + ", 4096, true)"), "object")
      << "and hold no close: a map that asks for it still gets it";
}

// A release callback of other code, whose buffer must not be taken for a mapping.
class ForeignReleaser : public CefV8ArrayBufferReleaseCallback {
 public:
  void ReleaseBuffer(void* buffer) override { released = buffer; }
  // Null until the engine hands the buffer back, so a commit that wrongly released it would leave
  // its address here.
  void* released = nullptr;
  IMPLEMENT_REFCOUNTING(ForeignReleaser);
};

TEST_F(SharedMemoryBuffersTest, CommitArrayBufferAnswersFalseForWhatItDidNotMap) {
  makeSection();
  CefRefPtr<ForeignReleaser> foreign = new ForeignReleaser;
  char memory[16] = "host-owned";
  // A buffer with a release callback like a mapped one, but of another class. A commit that
  // trusted the mere presence of a callback would misread it.
  ASSERT_TRUE(context_->GetGlobal()->SetValue("hostBuffer", CefV8Value::CreateArrayBuffer(memory, sizeof memory, foreign),
                                              V8_PROPERTY_ATTRIBUTE_NONE));
  eval("var buf = map2ArrayBuffer(" + handleText() + ", 4096, false)");
  // These answer false instead of raising an exception. The typed array is refused even though it
  // lies over the mapped buffer: the argument has to be the buffer itself.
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
  // The handler picks its function by the name it is called with, so it can be installed under a
  // name it does not know. It needs neither a frame nor the restricted frames to refuse that name.
  CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle(nullptr, nullptr);
  ASSERT_TRUE(context_->GetGlobal()->SetValue("other", CefV8Value::CreateFunction("other", handler),
                                              V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_EQ(evalString("try { other(); 'no exception' } catch (e) { String(e.message || e) }"),
            "method not founded");
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  // The call counts as handled although it failed. The error travels in the exception string,
  // which CEF raises in the script, and its wording is compared letter for letter.
  EXPECT_TRUE(handler->Execute("Map2ArrayBuffer", nullptr, {}, retval, exception)) << "names match exactly";
  EXPECT_EQ(exception.ToString(), "method not founded");
}

TEST_F(SharedMemoryBuffersTest, PageScriptWorksOnABlockThatAnotherProcessShared) {
  ProbeProcess probe(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_file_mapping_probe"));
  ASSERT_TRUE(probe.started());
  // The probe makes the section and gives this process, named by its id, a handle of its own. The
  // answer is "handle " and the number, so the number starts at character 7.
  const std::string granted = probe.ask("grant " + std::to_string(GetCurrentProcessId()) + " 4096 from-the-probe");
  ASSERT_EQ(granted.rfind("handle ", 0), 0u) << granted;
  const std::string handle = granted.substr(7);

  eval(kPageHelpers);
  EXPECT_EQ(evalString("var buf = map2ArrayBuffer(" + handle + ", 4096, false); text(buf, 14)"), "from-the-probe");
  eval("put(buf, 'page-wrote-this')");
  EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
  // The commit closed only this process's handle, and the probe still reads the section. The new
  // text is one character longer than the old one and covers all of it.
  EXPECT_EQ(probe.ask("read 64"), "read page-wrote-this");
  forgetBuffer();
}


// Sizes far from the usual block: one byte, both sides of 16-bit boundaries, and a block past 64 KiB.
// The buffer is exactly as long as asked, the view behind it spans all of it, and the page reaches the
// mapping's last byte.
TEST_F(SharedMemoryBuffersTest, BuffersOfEverySizeSpanTheirWholeBlock) {
  for (const DWORD size : {DWORD(1), DWORD(4095), DWORD(65535), DWORD(65536), DWORD(65537), DWORD(70000)}) {
    SCOPED_TRACE(size);
    makeSection(size);
    const std::string n = std::to_string(size);
    // The host marks the last byte, and the script reads that mark before it overwrites it. For
    // 70000 bytes the expected answer is "70000 h".
    view_[size - 1] = 'h';
    EXPECT_EQ(evalString("var buf = map2ArrayBuffer(" + handleText() + ", " + n + ", false);"
                         "var bytes = new Uint8Array(buf); var last = String.fromCharCode(bytes[" + n + " - 1]);"
                         "bytes[0] = 0x5A; bytes[" + n + " - 1] = 0xA5; buf.byteLength + ' ' + last"),
              n + " h");
    char* memory = static_cast<char*>(bufferMemory());
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(FlushViewOfFile(memory, size)) << "the view holds every byte of the buffer";
    // In a block of one byte the first and the last byte are the same, so the 0x5A has already
    // been replaced by 0xA5.
    if (size > 1) {
      EXPECT_EQ(uint8_t(view_[0]), 0x5A);
    }
    EXPECT_EQ(uint8_t(view_[size - 1]), 0xA5);
    EXPECT_EQ(evalString("typeof map2ArrayBuffer(" + handleText() + ", " + std::to_string(size + 1) + ", false)"),
              "undefined")
        << "one byte past the section";
    // Committed without closing, so that dropSection closes the handle and the next size starts
    // with a new section.
    EXPECT_TRUE(evalBool("commitArrayBuffer(buf, false)"));
    forgetBuffer();
    dropSection();
  }
}

// A commit flushes the whole view once; a buffer the engine frees without a commit is not flushed.
TEST_F(SharedMemoryBuffersTest, ACommitFlushesTheWholeViewOnce) {
  for (const DWORD size : {DWORD(4096), DWORD(70000)}) {
    SCOPED_TRACE(size);
    makeSection(size);
    fpwin::recordViewFlushes(true);
    eval("var buf = map2ArrayBuffer(" + handleText() + ", " + std::to_string(size) + ", false)");
    void* memory = bufferMemory();
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(fpwin::viewFlushes().empty()) << "nothing flushed by the map";
    EXPECT_TRUE(evalBool("commitArrayBuffer(buf, false)"));
    // A copy of the records taken now, so that the later commit can be compared with it by count.
    const std::vector<fpwin::ViewFlush> flushes = fpwin::viewFlushes();
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].address, memory);
    // FlushViewOfFile takes a length of 0 as everything from the address to the end of the
    // mapping, so either form covers the whole view.
    EXPECT_TRUE(flushes[0].length == 0 || flushes[0].length == size) << "all of it: " << flushes[0].length;
    EXPECT_TRUE(flushes[0].result);
    EXPECT_TRUE(evalBool("commitArrayBuffer(buf, true)"));
    EXPECT_EQ(fpwin::viewFlushes().size(), 1u) << "a second commit does not flush again";
    forgetBuffer();
    section_ = nullptr;  // closed by the commit

    makeSection(size);
    // Started anew because the first half of the round left one record, and the check below wants
    // an empty list.
    fpwin::recordViewFlushes(true);
    eval("var buf = map2ArrayBuffer(" + handleText() + ", " + std::to_string(size) + ", false)");
    forgetBuffer();
    EXPECT_TRUE(fpwin::viewFlushes().empty()) << "freed uncommitted: unmapped without a flush";
    EXPECT_EQ(fpwin::viewFlushesLost(), 0u);
    dropSection();
  }
}

// A handle that a live buffer holds for closing is refused by any further map, so no second buffer
// can close it once more: after the first buffer closed it and the process gave its value to another
// section, nothing of the page's may close that one.
TEST_F(SharedMemoryBuffersTest, AHandleHeldForClosingIsRefusedByASecondMap) {
  makeSection();
  const std::string h = handleText();
  // Only a buffer that asked for the close holds the handle in this way. The next test maps one
  // handle twice, which works because its first map passes false.
  eval("var first = map2ArrayBuffer(" + h + ", 4096, true)");
  EXPECT_EQ(evalString("var second = map2ArrayBuffer(" + h + ", 4096, true); typeof second"), "undefined");
  // Refused as well, although it asks for no close itself: its view would share a handle that the
  // first buffer is going to close.
  EXPECT_EQ(evalString("var third = map2ArrayBuffer(" + h + ", 4096, false); typeof third"), "undefined");
  eval("first = null");
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_FALSE(sectionOpen()) << "the first buffer closed it as asked";
  // Kept only as a number to compare new handles with; it no longer names the section.
  HANDLE closed = section_;
  section_ = nullptr;

  HANDLE reused = sectionReusing(closed);
  ASSERT_NE(reused, nullptr) << "the process hands the value out again";
  // Both variables are undefined, so this collection must find nothing that closes the reused
  // value.
  eval("second = null; third = null");
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_TRUE(isOpen(reused)) << "the section that has the value now is not the page's to close";
  // The script uses the same number as before. It is accepted again because the hold ended when
  // the first buffer closed its handle.
  EXPECT_EQ(evalString("var again = map2ArrayBuffer(" + h + ", 4096, true); typeof again"), "object")
      << "the value's new section is mapped afresh";
  eval("again = null");
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_FALSE(isOpen(reused)) << "and closed by its own buffer";
}

// Buffers that share a handle share its close: whichever closes it first closes it for all, and
// neither a later commit nor a release closes the value again.
TEST_F(SharedMemoryBuffersTest, BuffersOfOneHandleCloseItOnceForAll) {
  // Only the second buffer's wish varies. The first always passes false, since a hold for closing
  // would make the second map fail.
  const char* const lastOwners[] = {"false", "true"};
  for (const char* closeOnRelease : lastOwners) {
    SCOPED_TRACE(closeOnRelease);
    makeSection();
    const std::string h = handleText();
    eval("var a = map2ArrayBuffer(" + h + ", 4096, false); var b = map2ArrayBuffer(" + h + ", 4096, " +
         closeOnRelease + ")");
    EXPECT_TRUE(evalBool("a instanceof ArrayBuffer && b instanceof ArrayBuffer"));
    EXPECT_TRUE(evalBool("commitArrayBuffer(a, true)"));
    EXPECT_FALSE(sectionOpen());
    HANDLE closed = section_;
    // Cleared before dropSection, which then removes just the view: the handle was closed by the
    // commit of the first buffer.
    section_ = nullptr;
    dropSection();
    HANDLE reused = sectionReusing(closed);
    ASSERT_NE(reused, nullptr);
    // The answer is true because the commit itself succeeds; the close it asks for has already
    // been done for both buffers.
    EXPECT_TRUE(evalBool("commitArrayBuffer(b, true)")) << "a commit of a buffer whose handle is closed";
    EXPECT_TRUE(isOpen(reused)) << "the value names another section now";
    eval("a = null; b = null");
    ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
    EXPECT_TRUE(isOpen(reused)) << "released, neither buffer closes it";
    // Neither buffer may close the reused section, so the test does it.
    EXPECT_TRUE(CloseHandle(reused));
  }
}

// CEF refuses the buffer (here: no context is entered for it): the view goes and the handle stays,
// with no close held for it.
TEST_F(SharedMemoryBuffersTest, AMapThatCefRefusesClosesNothing) {
  makeSection();
  CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle(nullptr, restricted_);
  // The arguments are made while the context is still entered, so that only Execute runs without
  // one. The handler is called directly because script could not run in that state.
  const CefV8ValueList arguments = {CefV8Value::CreateUInt(uint32(reinterpret_cast<uintptr_t>(section_))),
                                    CefV8Value::CreateUInt(kBlock), CefV8Value::CreateBool(true)};
  ASSERT_TRUE(context_->Exit());
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  const bool executed = handler->Execute("map2ArrayBuffer", nullptr, arguments, retval, exception);
  // Entered again before anything is asserted, so that a failed check cannot leave TearDown with a
  // context it is unable to exit.
  ASSERT_TRUE(context_->Enter());
  EXPECT_TRUE(executed);
  EXPECT_TRUE(!retval || retval->IsUndefined());
  EXPECT_TRUE(exception.empty());
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_TRUE(sectionOpen()) << "the refused map closed nothing";
  // A hold left over from the refused map would make this one fail, since it names the same
  // handle.
  EXPECT_EQ(evalString("var buf = map2ArrayBuffer(" + handleText() + ", 4096, true); typeof buf"), "object")
      << "and holds no close of it";
  forgetBuffer();
  EXPECT_FALSE(sectionOpen());
  section_ = nullptr;
}

// A frame that the browser side restricted: its functions map nothing and commit nothing, also for a
// host-less child of it; its next, unrestricted document in the same frame works again.
TEST_F(SharedMemoryBuffersTest, ARestrictedFrameMapsAndCommitsNothing) {
  makeSection();
  const std::string h = handleText();
  CefRefPtr<PageBrowser> browser = new PageBrowser(7);
  CefRefPtr<PageFrame> main = new PageFrame(browser, 1, "https://restricted.test/");
  // The two children have no host of their own and share the restriction of their parent. The
  // fourth frame has its own address and stays free although its parent is restricted.
  CefRefPtr<PageFrame> blank = new PageFrame(browser, 2, "about:blank", main);
  CefRefPtr<PageFrame> srcdoc = new PageFrame(browser, 3, "about:srcdoc", main);
  CefRefPtr<PageFrame> free = new PageFrame(browser, 4, "https://free.test/", main);
  // The mark names the browser and the frame by number and takes effect with the frame's next
  // document, which the following line reports.
  restricted_->MarkNextDocument(7, 1, true);
  restricted_->OnDocumentCreated(main.get());

  fpwin::recordViewFlushes(true);
  // The fixture installed its functions without a frame, so no restriction applies to them. Mapped
  // with false, the handle is not held and the other frames' attempts get as far as their own
  // checks.
  eval("var buf = map2ArrayBuffer(" + h + ", 4096, false)");  // a buffer of a free page
  CefRefPtr<CefV8Value> freeBuffer = eval("buf");
  ASSERT_TRUE(freeBuffer && freeBuffer->IsArrayBuffer());

  // Script of the restricted page that reached the functions of its free child (a parent scripting
  // it): the entered context is the restricted page's, and nothing is mapped or committed for it.
  {
    CefRefPtr<CefV8Context> page = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(page);
    ASSERT_TRUE(cef_test_driver::AttachV8Document(page, browser.get(), main.get()));
    // The handler belongs to the free frame while the entered context belongs to the restricted
    // page. The handler's own frame alone would allow both calls, so the refusal must come from
    // the context.
    CefRefPtr<PhotoCefV8Handle> childFunctions = new PhotoCefV8Handle(free.get(), restricted_);
    const CefV8ValueList map = {CefV8Value::CreateUInt(uint32(reinterpret_cast<uintptr_t>(section_))),
                                CefV8Value::CreateUInt(kBlock), CefV8Value::CreateBool(false)};
    CefRefPtr<CefV8Value> mapped;
    CefRefPtr<CefV8Value> committed;
    CefString exception;
    ASSERT_TRUE(page->Enter());
    EXPECT_TRUE(childFunctions->Execute("map2ArrayBuffer", nullptr, map, mapped, exception));
    EXPECT_TRUE(childFunctions->Execute("commitArrayBuffer", nullptr, {freeBuffer, CefV8Value::CreateBool(true)},
                                        committed, exception));
    ASSERT_TRUE(page->Exit());
    EXPECT_TRUE(mapped && mapped->IsUndefined());
    EXPECT_TRUE(committed && committed->IsBool() && !committed->GetBoolValue());
    EXPECT_TRUE(sectionOpen());
    EXPECT_TRUE(fpwin::viewFlushes().empty());
    // Dropped before the context is released, so that no result keeps a value of that context.
    mapped = nullptr;
    ASSERT_TRUE(cef_test_driver::ReleaseV8Context(page));
  }
  struct FrameCase {
    CefRefPtr<PageFrame> frame;
    const char* map;  // what map2ArrayBuffer answers there
    bool commits;
  };
  // The free frame comes last because its commit closes the handle, and the rounds before it check
  // that the handle is still open.
  const FrameCase cases[] = {{main, "undefined", false},
                             {blank, "undefined", false},
                             {srcdoc, "undefined", false},
                             {free, "[object ArrayBuffer]", true}};
  for (const FrameCase& c : cases) {
    const std::string url = c.frame->GetURL().ToString();
    CefRefPtr<CefV8Context> context = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context);
    installPhotoV8Functions(context, c.frame.get(), restricted_);
    EXPECT_EQ(evalIn(context, "map2ArrayBuffer(" + h + ", 4096, false)"), c.map) << url;
    // False in every frame, the free one included, since a plain ArrayBuffer was never mapped.
    // What separates the frames is the commit of the mapped buffer below.
    EXPECT_EQ(evalIn(context, "commitArrayBuffer(new ArrayBuffer(4), false)"), "false") << url;
    // A mapped buffer that reached the frame (as from a frame that may script it).
    CefRefPtr<PhotoCefV8Handle> handler = new PhotoCefV8Handle(c.frame.get(), restricted_);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // Called on the handler directly, because the buffer lives in the fixture's context and not in
    // the one made for this frame.
    EXPECT_TRUE(handler->Execute("commitArrayBuffer", nullptr, {freeBuffer, CefV8Value::CreateBool(true)}, retval,
                                 exception));
    ASSERT_TRUE(retval && retval->IsBool()) << url;
    EXPECT_EQ(retval->GetBoolValue(), c.commits) << url;
    if (!c.commits) {
      EXPECT_TRUE(sectionOpen()) << url << ": nothing closed";
      EXPECT_TRUE(fpwin::viewFlushes().empty()) << url << ": nothing flushed";
    }
    ASSERT_TRUE(cef_test_driver::ReleaseV8Context(context));
  }
  EXPECT_FALSE(sectionOpen()) << "closed by the free frame's commit";
  section_ = nullptr;
  // As long as this reference exists, the collection in forgetBuffer could not free the buffer.
  freeBuffer = nullptr;
  forgetBuffer();

  // The frame's next document has no mark: its functions work again.
  makeSection();
  main->navigate("https://free.test/next");
  // No mark was set since the last document, so reporting the new one lifts the restriction from
  // the frame. The frame object is the same as before.
  restricted_->OnDocumentCreated(main.get());
  CefRefPtr<CefV8Context> next = cef_test_driver::CreateV8Context();
  installPhotoV8Functions(next, main.get(), restricted_);
  // One call shows both functions at work: if the map were still refused, the commit would receive
  // undefined and answer "false".
  EXPECT_EQ(evalIn(next, "commitArrayBuffer(map2ArrayBuffer(" + handleText() + ", 4096, false), false)"), "true");
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(next));
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
}

}  // namespace
