// The V8 value, context, exception and stack wrappers as the host reaches them, over the runtime's
// JavaScript engine in contexts the driver makes in this process: every value kind, conversions and
// the variant record, properties whose attributes the engine enforces, arrays, functions, Eval,
// Enter/Exit, user data, uncaught exceptions' stacks, and the calls CEF refuses.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/task_api.h"
#include "bridge/v8.h"
#include "bridge/wrapper_factories.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_render_process_handler.h"
#include "test_host_object.h"
#include "test_v8_objects.h"
#include "testing/cef_test_driver.h"
#include "v8_context_fixture.h"

// Readable failures.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using Value = XJSComPtr<IJSApiCefV8Value>;

// A pointer the call under test must not touch.
template <class I>
I* unwritten() {
  return reinterpret_cast<I*>(static_cast<uintptr_t>(0x5a5a5a5a));
}

class V8WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cefContext_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(cefContext_);
    ASSERT_EQ(wrapCefV8Context(cefContext_, context_.put()), S_OK);
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
  }
  void TearDown() override {
    context_.reset();
    if (!cefContext_) return;
    while (cefContext_->Exit()) {
    }
    EXPECT_TRUE(cef_test_driver::ReleaseV8Context(cefContext_));
    cefContext_ = nullptr;
    cef_test_driver::CollectV8Garbage();
    expectNoInvalidV8Calls(invalidCalls_);
  }

  // The completion value of code, through the context wrapper; fails the test when it throws.
  Value eval(const QString& code) {
    Value result;
    XJSComPtr<IJSApiCefV8Exception> exception;
    EXPECT_TRUE(context_->Eval(code, "test.js", 1, result.put(), exception.put()))
        << code.toStdString() << ": " << (exception ? exception->GetMessage().toStdString() : "");
    return result;
  }
  QString evalString(const QString& code) {
    Value v = eval(code);
    return v && v->IsString() ? v->GetStringValue() : "<not a string>";
  }
  Value global() {
    Value g;
    EXPECT_EQ(context_->GetGlobal(g.put()), S_OK);
    return g;
  }
  // Promise jobs run once no context is entered, as when a page's task ends.
  void runJobs() {
    ASSERT_TRUE(context_->Exit());
    ASSERT_TRUE(context_->Enter());
  }
  static Value wrap(CefRefPtr<CefV8Value> value) {
    Value out;
    wrapCefV8Value(value, out.put());
    return out;
  }

  CefRefPtr<CefV8Context> cefContext_;
  XJSComPtr<IJSApiCefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;  // since() takes those a test makes on purpose
};

struct KindCase {
  const char* script;
  // One letter per predicate, '.' where it must answer false: undefined null bool int uint double
  // date string object array function promise ('?' in a result: true where false is due).
  const char* kinds;
};

TEST_F(V8WrapperTest, EachKindAnswersItsOwnPredicatesThroughTheWrapper) {
  const KindCase cases[] = {
      {"undefined", "U..........."},           {"null", ".N.........."},       {"true", "..B........."},
      {"42", "...IUD......"},                  {"-7", "...IUD......"},         {"3000000000", "...IUD......"},
      {"1.5", ".....D......"},                 {"new Date(0)", "......D.O..."}, {"'text'", ".......S...."},
      {"({a: 1})", "........O..."},            {"[1, 2]", "........OA.."}, {"(function f() {})", "........O.F."},
      {"Promise.resolve(1)", "........O..P"},
  };
  for (const KindCase& c : cases) {
    Value v = eval(c.script);
    ASSERT_TRUE(v) << c.script;
    EXPECT_TRUE(v->IsValid()) << c.script;
    const bool got[] = {v->IsUndefined(), v->IsNull(), v->IsBool(),   v->IsInt(),   v->IsUInt(),     v->IsDouble(),
                        v->IsDate(),      v->IsString(), v->IsObject(), v->IsArray(), v->IsFunction(), v->IsPromise()};
    std::string answer;
    for (size_t i = 0; i < sizeof(got); ++i) answer += got[i] ? (c.kinds[i] == '.' ? '?' : c.kinds[i]) : '.';
    EXPECT_EQ(answer, c.kinds) << c.script;
  }
}

