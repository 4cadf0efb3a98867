// The render side of page timing on the runtime's engine, in contexts the driver makes in this process
// (which have no frame): the function's attributes, its answers to wrong use, the timing script calling
// it, and the message it sends from a frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include/cef_process_message.h"
#include "reports/page_timing_script.h"
#include "reports/page_timing_v8.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/bridge/v8_context_fixture.h"

namespace {

// A frame of the render process that keeps what it sends; one that is gone answers IsValid false.
class SendingFrame : public TestCefFrame {
 public:
  explicit SendingFrame(bool valid = true) : valid_(valid) {}
  bool IsValid() override { return valid_; }
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    sent.push_back({target, message});
  }
  struct Sent {
    CefProcessId target;
    CefRefPtr<CefProcessMessage> message;
  };
  std::vector<Sent> sent;

 private:
  const bool valid_;
};

class PageTimingV8Test : public InV8Context {
 protected:
  void TearDown() override {
    // Entered after the test's own context: it exits first.
    if (other_) {
      EXPECT_TRUE(other_->Exit());
      EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other_));
    }
    InV8Context::TearDown();
  }

  CefRefPtr<CefV8Context> other_;
};

TEST_F(PageTimingV8Test, FunctionIsReadOnlyHiddenAndUndeletable) {
  installPerfV8Function(context_);
  const struct {
    const char* script;
    const char* expected;
  } probes[] = {
      {"typeof cefPagePerf", "function"},
      {"cefPagePerf.name", "cefPagePerf"},
      {"JSON.stringify(Object.getOwnPropertyDescriptor(this, 'cefPagePerf'))",
       "{\"writable\":false,\"enumerable\":false,\"configurable\":false}"},
      {"this.cefPagePerf = null; typeof cefPagePerf", "function"},
      {"String(delete this.cefPagePerf) + typeof cefPagePerf", "falsefunction"},
      {"var names = []; for (var k in this) names.push(k); String(names.indexOf('cefPagePerf'))", "-1"},
      {"String(Object.keys(this).indexOf('cefPagePerf'))", "-1"},
  };
  for (const auto& p : probes) EXPECT_EQ(eval(p.script), p.expected) << p.script;
}

TEST_F(PageTimingV8Test, EachContextGetsItsOwnFunctionWhicheverIsEntered) {
  other_ = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other_);
  ASSERT_TRUE(other_->Enter());  // the current context is not the one installed into
  installPerfV8Function(context_);
  EXPECT_EQ(eval("typeof cefPagePerf", other_), "undefined");
  EXPECT_EQ(eval("typeof cefPagePerf + ':' + (cefPagePerf instanceof Function)"), "function:true")
      << "the function is of the realm it was installed in";
  installPerfV8Function(other_);
  EXPECT_EQ(eval("typeof cefPagePerf", other_), "function");
  installPerfV8Function(nullptr);  // nothing to install into
}

TEST_F(PageTimingV8Test, AContextNoLongerValidGetsNothingAndIsNotCalled) {
  CefRefPtr<CefV8Context> gone = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(gone);
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(gone));
  ASSERT_FALSE(gone->IsValid());
  installPerfV8Function(gone);
  EXPECT_EQ(invalidCalls_.since(), 0) << "CEF: do not call any other methods if IsValid returns false";
  EXPECT_EQ(eval("typeof cefPagePerf"), "undefined");
}

// The context of a frame's document: the call sends from that frame, unless the frame is gone.
TEST_F(PageTimingV8Test, ACallSendsTheTextFromTheContextsFrameAndNothingFromAFrameThatIsGone) {
  installPerfV8Function(context_);
  CefRefPtr<SendingFrame> frame = new SendingFrame;
  ASSERT_TRUE(cef_test_driver::AttachV8Document(context_, nullptr, frame));
  EXPECT_EQ(eval("String(cefPagePerf('{\"timing\":{}}'))"), "undefined");
  ASSERT_EQ(frame->sent.size(), 1u);
  EXPECT_EQ(frame->sent[0].target, PID_BROWSER);
  EXPECT_EQ(frame->sent[0].message->GetName().ToString(), kCefPagePerfMessage);
  EXPECT_EQ(frame->sent[0].message->GetArgumentList()->GetString(0).ToString(), "{\"timing\":{}}");

  CefRefPtr<SendingFrame> gone = new SendingFrame(false);
  ASSERT_TRUE(cef_test_driver::AttachV8Document(context_, nullptr, gone));
  EXPECT_EQ(eval("try { cefPagePerf('{}'); 'no throw'; } catch (e) { e.message; }"), "Invalid frame");
  EXPECT_TRUE(gone->sent.empty()) << "nothing is sent from a frame that is gone";
  EXPECT_EQ(frame->sent.size(), 1u);
}