TEST_F(V8WrapperTest, ValuesConvertToTheHostsTypes) {
  EXPECT_EQ(eval("-7")->GetIntValue(), -7);
  EXPECT_EQ(eval("3000000000")->GetUIntValue(), 3000000000u);
  EXPECT_DOUBLE_EQ(eval("1.25")->GetDoubleValue(), 1.25);
  EXPECT_TRUE(eval("true")->GetBoolValue());
  EXPECT_FALSE(eval("false")->GetBoolValue());
  // Text outside the BMP and an embedded NUL survive the crossing.
  EXPECT_EQ(evalString("'h\\u00e9\\ud83d\\ude00\\u0000z'"), QString::fromUtf8("h\xc3\xa9\xf0\x9f\x98\x80") + QChar(0) + "z");
  EXPECT_EQ(eval("(function namedOne() {})")->GetFunctionName(), "namedOne");

  // Monday 3 February 2020, 04:05:06.007 UTC.
  const JSApiCefTime date = eval("new Date(Date.UTC(2020, 1, 3, 4, 5, 6, 7))")->GetDateValue();
  const int fields[] = {date.year, date.month, date.day_of_week, date.day_of_month,
                        date.hour, date.minute, date.second, date.millisecond};
  const int expected[] = {2020, 2, 1, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;
  // Not a date: the record stays zero-filled.
  const JSApiCefTime none = eval("1")->GetDateValue();
  EXPECT_EQ(none.year, 0);
  EXPECT_EQ(none.month, 0);
}

// A record's state before GetVariantValue.
enum class Preset { Empty, Int, OwnedString };

struct VariantCase {
  const char* script;
  Preset preset;
  bool written;
  VARIANT_BOOL boolVal;  // when written
};

TEST_F(V8WrapperTest, GetVariantValueStoresOnlyABoolAndClearsTheRecordFirst) {
  const VariantCase cases[] = {
      {"true", Preset::Empty, true, VARIANT_TRUE},  {"false", Preset::Empty, true, VARIANT_FALSE},
      {"true", Preset::Int, true, VARIANT_TRUE},    {"false", Preset::OwnedString, true, VARIANT_FALSE},
      {"1", Preset::Int, false, 0},                 {"'true'", Preset::OwnedString, false, 0},
      {"undefined", Preset::Empty, false, 0},       {"({})", Preset::Int, false, 0},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.script);
    JSApiVariant record;
    if (c.preset == Preset::Int) {
      record.variant.vt = VT_I4;
      record.variant.lVal = 77;
    } else if (c.preset == Preset::OwnedString) {
      ASSERT_EQ(record.SetString(L"held", 4), S_OK);
    }
    std::weak_ptr<std::remove_pointer_t<BSTR>> string = record.stringOwner;
    const VARTYPE before = record.variant.vt;

    EXPECT_EQ(eval(c.script)->GetVariantValue(&record), S_OK);
    if (c.written) {
      EXPECT_EQ(record.variant.vt, VT_BOOL);
      EXPECT_EQ(record.variant.boolVal, c.boolVal);
      EXPECT_TRUE(string.expired()) << "the string the record held is released";
      EXPECT_FALSE(record.stringOwner);
    } else {
      EXPECT_EQ(record.variant.vt, before);
      if (c.preset == Preset::Int) EXPECT_EQ(record.variant.lVal, 77);
      if (c.preset == Preset::OwnedString) EXPECT_FALSE(string.expired()) << "an untouched record keeps its string";
    }
  }
  EXPECT_EQ(eval("true")->GetVariantValue(nullptr), E_POINTER);
}

struct AttributeCase {
  int32_t attribute;
  // After the script assigns, enumerates and deletes: "written,enumerated,deleted".
  const char* seen;
};

TEST_F(V8WrapperTest, PropertyAttributesAreEnforcedByTheEngine) {
  const AttributeCase cases[] = {
      {0, "true,true,true"}, {1, "false,true,true"}, {2, "true,false,true"},
      {4, "true,true,false"}, {7, "false,false,false"},
  };
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.attribute);
    Value object = eval("globalThis.o = {}; o");
    Value one = eval("1");
    ASSERT_TRUE(object->SetValue("p", one.get(), c.attribute));
    EXPECT_EQ(evalString("(function () { o.p = 2; const w = o.p === 2; const e = Object.keys(o).includes('p');"
                         " delete o.p; return [w, e, !('p' in o)].join(); })()"),
              c.seen);
  }
  // The host's own writes meet the same attributes; CEF answers true for a read-only property
  // ("even though assignment failed"), whichever attributes the host asks for.
  Value object = eval("globalThis.r = {}; r");
  ASSERT_TRUE(object->SetValue("fixed", eval("1").get(), 7));
  EXPECT_TRUE(object->SetValue("fixed", eval("2").get(), 0));
  EXPECT_TRUE(object->SetValue("fixed", eval("3").get(), 1));
  Value read;
  ASSERT_EQ(object->GetValue(QString("fixed"), read.put()), S_OK);
  EXPECT_EQ(read->GetIntValue(), 1) << "the property kept its value";
}