TEST_F(PageTimingV8Test, WrongUseThrowsIntoThePage) {
  installPerfV8Function(context_);
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {"cefPagePerf()", "cefPagePerf expects a string argument"},
      {"cefPagePerf(42)", "cefPagePerf expects a string argument"},
      {"cefPagePerf(null)", "cefPagePerf expects a string argument"},
      {"cefPagePerf(new String('boxed'))", "cefPagePerf expects a string argument"},
      // A context of this process belongs to no frame.
      {"cefPagePerf('{}')", "Invalid frame"},
      {"cefPagePerf('')", "Invalid frame"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eval(std::string("try { ") + c.call + "; 'no throw'; } catch (e) { e.message; }"), c.message) << c.call;
}

TEST_F(PageTimingV8Test, HandlerDeclinesOtherNamesAndCallsOutsideAContext) {
  CefRefPtr<PerfCefV8Handle> handler = new PerfCefV8Handle;
  CefV8ValueList arguments = {CefV8Value::CreateString("{}")};
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  EXPECT_FALSE(handler->Execute("cefpageperf", nullptr, arguments, retval, exception));
  EXPECT_TRUE(exception.empty());
  ASSERT_TRUE(context_->Exit());
  EXPECT_TRUE(handler->Execute(kCefPagePerfFunction, nullptr, arguments, retval, exception));
  EXPECT_EQ(exception.ToString(), "Invalid V8 context");
  EXPECT_FALSE(retval) << "the call's result is left unset";
  ASSERT_TRUE(context_->Enter());
  arguments.clear();  // the value goes while its context lives
}

TEST_F(PageTimingV8Test, TimingScriptCallsTheFunctionOnlyWhenThePageHasTimings) {
  installPerfV8Function(context_);
  const std::string page =
      "var window = this; var warned = [];"
      "var console = {warn: function (e) { warned.push(e instanceof Error ? e.message : String(e)); }};";
  const struct {
    const char* performance;
    const char* warned;
  } cases[] = {
      {"window.performance = {timing: {navigationStart: 1}};", "Invalid frame"},
      {"window.performance = {};", ""},
      {"", "window.performance is undefined"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(eval(page + c.performance + "'ready'"), "ready");
    EXPECT_EQ(eval(kCefPagePerfScript), "<not a string>") << "the script completes without throwing";
    EXPECT_EQ(eval("warned.join('|')"), c.warned) << c.performance;
    eval("delete window.performance");
  }
}

TEST(PageTimingMessage, CarriesTheTextUnchangedToTheBrowserProcess) {
  const std::string texts[] = {"{\"timing\":{\"navigationStart\":1}}", "", "t\xc3\xa9xt \xf0\x9f\x98\x80"};
  for (const std::string& text : texts) {
    CefRefPtr<SendingFrame> frame = new SendingFrame;
    sendPagePerf(frame, text);
    ASSERT_EQ(frame->sent.size(), 1u) << text;
    EXPECT_EQ(frame->sent[0].target, PID_BROWSER);
    CefRefPtr<CefProcessMessage> message = frame->sent[0].message;
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetName().ToString(), "CefProcessMessage_CefPagePerf");
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    ASSERT_EQ(arguments->GetSize(), 1u);
    EXPECT_EQ(arguments->GetType(0), VTYPE_STRING);
    EXPECT_EQ(arguments->GetString(0).ToString(), text);
  }
}

}  // namespace