TEST_F(V8WrapperTest, PropertiesAreReadWrittenAndListedByKeyAndIndex) {
  Value object = eval("({a: 1, b: 'two'})");
  EXPECT_TRUE(object->HasValue("a"));
  EXPECT_FALSE(object->HasValue("missing"));
  ASSERT_TRUE(object->SetValue("c", eval("3.5").get(), 0));
  std::vector<QString> keys = {"first"};
  EXPECT_TRUE(object->GetKeys(&keys));
  EXPECT_EQ(keys, (std::vector<QString>{"first", "a", "b", "c"})) << "names are appended";
  EXPECT_FALSE(object->GetKeys(nullptr));

  Value b;
  EXPECT_EQ(object->GetValue(QString("b"), b.put()), S_OK);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetStringValue(), "two");
  EXPECT_EQ(object->GetValue(QString("b"), nullptr), E_POINTER);

  Value array = eval("globalThis.arr = [10, 20]; arr");
  EXPECT_TRUE(array->IsArray());
  EXPECT_EQ(array->GetArrayLength(), 2);
  ASSERT_TRUE(array->SetValue(int32_t(3), eval("'x'").get()));
  EXPECT_EQ(array->GetArrayLength(), 4);
  Value element;
  EXPECT_EQ(array->GetValue(int32_t(1), element.put()), S_OK);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->GetIntValue(), 20);
  EXPECT_EQ(evalString("arr.join('|')"), "10|20||x");
  EXPECT_FALSE(array->SetValue(int32_t(0), nullptr)) << "no value to store";
}

TEST_F(V8WrapperTest, IsSameComparesTheUnderlyingValues) {
  Value first = global();
  Value second = global();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get()) << "each GetGlobal is a wrapper of its own";
  EXPECT_TRUE(first->IsSame(second.get()));
  EXPECT_FALSE(first->IsSame(eval("({})").get()));
  EXPECT_FALSE(first->IsSame(nullptr));
  TestHostUnknown foreign;
  EXPECT_FALSE(first->IsSame(reinterpret_cast<IJSApiCefV8Value*>(static_cast<IUnknown*>(&foreign))));
  EXPECT_EQ(foreign.refs(), 1u);
}

TEST_F(V8WrapperTest, FunctionsRunWithArgumentsAndReceiverAndReportWhatTheyThrow) {
  Value add = eval("(function (a, b) { return this.tag + ':' + (a + b); })");
  Value receiver = eval("({tag: 'self'})");
  Value one = eval("1"), two = eval("2");
  Value result;
  EXPECT_EQ(add->ExecuteFunctionWithContext(nullptr, receiver.get(), {one.get(), two.get()}, result.put()), S_OK);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetStringValue(), "self:3");
  EXPECT_FALSE(add->HasException());

  Value thrower = eval("(function () { throw new Error('no way'); })");
  IJSApiCefV8Value* untouched = unwritten<IJSApiCefV8Value>();
  EXPECT_EQ(thrower->ExecuteFunctionWithContext(nullptr, nullptr, {}, &untouched), S_OK);
  EXPECT_EQ(untouched, unwritten<IJSApiCefV8Value>()) << "a call that threw writes no result";
  EXPECT_TRUE(thrower->HasException());

  Value notAFunction = eval("({})");
  EXPECT_EQ(notAFunction->ExecuteFunctionWithContext(nullptr, nullptr, {}, &untouched), S_OK);
  EXPECT_EQ(untouched, unwritten<IJSApiCefV8Value>());
  EXPECT_EQ(add->ExecuteFunctionWithContext(nullptr, nullptr, {}, nullptr), E_POINTER);
}

TEST_F(V8WrapperTest, FunctionsRunInTheContextGivenOrTheCurrentOne) {
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  XJSComPtr<IJSApiCefV8Context> otherWrapper;
  ASSERT_EQ(wrapCefV8Context(other, otherWrapper.put()), S_OK);
  Value result;
  ASSERT_TRUE(otherWrapper->Eval("globalThis.where = 'other'", "", 1, result.put(), nullptr));
  eval("globalThis.where = 'home'");
  // Without a receiver this is the global of the context the function runs in.
  Value where = eval("(function () { return this.where; })");

  Value inCurrent, inOther;
  EXPECT_EQ(where->ExecuteFunctionWithContext(nullptr, nullptr, {}, inCurrent.put()), S_OK);
  EXPECT_EQ(where->ExecuteFunctionWithContext(otherWrapper.get(), nullptr, {}, inOther.put()), S_OK);
  ASSERT_TRUE(inCurrent && inOther);
  EXPECT_EQ(inCurrent->GetStringValue(), "home");
  EXPECT_EQ(inOther->GetStringValue(), "other");
  result.reset();
  inOther.reset();
  otherWrapper.reset();
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));
}

// A function of the test that counts the calls CEF gets.
class CountingFunction : public TestV8Value {
 public:
  bool IsFunction() override { return true; }
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value>, const CefV8ValueList&) override {
    ++calls;
    return this;
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context>, CefRefPtr<CefV8Value>,
                                                   const CefV8ValueList&) override {
    ++calls;
    return this;
  }
  int calls = 0;
};

TEST_F(V8WrapperTest, AnArgumentListWithANullOrForeignElementNeverReachesCef) {
  CefRefPtr<CountingFunction> cef = new CountingFunction;
  Value function = wrap(cef);
  Value valid = eval("1");
  TestHostUnknown foreign;
  auto* foreignValue = reinterpret_cast<IJSApiCefV8Value*>(static_cast<IUnknown*>(&foreign));
  const std::vector<IJSApiCefV8Value*> refused[] = {{nullptr}, {valid.get(), nullptr}, {foreignValue, valid.get()}};
  for (const auto& arguments : refused) {
    IJSApiCefV8Value* untouched = unwritten<IJSApiCefV8Value>();
    EXPECT_EQ(function->ExecuteFunctionWithContext(nullptr, nullptr, arguments, &untouched), S_OK);
    EXPECT_EQ(untouched, unwritten<IJSApiCefV8Value>());
  }
  EXPECT_EQ(cef->calls, 0);
  EXPECT_EQ(foreign.refs(), 1u);
  Value result;
  EXPECT_EQ(function->ExecuteFunctionWithContext(nullptr, nullptr, {valid.get()}, result.put()), S_OK);
  EXPECT_EQ(cef->calls, 1);
  EXPECT_TRUE(result);
}

TEST_F(V8WrapperTest, EvalWritesTheResultOrANewExceptionAndLeavesTheOther) {
  Value result;
  IJSApiCefV8Exception* noException = unwritten<IJSApiCefV8Exception>();
  EXPECT_TRUE(context_->Eval("6 * 7", "calc.js", 1, result.put(), &noException));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetIntValue(), 42);
  EXPECT_EQ(noException, unwritten<IJSApiCefV8Exception>());

  IJSApiCefV8Value* noResult = unwritten<IJSApiCefV8Value>();
  IJSApiCefV8Exception* exception = nullptr;
  EXPECT_FALSE(context_->Eval("var x = 1;\nthrow new TypeError('bad input');", "page.js", 10, &noResult, &exception));
  EXPECT_EQ(noResult, unwritten<IJSApiCefV8Value>());
  ASSERT_NE(exception, nullptr);
  EXPECT_TRUE(exception->GetMessage().contains("bad input")) << exception->GetMessage().toStdString();
  EXPECT_EQ(exception->GetScriptResourceName(), "page.js");
  EXPECT_EQ(exception->GetLineNumber(), 11);
  EXPECT_TRUE(exception->GetSourceLine().contains("throw new TypeError")) << exception->GetSourceLine().toStdString();
  EXPECT_GE(exception->GetEndColumn(), exception->GetStartColumn());
  EXPECT_GE(exception->GetEndPosition(), exception->GetStartPosition());
  EXPECT_EQ(exception->Release(), 0u) << "the exception wrapper carries the one reference of its receiver";

  // A syntax error is not run.
  EXPECT_FALSE(context_->Eval("function (", "", 1, nullptr, nullptr));
}

TEST_F(V8WrapperTest, EnterAndExitFollowCefsCurrentAndEnteredContexts) {
  ASSERT_TRUE(context_->Exit());
  EXPECT_FALSE(CefV8Context::InContext());
  EXPECT_FALSE(context_->Exit()) << "an Exit without its Enter";
  EXPECT_EQ(CefV8Value::CreateInt(1), nullptr) << "outside a context CEF makes no value";

  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  XJSComPtr<IJSApiCefV8Context> otherWrapper;
  ASSERT_EQ(wrapCefV8Context(other, otherWrapper.put()), S_OK);
  EXPECT_TRUE(context_->Enter());
  EXPECT_TRUE(otherWrapper->Enter());
  EXPECT_TRUE(CefV8Context::InContext());
  EXPECT_TRUE(CefV8Context::GetEnteredContext()->IsSame(other));
  EXPECT_TRUE(otherWrapper->Exit());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(cefContext_));
  EXPECT_TRUE(context_->IsSame(context_.get()));
  EXPECT_FALSE(context_->IsSame(otherWrapper.get()));
  EXPECT_FALSE(context_->IsSame(nullptr));

  // A wrapper kept after its context was released answers as CEF does.
  otherWrapper->Enter();
  otherWrapper->Exit();
  EXPECT_TRUE(otherWrapper->IsValid());
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));
  EXPECT_FALSE(otherWrapper->IsValid());
  // A host that calls on all the same reaches CEF, which answers empty (the driver counts the calls).
  EXPECT_FALSE(otherWrapper->Enter());
  IJSApiCefV8Value* global = unwritten<IJSApiCefV8Value>();
  EXPECT_EQ(otherWrapper->GetGlobal(&global), S_OK);
  EXPECT_EQ(global, unwritten<IJSApiCefV8Value>());
  EXPECT_EQ(invalidCalls_.since(), 2);
}

TEST_F(V8WrapperTest, DriverContextsHaveNoBrowserFrameOrRunnerToWrap) {
  IJSApiCefBrowser* browser = unwritten<IJSApiCefBrowser>();
  IJSApiCefFrame* frame = unwritten<IJSApiCefFrame>();
  EXPECT_EQ(context_->GetBrowser(&browser), S_OK);
  EXPECT_EQ(context_->GetFrame(&frame), S_OK);
  EXPECT_EQ(browser, unwritten<IJSApiCefBrowser>());
  EXPECT_EQ(frame, unwritten<IJSApiCefFrame>());
  XJSComPtr<IJSApiCefTaskRunner> runner;
  EXPECT_EQ(context_->GetTaskRunner(runner.put()), S_OK);
  if (runner) EXPECT_TRUE(runner->BelongsToCurrentThread());
}

TEST_F(V8WrapperTest, UserDataHoldsTheHostObjectUntilReplacedOrTheValueGoes) {
  TestHostUnknown data;
  {
    Value object = wrap(CefV8Value::CreateObject(nullptr, nullptr));
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->SetUserData(&data));
    EXPECT_EQ(data.refs(), 2u) << "the holder's one reference";

    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    EXPECT_EQ(object->GetUserData(&first), S_OK);
    EXPECT_EQ(object->GetUserData(&second), S_OK);
    EXPECT_EQ(first, &data);
    EXPECT_EQ(second, &data);
    EXPECT_EQ(data.refs(), 4u) << "one more reference per GetUserData";
    first->Release();
    second->Release();

    // Reached again from script, the same object carries the same user data.
    ASSERT_TRUE(global()->SetValue("made", object.get(), 0));
    IUnknown* again = nullptr;
    EXPECT_EQ(eval("made")->GetUserData(&again), S_OK);
    EXPECT_EQ(again, &data);
    again->Release();

    EXPECT_TRUE(object->SetUserData(nullptr));
    EXPECT_EQ(data.refs(), 1u) << "removing the user data gives its reference back";
    IUnknown* none = unwritten<IUnknown>();
    EXPECT_EQ(object->GetUserData(&none), S_OK);
    EXPECT_EQ(none, unwritten<IUnknown>());

    ASSERT_TRUE(object->SetUserData(&data));
    eval("delete globalThis.made");
  }
  EXPECT_EQ(eval("({})")->SetUserData(&data), false) << "CEF keeps user data only on objects made through it";
  // The engine drops the object, and with it the holder.
  cef_test_driver::CollectV8Garbage();
  EXPECT_EQ(data.refs(), 1u);
}

// User data that another part of the process attached through CEF.
class ForeignUserData : public CefBaseRefCounted {
 public:
  IMPLEMENT_REFCOUNTING(ForeignUserData);
};

TEST_F(V8WrapperTest, UserDataNotMadeByTheLibraryIsNotTakenForAHostObject) {
  CefRefPtr<CefV8Value> cef = CefV8Value::CreateObject(nullptr, nullptr);
  ASSERT_TRUE(cef->SetUserData(new ForeignUserData));
  IUnknown* data = unwritten<IUnknown>();
  EXPECT_EQ(wrap(cef)->GetUserData(&data), S_OK);
  EXPECT_EQ(data, unwritten<IUnknown>());
}

TEST_F(V8WrapperTest, PromisesAreSettledByTheHost) {
  struct Case {
    bool resolve;
    const char* seen;
  } cases[] = {{true, "resolved:5"}, {false, "rejected:Error: refused"}};
  for (const Case& c : cases) {
    Value promise = wrap(CefV8Value::CreatePromise());
    ASSERT_TRUE(promise);
    EXPECT_TRUE(promise->IsPromise());
    ASSERT_TRUE(global()->SetValue("p", promise.get(), 0));
    eval("globalThis.seen = ''; p.then(v => { seen = 'resolved:' + v; }, e => { seen = 'rejected:' + e; })");
    if (c.resolve)
      EXPECT_EQ(promise->ResolvePromise(eval("5").get()), S_OK);
    else
      EXPECT_EQ(promise->RejectPromise("refused"), S_OK);
    runJobs();
    EXPECT_EQ(evalString("seen"), c.seen);
    // Settled once: CEF refuses, the wrapper still answers S_OK, and script sees no change.
    EXPECT_EQ(promise->RejectPromise("again"), S_OK);
    EXPECT_EQ(promise->ResolvePromise(eval("6").get()), S_OK);
    runJobs();
    EXPECT_EQ(evalString("seen"), c.seen);
  }
  Value notAPromise = eval("1");
  EXPECT_EQ(notAPromise->ResolvePromise(nullptr), S_OK);
  EXPECT_EQ(notAPromise->RejectPromise("x"), S_OK);
}

// Keeps what the engine reports for an uncaught exception, wrapped as the host gets it.
class UncaughtRecorder : public CefRenderProcessHandler {
 public:
  void OnUncaughtException(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>,
                           CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stack) override {
    wrapCefV8Exception(exception, this->exception.put());
    wrapCefV8StackTrace(stack, this->stack.put());
  }
  XJSComPtr<IJSApiCefV8Exception> exception;
  XJSComPtr<IJSApiCefV8StackTrace> stack;
  IMPLEMENT_REFCOUNTING(UncaughtRecorder);
};

TEST_F(V8WrapperTest, AnUncaughtExceptionReachesTheHostWithItsStack) {
  CefRefPtr<UncaughtRecorder> recorder = new UncaughtRecorder;
  const std::string page =
      "function inner() {\n"
      "  throw new Error('deep');\n"
      "}\n"
      "function outer() { inner(); }\n"
      "outer();\n";
  EXPECT_FALSE(cef_test_driver::RunV8Script(cefContext_, page, "https://page.example/app.js", 1, recorder));
  ASSERT_TRUE(recorder->exception);
  ASSERT_TRUE(recorder->stack);
  EXPECT_TRUE(recorder->exception->GetMessage().contains("deep"));
  EXPECT_EQ(recorder->exception->GetLineNumber(), 2);

  IJSApiCefV8StackTrace* stack = recorder->stack.get();
  EXPECT_TRUE(stack->IsValid());
  ASSERT_GE(stack->GetFrameCount(), 3);
  struct Expected {
    const char* function;
    int line;
  } expected[] = {{"inner", 2}, {"outer", 4}, {"", 5}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    XJSComPtr<IJSApiCefV8StackFrame> frame;
    ASSERT_EQ(stack->GetFrame(i, frame.put()), S_OK);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsValid());
    EXPECT_EQ(frame->GetFunctionName(), expected[i].function);
    EXPECT_EQ(frame->GetLineNumber(), expected[i].line);
    EXPECT_GT(frame->GetColumn(), 0);
    EXPECT_EQ(frame->GetScriptName(), "https://page.example/app.js");
    EXPECT_EQ(frame->GetScriptNameOrSourceURL(), "https://page.example/app.js");
    EXPECT_FALSE(frame->IsEval());
    EXPECT_FALSE(frame->IsConstructor());
    EXPECT_EQ(frame->AddRef(), 2u) << "a frame wrapper is new, with its receiver's reference";
    frame->Release();
  }
  for (int index : {-1, stack->GetFrameCount()}) {
    IJSApiCefV8StackFrame* frame = unwritten<IJSApiCefV8StackFrame>();
    EXPECT_EQ(stack->GetFrame(index, &frame), S_OK);
    EXPECT_EQ(frame, unwritten<IJSApiCefV8StackFrame>()) << index;
  }
}

TEST_F(V8WrapperTest, CallsOffTheEngineThreadAreRefusedAsCefRefusesThem) {
  Value object = eval("globalThis.shared = {k: 1}; shared");
  Value one = eval("1");
  struct Seen {
    bool valueValid = true, contextValid = true, set = true, has = true, entered = true, evaluated = true;
    bool wroteValue = false, wroteResult = false;
  } seen;
  std::thread other([&] {
    seen.valueValid = object->IsValid();
    seen.contextValid = context_->IsValid();
    seen.set = object->SetValue("k", one.get(), 0);
    seen.has = object->HasValue("k");
    IJSApiCefV8Value* got = unwritten<IJSApiCefV8Value>();
    object->GetValue(QString("k"), &got);
    seen.wroteValue = got != unwritten<IJSApiCefV8Value>();
    seen.entered = context_->Enter();
    IJSApiCefV8Value* result = unwritten<IJSApiCefV8Value>();
    seen.evaluated = context_->Eval("1", "", 1, &result, nullptr);
    seen.wroteResult = result != unwritten<IJSApiCefV8Value>();
  });
  other.join();
  EXPECT_FALSE(seen.valueValid);
  EXPECT_FALSE(seen.contextValid);
  EXPECT_FALSE(seen.set);
  EXPECT_FALSE(seen.has);
  EXPECT_FALSE(seen.wroteValue);
  EXPECT_FALSE(seen.entered);
  EXPECT_FALSE(seen.evaluated);
  EXPECT_FALSE(seen.wroteResult);
  EXPECT_EQ(invalidCalls_.since(), 5) << "after IsValid false, each call reached CEF";
  // On its own thread the same objects still work.
  EXPECT_TRUE(object->HasValue("k"));
}

TEST_F(V8WrapperTest, ObjectsAreReachedOnlyInsideAContext) {
  Value object = eval("({k: 1})");
  ASSERT_TRUE(context_->Exit());
  IJSApiCefV8Value* got = unwritten<IJSApiCefV8Value>();
  EXPECT_EQ(object->GetValue(QString("k"), &got), S_OK);
  EXPECT_EQ(got, unwritten<IJSApiCefV8Value>());
  EXPECT_FALSE(object->HasValue("k"));
  std::vector<QString> keys;
  EXPECT_FALSE(object->GetKeys(&keys));
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(context_->Enter());
  EXPECT_TRUE(object->HasValue("k"));
}

// The build's additions answer distinct values, so that the host's order of them shows.
class NumberedExtensions : public TestV8Value {
 public:
  explicit NumberedExtensions(bool firstIsTrue) : first_(firstIsTrue) {}
  bool V8ValueExtension1() override { return first_; }
  bool V8ValueExtension2() override { return !first_; }
  int32 V8ValueExtension3() override { return 3; }
  int32 V8ValueExtension4() override { return 4; }
  int32 V8ValueExtension5() override { return 5; }
  int32 V8ValueExtension6() override { return 6; }
  int32 V8ValueExtension7() override { return 7; }
  int32 V8ValueExtension8() override { return 8; }

 private:
  const bool first_;
};

TEST(V8ValueWrapperExtensions, SlotsReachTheBuildsAdditionsInTheHostsOrder) {
  for (bool firstIsTrue : {true, false}) {
    SCOPED_TRACE(firstIsTrue);
    Value value;
    ASSERT_EQ(wrapCefV8Value(new NumberedExtensions(firstIsTrue), value.put()), S_OK);
    EXPECT_EQ(value->V8ValueExtension1(), firstIsTrue);
    EXPECT_EQ(value->V8ValueExtension2(), 3);
    EXPECT_EQ(value->V8ValueExtension3(), !firstIsTrue);
    EXPECT_EQ(value->V8ValueExtension4(), 4);
    EXPECT_EQ(value->V8ValueExtension5(), 7);
    EXPECT_EQ(value->V8ValueExtension6(), 8);
  }
}

}  // namespace
