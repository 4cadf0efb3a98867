// CEF's V8 classes on the runtime's JavaScript engine, in a context the driver makes in this
// process: values of every kind, native functions, accessors, interceptors, attributes, array
// buffers, promises, exceptions and stacks, and the thread and context checks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_frame.h"
#include "include/cef_v8.h"
#include "testing/cef_test_driver.h"

namespace {

class V8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = cef_test_driver::CreateV8Context();
    ASSERT_TRUE(context_);
    ASSERT_TRUE(context_->Enter());
  }
  void TearDown() override {
    if (context_) {
      EXPECT_TRUE(context_->Exit());
      EXPECT_TRUE(cef_test_driver::ReleaseV8Context(context_));
    }
    EXPECT_EQ(invalidCallsSince(), 0) << "calls on invalid V8 objects the test did not expect";
  }

  // Calls on invalid V8 objects since the last look (the test made them on purpose).
  int invalidCallsSince() { return invalidCalls_.since(); }

  // The completion value of code; fails the test when it throws.
  CefRefPtr<CefV8Value> eval(const std::string& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(context_->Eval(code, "test.js", 1, result, exception))
        << code << ": " << (exception ? exception->GetMessage().ToString() : "");
    return result;
  }
  std::string evalString(const std::string& code) {
    CefRefPtr<CefV8Value> v = eval(code);
    return v && v->IsString() ? v->GetStringValue().ToString() : "<not a string>";
  }
  void setGlobal(const std::string& name, CefRefPtr<CefV8Value> value) {
    ASSERT_TRUE(context_->GetGlobal()->SetValue(name, value, V8_PROPERTY_ATTRIBUTE_NONE)) << name;
  }

  CefRefPtr<CefV8Context> context_;
  cef_test_driver::InvalidV8CallCount invalidCalls_;
};

// A handler made of a function.
class Handler : public CefV8Handler {
 public:
  typedef std::function<bool(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                             CefRefPtr<CefV8Value>&, CefString&)>
      Body;
  explicit Handler(Body body) : body_(std::move(body)) {}
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    return body_(name, object, arguments, retval, exception);
  }

 private:
  Body body_;
  IMPLEMENT_REFCOUNTING(Handler);
};

struct KindCase {
  const char* script;
  // One letter per predicate, '.' where it must answer false: undefined null bool int uint double
  // date string object array arraybuffer function promise ('?' in a result: true where false is due).
  const char* kinds;
};

TEST_F(V8Test, EachKindOfScriptValueAnswersItsOwnPredicates) {
  const KindCase cases[] = {
      {"undefined", "U............"}, {"null", ".N..........."},          {"true", "..B.........."},
      {"42", "...IUD......."},        {"-7", "...IUD......."},          {"3000000000", "...IUD......."},
      {"1.5", ".....D......."},       {"new Date(0)", "......D.O...."}, {"'text'", ".......S....."},
      {"({a: 1})", "........O...."},  {"[1, 2]", "........OA..."},      {"new ArrayBuffer(8)", "........O.B.."},
      {"(function f() {})", "........O..F."}, {"Promise.resolve(1)", "........O...P"},
  };
  for (const KindCase& c : cases) {
    CefRefPtr<CefV8Value> v = eval(c.script);
    ASSERT_TRUE(v) << c.script;
    const bool got[] = {v->IsUndefined(), v->IsNull(),   v->IsBool(),        v->IsInt(),      v->IsUInt(),
                        v->IsDouble(),    v->IsDate(),   v->IsString(),      v->IsObject(),   v->IsArray(),
                        v->IsArrayBuffer(), v->IsFunction(), v->IsPromise()};
    std::string answer;
    for (size_t i = 0; i < sizeof(got); ++i) answer += got[i] ? (c.kinds[i] == '.' ? '?' : c.kinds[i]) : '.';
    EXPECT_EQ(answer, c.kinds) << c.script;
  }
  EXPECT_EQ(eval("3000000000")->GetUIntValue(), 3000000000u);
  EXPECT_EQ(eval("-7")->GetIntValue(), -7);
  EXPECT_DOUBLE_EQ(eval("1.5")->GetDoubleValue(), 1.5);
  EXPECT_TRUE(eval("true")->GetBoolValue());
  EXPECT_EQ(evalString("'t\\u00e9xt'"), "t\xc3\xa9xt");
}

TEST_F(V8Test, MadeValuesReachScriptAsTheirKind) {
  CefTime date(static_cast<time_t>(86400 * 365));
  struct Made {
    const char* name;
    CefRefPtr<CefV8Value> value;
    const char* probe;  // script that must answer "ok"
  } made[] = {
      {"u", CefV8Value::CreateUndefined(), "u === undefined"},
      {"n", CefV8Value::CreateNull(), "n === null"},
      {"b", CefV8Value::CreateBool(true), "b === true"},
      {"i", CefV8Value::CreateInt(-5), "i === -5"},
      {"ui", CefV8Value::CreateUInt(4000000000u), "ui === 4000000000"},
      {"d", CefV8Value::CreateDouble(0.25), "d === 0.25"},
      {"dt", CefV8Value::CreateDate(date), "dt instanceof Date && dt.getTime() === 86400 * 365 * 1000"},
      {"s", CefV8Value::CreateString("h\xc3\xa9llo"), "s === 'h\\u00e9llo'"},
      {"o", CefV8Value::CreateObject(nullptr, nullptr), "typeof o === 'object' && Object.keys(o).length === 0"},
      {"a", CefV8Value::CreateArray(3), "Array.isArray(a) && a.length === 3"},
  };
  for (const Made& m : made) {
    ASSERT_TRUE(m.value) << m.name;
    setGlobal(m.name, m.value);
    EXPECT_EQ(evalString(std::string("(") + m.probe + ") ? 'ok' : 'no'"), "ok") << m.name;
  }
  EXPECT_EQ(eval("dt")->GetDateValue().GetTimeT(), static_cast<time_t>(86400 * 365));
  EXPECT_TRUE(made[8].value->IsUserCreated());
  EXPECT_FALSE(eval("({})")->IsUserCreated());
  EXPECT_TRUE(eval("o")->IsSame(made[8].value));
  EXPECT_FALSE(eval("({})")->IsSame(made[8].value));
  ASSERT_TRUE(made[9].value->SetValue(1, CefV8Value::CreateString("second")));
  EXPECT_EQ(evalString("a[1]"), "second");
  EXPECT_EQ(made[9].value->GetArrayLength(), 3);
}

TEST_F(V8Test, ObjectPropertiesAndUserData) {
  CefRefPtr<CefV8Value> o = eval("({x: 1, y: 'two', 3: true})");
  std::vector<CefString> keys;
  ASSERT_TRUE(o->GetKeys(keys));
  std::vector<std::string> names;
  for (const CefString& k : keys) names.push_back(k.ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"3", "x", "y"}));
  EXPECT_TRUE(o->HasValue("x"));
  EXPECT_TRUE(o->HasValue(3));
  EXPECT_FALSE(o->HasValue("z"));
  EXPECT_EQ(o->GetValue("y")->GetStringValue().ToString(), "two");
  EXPECT_TRUE(o->DeleteValue("x"));
  EXPECT_FALSE(o->HasValue("x"));

  // User data belongs to objects made here only, and stays with the engine's object.
  class Data : public CefBaseRefCounted {
    IMPLEMENT_REFCOUNTING(Data);
  };
  CefRefPtr<Data> data = new Data;
  EXPECT_FALSE(o->SetUserData(data));
  CefRefPtr<CefV8Value> mine = CefV8Value::CreateObject(nullptr, nullptr);
  ASSERT_TRUE(mine->SetUserData(data));
  setGlobal("mine", mine);
  EXPECT_EQ(eval("mine")->GetUserData().get(), data.get());
}

TEST_F(V8Test, AttributesAreEnforcedByTheEngine) {
  CefRefPtr<CefV8Value> o = CefV8Value::CreateObject(nullptr, nullptr);
  setGlobal("o", o);
  ASSERT_TRUE(o->SetValue("ro", CefV8Value::CreateInt(1), V8_PROPERTY_ATTRIBUTE_READONLY));
  ASSERT_TRUE(o->SetValue("hidden", CefV8Value::CreateInt(2), V8_PROPERTY_ATTRIBUTE_DONTENUM));
  ASSERT_TRUE(o->SetValue("fixed", CefV8Value::CreateInt(3), V8_PROPERTY_ATTRIBUTE_DONTDELETE));
  ASSERT_TRUE(o->SetValue("plain", CefV8Value::CreateInt(4), V8_PROPERTY_ATTRIBUTE_NONE));
  struct Probe {
    const char* script;
    const char* expected;
  } probes[] = {
      {"o.ro = 9; String(o.ro)", "1"},
      {"(function() { 'use strict'; try { o.ro = 9; return 'assigned'; } catch (e) { return e.name; } })()",
       "TypeError"},
      {"Object.keys(o).join(',')", "ro,fixed,plain"},
      {"String(o.hidden)", "2"},
      {"String(delete o.fixed) + o.fixed", "false3"},
      {"String(delete o.plain) + o.plain", "trueundefined"},
      {"o.hidden = 5; String(o.hidden)", "5"},
  };
  for (const Probe& p : probes) EXPECT_EQ(evalString(p.script), p.expected) << p.script;
  EXPECT_EQ(o->GetValue("ro")->GetIntValue(), 1);
}

// CEF's SetValue: "For read-only values this method will return true even though assignment failed";
// its DeleteValue: "For read-only and don't-delete values this method will return true even though
// deletion failed". The engine still keeps the property as it was; other failures answer false.
TEST_F(V8Test, ReadOnlyAndDontDeletePropertiesAnswerTheHostTrueAndStayAsTheyWere) {
  CefRefPtr<CefV8Value> o = eval(
      "globalThis.o = {}; Object.defineProperty(o, 'ro', {value: 1, writable: false, configurable: true});"
      "Object.defineProperty(o, 'fixed', {value: 3, writable: true, configurable: false});"
      "Object.defineProperty(o, 'getter', {get() { return 'got'; }, configurable: false});"
      "Object.defineProperty(o, 'throwing', {set(v) { throw new Error('no ' + v); }});"
      "Object.defineProperty(o, 0, {value: 'zero', writable: false}); o");
  CefRefPtr<CefV8Value> inherits = eval("Object.create(o)");
  CefRefPtr<CefV8Value> seven = CefV8Value::CreateInt(7);
  auto assign = [&](CefRefPtr<CefV8Value> target, const char* key) {
    return target->SetValue(key, seven, V8_PROPERTY_ATTRIBUTE_NONE);
  };
  auto define = [&](const char* key) { return o->SetValue(key, seven, V8_PROPERTY_ATTRIBUTE_READONLY); };
  struct Case {
    const char* what;
    std::function<bool()> call;
    bool answer;
    const char* after;  // script that must answer "ok" afterwards
  } cases[] = {
      {"assign a read-only property", [&] { return assign(o, "ro"); }, true, "o.ro === 1"},
      {"assign a read-only element", [&] { return o->SetValue(0, seven); }, true, "o[0] === 'zero'"},
      {"assign a getter-only property", [&] { return assign(o, "getter"); }, true, "o.getter === 'got'"},
      {"assign a read-only property inherited", [&] { return assign(inherits, "ro"); }, true, "o.ro === 1"},
      {"redefine a fixed read-only property", [&] { return define("getter"); }, true, "o.getter === 'got'"},
      {"delete a don't-delete property", [&] { return o->DeleteValue("fixed"); }, true, "o.fixed === 3"},
      {"delete a read-only element", [&] { return o->DeleteValue(0); }, true, "o[0] === 'zero'"},
      {"delete a read-only property that may be deleted", [&] { return o->DeleteValue("ro"); }, true, "!('ro' in o)"},
      // Not read-only: the define itself is refused (the property cannot be reconfigured).
      {"redefine a fixed writable property", [&] { return define("fixed"); }, false, "o.fixed === 3"},
      {"assign through a setter that throws", [&] { return assign(o, "throwing"); }, false, "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.answer) << c.what;
    EXPECT_EQ(evalString(std::string("(") + c.after + ") ? 'ok' : 'no'"), "ok") << c.what;
  }
  ASSERT_TRUE(o->HasException()) << "the setter's exception";
  EXPECT_EQ(o->GetException()->GetMessage().ToString(), "Uncaught Error: no 7");
  // A proxy that refuses a delete refuses it: nothing says the property is a don't-delete one.
  CefRefPtr<CefV8Value> refusing = eval("new Proxy({p: 1}, {deleteProperty() { return false; }})");
  EXPECT_FALSE(refusing->DeleteValue("p"));
}

TEST_F(V8Test, HandlerCallsFromScriptCarryArgumentsResultAndExceptionsBothWays) {
  std::vector<std::string> seen;
  CefRefPtr<CefV8Value> add = CefV8Value::CreateFunction(
      "add", new Handler([&](const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& args,
                             CefRefPtr<CefV8Value>& retval, CefString& exception) {
        seen.push_back(name.ToString() + "/" + std::to_string(args.size()) + "/" +
                       (object && object->IsObject() && object->HasValue("tag") ? object->GetValue("tag")->GetStringValue().ToString() : "-"));
        if (args.size() != 2 || !args[0]->IsInt() || !args[1]->IsInt()) {
          exception = "add wants two integers";
          return true;
        }
        retval = CefV8Value::CreateInt(args[0]->GetIntValue() + args[1]->GetIntValue());
        return true;
      }));
  ASSERT_TRUE(add);
  EXPECT_EQ(add->GetFunctionName().ToString(), "add");
  EXPECT_TRUE(add->GetFunctionHandler());
  setGlobal("add", add);
  EXPECT_EQ(eval("add(2, 40)")->GetIntValue(), 42);
  EXPECT_EQ(eval("({tag: 'me', add: add}).add(1, 1)")->GetIntValue(), 2);
  EXPECT_EQ(evalString("try { add('x'); 'no throw'; } catch (e) { e instanceof Error ? e.message : 'not an Error'; }"),
            "add wants two integers");
  EXPECT_EQ(seen, (std::vector<std::string>{"add/2/-", "add/2/me", "add/1/-"}));

  // Script into the host: the function's exception, the call's result null.
  CefRefPtr<CefV8Value> thrower = eval("(function thrower(x) { if (x) throw new RangeError('bad ' + x); return 'fine'; })");
  CefRefPtr<CefV8Value> fine = thrower->ExecuteFunction(nullptr, {CefV8Value::CreateInt(0)});
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->GetStringValue().ToString(), "fine");
  EXPECT_FALSE(thrower->HasException());
  EXPECT_FALSE(thrower->ExecuteFunction(nullptr, {CefV8Value::CreateInt(7)}));
  ASSERT_TRUE(thrower->HasException());
  EXPECT_EQ(thrower->GetException()->GetMessage().ToString(), "Uncaught RangeError: bad 7");
  EXPECT_EQ(thrower->GetException()->GetLineNumber(), 1);
  EXPECT_TRUE(thrower->ClearException());
  EXPECT_FALSE(thrower->HasException());

  // A handler that calls back into script with rethrow on passes the script's exception through.
  thrower->SetRethrowExceptions(true);
  setGlobal("relay", CefV8Value::CreateFunction(
                         "relay", new Handler([&](const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
                                                  CefRefPtr<CefV8Value>& retval, CefString&) {
                           retval = thrower->ExecuteFunction(nullptr, args);
                           return true;
                         })));
  EXPECT_EQ(evalString("try { relay(3); 'no throw'; } catch (e) { e.message; }"), "bad 3");
  EXPECT_FALSE(thrower->HasException());
}

TEST_F(V8Test, AccessorsServeTheirProperties) {
  class Accessor : public CefV8Accessor {
   public:
    bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval,
             CefString& exception) override {
      if (name == "broken") {
        exception = "cannot read broken";
        return true;
      }
      retval = CefV8Value::CreateString(name.ToString() + "=" + stored);
      return true;
    }
    bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value,
             CefString&) override {
      stored = name.ToString() + ":" + value->GetStringValue().ToString();
      return true;
    }
    std::string stored = "none";
    IMPLEMENT_REFCOUNTING(Accessor);
  };
  CefRefPtr<Accessor> accessor = new Accessor;
  CefRefPtr<CefV8Value> o = CefV8Value::CreateObject(accessor, nullptr);
  ASSERT_TRUE(o->SetValue("size", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  ASSERT_TRUE(o->SetValue("broken", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  setGlobal("o", o);
  EXPECT_EQ(evalString("o.size"), "size=none");
  EXPECT_EQ(evalString("o.size = 'big'; o.size"), "size=size:big");
  EXPECT_EQ(evalString("try { o.broken; 'read'; } catch (e) { e.message; }"), "cannot read broken");
  EXPECT_EQ(o->GetValue("size")->GetStringValue().ToString(), "size=size:big");
  // Without an accessor there is nothing to serve the property.
  EXPECT_FALSE(CefV8Value::CreateObject(nullptr, nullptr)->SetValue("size", V8_ACCESS_CONTROL_DEFAULT,
                                                                   V8_PROPERTY_ATTRIBUTE_NONE));
}

TEST_F(V8Test, InterceptorServesNamesAndIndicesAndLeavesTheRestToTheObject) {
  class Interceptor : public CefV8Interceptor {
   public:
    bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval,
             CefString& exception) override {
      log += "get " + name.ToString() + ";";
      if (name == "answer") retval = CefV8Value::CreateInt(42);
      if (name == "trap") exception = "no trap";
      return name == "answer" || name == "trap";
    }
    bool Get(int index, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
      log += "get [" + std::to_string(index) + "];";
      if (index != 3) return false;
      retval = CefV8Value::CreateString("three");
      return true;
    }
    bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value,
             CefString&) override {
      log += "set " + name.ToString() + ";";
      if (name != "answer") return false;
      kept = value->GetIntValue();
      return true;
    }
    bool Set(int index, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value>, CefString&) override {
      log += "set [" + std::to_string(index) + "];";
      return false;
    }
    std::string log;
    int kept = 0;
    IMPLEMENT_REFCOUNTING(Interceptor);
  };
  CefRefPtr<Interceptor> interceptor = new Interceptor;
  CefRefPtr<CefV8Value> o = CefV8Value::CreateObject(nullptr, interceptor);
  setGlobal("o", o);
  EXPECT_EQ(eval("o.answer")->GetIntValue(), 42);
  EXPECT_EQ(evalString("o[3]"), "three");
  EXPECT_TRUE(eval("o[4]")->IsUndefined());
  EXPECT_EQ(evalString("o.other = 'own'; o[5] = 'five'; o.other + o[5]"), "ownfive");
  EXPECT_EQ(evalString("o.answer = 7; String(o.answer)"), "42");  // the set went to the host
  EXPECT_EQ(interceptor->kept, 7);
  EXPECT_EQ(evalString("try { o.trap; 'read'; } catch (e) { e.message; }"), "no trap");
  EXPECT_EQ(interceptor->log,
            "get answer;get [3];get [4];set other;set [5];get other;get [5];set answer;get answer;get trap;");
  EXPECT_EQ(o->GetValue("answer")->GetIntValue(), 42);
}

TEST_F(V8Test, ExtendedInterceptorServesGetSetEnumerateQueryAndDelete) {
  class Interceptor : public CefV8InterceptorEx {
   public:
    bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
             CefString& exception) override {
      if (!object || !object->IsObject()) return false;
      if (name == "bad") exception = "bad get";
      auto found = values.find(name.ToString());
      if (found != values.end()) retval = CefV8Value::CreateString(found->second);
      return found != values.end() || name == "bad";
    }
    bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value,
             CefString& exception) override {
      if (name == "locked") {
        exception = "locked is locked";
        return true;
      }
      values[name.ToString()] = value->GetStringValue().ToString();
      return true;
    }
    bool Enumerate(const CefRefPtr<CefV8Value>, CefRefPtr<CefListValue>& names, CefString&) override {
      names = CefListValue::Create();
      for (const auto& v : values) names->SetString(names->GetSize(), v.first);
      return true;
    }
    bool Query(const CefString& name, const CefRefPtr<CefV8Value>, int& attributes, CefString&) override {
      if (!values.count(name.ToString())) return false;
      attributes = name == "constant" ? V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTDELETE
                                      : V8_PROPERTY_ATTRIBUTE_NONE;
      return true;
    }
    bool Delete(const CefString& name, const CefRefPtr<CefV8Value>, bool& result, CefString&) override {
      result = name != "constant" && values.erase(name.ToString()) == 1;
      return true;
    }
    std::map<std::string, std::string> values{{"alpha", "a"}, {"constant", "c"}};
    IMPLEMENT_REFCOUNTING(Interceptor);
  };
  EXPECT_FALSE(cef_v8value_create_object_ex(nullptr));
  CefRefPtr<Interceptor> interceptor = new Interceptor;
  CefRefPtr<CefV8Value> o = cef_v8value_create_object_ex(interceptor);
  ASSERT_TRUE(o);
  setGlobal("o", o);
  struct Probe {
    const char* script;
    const char* expected;
  } probes[] = {
      {"o.alpha", "a"},
      {"o.beta = 'b'; o.beta", "b"},
      {"Object.keys(o).join(',')", "alpha,beta,constant"},
      {"String('alpha' in o) + String('gamma' in o)", "truefalse"},
      {"JSON.stringify(Object.getOwnPropertyDescriptor(o, 'constant'))",
       "{\"value\":\"c\",\"writable\":false,\"enumerable\":true,\"configurable\":false}"},
      {"String(delete o.constant) + String(delete o.beta) + String('beta' in o)", "falsetruefalse"},
      {"try { o.locked = 'x'; 'set'; } catch (e) { e.message; }", "locked is locked"},
      {"try { o.bad; 'read'; } catch (e) { e.message; }", "bad get"},
  };
  for (const Probe& p : probes) EXPECT_EQ(evalString(p.script), p.expected) << p.script;
  EXPECT_EQ(interceptor->values.count("beta"), 0u);
}

TEST_F(V8Test, ArrayBufferMemoryReturnsThroughItsCallbackWhenTheEngineFreesIt) {
  class Releaser : public CefV8ArrayBufferReleaseCallback {
   public:
    void ReleaseBuffer(void* buffer) override { released.push_back(buffer); }
    std::vector<void*> released;
    IMPLEMENT_REFCOUNTING(Releaser);
  };
  CefRefPtr<Releaser> release = new Releaser;
  std::vector<unsigned char> memory = {1, 2, 3, 4};
  // Neither the buffer nor its release callback is optional in CEF's declaration.
  EXPECT_FALSE(CefV8Value::CreateArrayBuffer(memory.data(), memory.size(), nullptr));
  EXPECT_FALSE(CefV8Value::CreateArrayBuffer(nullptr, 4, release));
  {
    CefRefPtr<CefV8Value> buffer = CefV8Value::CreateArrayBuffer(memory.data(), memory.size(), release);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->IsArrayBuffer());
    EXPECT_EQ(buffer->GetArrayBufferReleaseCallback().get(), release.get());
    EXPECT_EQ(buffer->GetArrayBufferData(), memory.data());
    EXPECT_EQ(buffer->GetArrayBufferByteLength(), 4u);
    setGlobal("buf", buffer);
  }
  EXPECT_EQ(eval("var v = new Uint8Array(buf); v[0] = 9; v[1] + v[2] + v[3]")->GetIntValue(), 9);
  EXPECT_EQ(memory[0], 9);  // script wrote the host's memory
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_TRUE(release->released.empty()) << "still reachable from the global";
  eval("delete globalThis.buf; v = null;");
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  ASSERT_EQ(release->released.size(), 1u);
  EXPECT_EQ(release->released[0], memory.data());
}

TEST_F(V8Test, PromisesSettledByTheHostReachScript) {
  CefRefPtr<CefV8Value> resolved = CefV8Value::CreatePromise();
  CefRefPtr<CefV8Value> rejected = CefV8Value::CreatePromise();
  ASSERT_TRUE(resolved && rejected);
  EXPECT_TRUE(resolved->IsPromise());
  setGlobal("p1", resolved);
  setGlobal("p2", rejected);
  // A host function as a reaction runs in its context, with the settled value.
  std::vector<std::string> noted;
  setGlobal("note", CefV8Value::CreateFunction(
                        "note", new Handler([&](const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
                                                CefRefPtr<CefV8Value>&, CefString&) {
                          CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
                          noted.push_back((current && current->IsSame(context_) ? "in context: " : "no context: ") +
                                          (args.size() == 1 ? args[0]->GetStringValue().ToString() : "?"));
                          return true;
                        })));
  eval("var seen = []; p1.then(v => seen.push('resolved ' + v)); p2.catch(e => seen.push('rejected ' + e.message));"
       "p1.then(note);");
  EXPECT_EQ(evalString("seen.join('|')"), "");
  ASSERT_TRUE(resolved->ResolvePromise(CefV8Value::CreateString("yes")));
  ASSERT_TRUE(rejected->RejectPromise("no way"));
  EXPECT_FALSE(eval("({})")->ResolvePromise(nullptr));
  // Reactions run once the host leaves the outermost context, as at the end of a task.
  ASSERT_TRUE(context_->Exit());
  ASSERT_TRUE(context_->Enter());
  EXPECT_EQ(evalString("seen.join('|')"), "resolved yes|rejected no way");
  EXPECT_EQ(noted, (std::vector<std::string>{"in context: yes"}));
}

class UncaughtRecorder : public CefRenderProcessHandler {
 public:
  void OnUncaughtException(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context,
                           CefRefPtr<CefV8Exception> exception, CefRefPtr<CefV8StackTrace> stack) override {
    ++calls;
    this->context = context;
    this->exception = exception;
    this->stack = stack;
    // CEF reports it while the context that threw is current.
    CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
    inContext = current && current->IsSame(context) && context->GetGlobal();
  }
  int calls = 0;
  bool inContext = false;
  CefRefPtr<CefV8Context> context;
  CefRefPtr<CefV8Exception> exception;
  CefRefPtr<CefV8StackTrace> stack;
  IMPLEMENT_REFCOUNTING(UncaughtRecorder);
};

TEST_F(V8Test, UncaughtExceptionReachesTheHandlerWithTheEnginesStack) {
  CefRefPtr<UncaughtRecorder> recorder = new UncaughtRecorder;
  const std::string page =
      "function inner(x) {\n"
      "  return x.missing.field;\n"
      "}\n"
      "function outer() { return inner({}); }\n"
      "outer();\n";
  // As a page's script runs: with no context entered around it.
  ASSERT_TRUE(context_->Exit());
  EXPECT_FALSE(cef_test_driver::RunV8Script(context_, page, "https://page.example/app.js", 10, recorder));
  ASSERT_TRUE(context_->Enter());
  ASSERT_EQ(recorder->calls, 1);
  EXPECT_TRUE(recorder->context->IsSame(context_));
  EXPECT_TRUE(recorder->inContext);
  CefRefPtr<CefV8Exception> e = recorder->exception;
  EXPECT_EQ(e->GetScriptResourceName().ToString(), "https://page.example/app.js");
  EXPECT_EQ(e->GetLineNumber(), 11);
  EXPECT_EQ(e->GetSourceLine().ToString(), "  return x.missing.field;");
  EXPECT_NE(e->GetMessage().ToString().find("Uncaught TypeError"), std::string::npos) << e->GetMessage().ToString();
  EXPECT_GE(e->GetStartColumn(), 2);
  EXPECT_EQ(e->GetStartPosition(), static_cast<int>(page.find("  return x")) + e->GetStartColumn());
  EXPECT_GT(e->GetEndPosition(), e->GetStartPosition());

  ASSERT_TRUE(recorder->stack && recorder->stack->IsValid());
  ASSERT_GE(recorder->stack->GetFrameCount(), 3);
  struct Expected {
    const char* function;
    int line;
  } frames[] = {{"inner", 11}, {"outer", 13}, {"", 14}};
  for (int i = 0; i < 3; ++i) {
    CefRefPtr<CefV8StackFrame> f = recorder->stack->GetFrame(i);
    EXPECT_EQ(f->GetFunctionName().ToString(), frames[i].function) << i;
    EXPECT_EQ(f->GetLineNumber(), frames[i].line) << i;
    EXPECT_EQ(f->GetScriptName().ToString(), "https://page.example/app.js") << i;
    EXPECT_GE(f->GetColumn(), 1) << i;
  }
  // Script that throws nothing reports nothing.
  EXPECT_TRUE(cef_test_driver::RunV8Script(context_, "1 + 1", "ok.js", 1, recorder));
  EXPECT_EQ(recorder->calls, 1);
}

TEST_F(V8Test, EvalFillsTheExceptionAndCurrentStackComesFromTheEngine) {
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  EXPECT_FALSE(context_->Eval("var a = 1;\nthrow new Error('boom');", "eval.js", 1, result, exception));
  EXPECT_FALSE(result);
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->GetMessage().ToString(), "Uncaught Error: boom");
  EXPECT_EQ(exception->GetLineNumber(), 2);
  EXPECT_EQ(exception->GetSourceLine().ToString(), "throw new Error('boom');");
  EXPECT_FALSE(context_->Eval("let = ;", "syntax.js", 1, result, exception));
  ASSERT_TRUE(exception);
  EXPECT_NE(exception->GetMessage().ToString().find("SyntaxError"), std::string::npos);
  EXPECT_EQ(exception->GetScriptResourceName().ToString(), "syntax.js");

  // Runaway recursion is an exception of the script, not the end of the process.
  EXPECT_FALSE(context_->Eval("function down(n) { return down(n + 1) + 1; }\ndown(0);", "deep.js", 1, result,
                              exception));
  ASSERT_TRUE(exception);
  EXPECT_NE(exception->GetMessage().ToString().find("recursion"), std::string::npos)
      << exception->GetMessage().ToString();
  EXPECT_EQ(eval("1 + 1")->GetIntValue(), 2);

  std::vector<std::string> stack;
  setGlobal("where", CefV8Value::CreateFunction(
                         "where", new Handler([&](const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                                                  CefRefPtr<CefV8Value>&, CefString&) {
                           CefRefPtr<CefV8StackTrace> trace = CefV8StackTrace::GetCurrent(2);
                           for (int i = 0; trace && i < trace->GetFrameCount(); ++i)
                             stack.push_back(trace->GetFrame(i)->GetFunctionName().ToString() + ":" +
                                             std::to_string(trace->GetFrame(i)->GetLineNumber()));
                           return true;
                         })));
  eval("function a() { where(); }\nfunction b() {\n a();\n}\nb();");
  EXPECT_EQ(stack, (std::vector<std::string>{"a:1", "b:3"}));
  ASSERT_TRUE(CefV8StackTrace::GetCurrent(5));
  EXPECT_EQ(CefV8StackTrace::GetCurrent(5)->GetFrameCount(), 0);  // no script runs
}

TEST_F(V8Test, ContextsEnterExitAndStayApart) {
  EXPECT_TRUE(CefV8Context::InContext());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(context_));
  EXPECT_TRUE(CefV8Context::GetEnteredContext()->IsSame(context_));
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->IsSame(context_));
  ASSERT_TRUE(other->Enter());
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(other));
  // Each context is a global of its own.
  CefRefPtr<CefV8Value> r;
  CefRefPtr<CefV8Exception> e;
  ASSERT_TRUE(other->Eval("var mark = 'other'; typeof Object", "o.js", 1, r, e));
  EXPECT_TRUE(eval("typeof mark === 'undefined'")->GetBoolValue());
  EXPECT_FALSE(context_->Exit()) << "not the innermost";
  EXPECT_FALSE(cef_test_driver::ReleaseV8Context(other)) << "still entered";
  // Values belong to the context current when they were made.
  CefRefPtr<CefV8Value> otherGlobal = other->GetGlobal();
  ASSERT_TRUE(otherGlobal);
  CefRefPtr<CefV8Value> kept = otherGlobal->GetValue("mark");
  ASSERT_TRUE(kept && kept->IsValid());
  ASSERT_TRUE(other->Exit());
  EXPECT_FALSE(other->Exit()) << "no Enter left to match";
  CefRefPtr<CefV8Value> survivor = otherGlobal->GetValue("mark");
  ASSERT_TRUE(survivor);
  otherGlobal = nullptr;
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(other));
  EXPECT_FALSE(other->IsValid());
  EXPECT_FALSE(kept->IsValid());
  EXPECT_EQ(survivor->GetStringValue().ToString(), "other") << "a value of this context outlives the other one";
  EXPECT_FALSE(cef_test_driver::ReleaseV8Context(other));
}

// CEF's CefV8Context::GetGlobal: "The context must be entered before calling this method." Entered by
// Enter, or by the script or native call running in it, at any depth.
TEST_F(V8Test, TheGlobalIsReachedOnlyWhileItsContextIsEntered) {
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->GetGlobal()) << "never entered";
  ASSERT_TRUE(other->Enter());
  ASSERT_TRUE(other->GetGlobal());
  EXPECT_TRUE(other->GetGlobal()->IsSame(other->GetGlobal()));
  EXPECT_TRUE(context_->GetGlobal()) << "entered below the innermost";
  EXPECT_FALSE(context_->GetGlobal()->IsSame(other->GetGlobal()));
  ASSERT_TRUE(other->Exit());
  EXPECT_FALSE(other->GetGlobal()) << "exited";

  // Inside a native function of the other context: its own context is entered while it runs.
  std::vector<std::string> seen;
  ASSERT_TRUE(other->Enter());
  CefRefPtr<Handler> looksAround = new Handler([&](const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                                                    CefRefPtr<CefV8Value>&, CefString&) {
    CefRefPtr<CefV8Context> current = CefV8Context::GetCurrentContext();
    seen.push_back(current && current->IsSame(other) && current->GetGlobal() ? "global" : "none");
    return true;
  });
  ASSERT_TRUE(other->GetGlobal()->SetValue("probe", CefV8Value::CreateFunction("probe", looksAround),
                                           V8_PROPERTY_ATTRIBUTE_NONE));
  CefRefPtr<CefV8Value> probe = other->GetGlobal()->GetValue("probe");
  ASSERT_TRUE(other->Exit());
  ASSERT_TRUE(probe->ExecuteFunctionWithContext(other, nullptr, {}));
  EXPECT_EQ(seen, (std::vector<std::string>{"global"}));
  EXPECT_FALSE(other->GetGlobal()) << "the call is over";
  probe = nullptr;
  EXPECT_TRUE(cef_test_driver::ReleaseV8Context(other));
  EXPECT_EQ(invalidCallsSince(), 0) << "refusing an unentered context is not a call on an invalid one";
}

// CEF's IsValid: "Do not call any other methods if this method returns false." The runtime answers
// every such call empty and counts it for the driver; IsValid and IsSame are not counted, nor a
// context's GetTaskRunner ("can be called on any render process thread").
TEST_F(V8Test, EveryCallOnAnInvalidObjectIsAnsweredEmptyAndCounted) {
  CefRefPtr<CefV8Context> other = cef_test_driver::CreateV8Context();
  ASSERT_TRUE(other && other->Enter());
  CefRefPtr<CefV8Value> r;
  CefRefPtr<CefV8Exception> e;
  ASSERT_TRUE(other->Eval("({n: 1, f: function () {}, s: 'text', p: Promise.resolve(1), b: new ArrayBuffer(2)})",
                          "o.js", 1, r, e));
  CefRefPtr<CefV8Value> object = r;
  CefRefPtr<CefV8Value> text = object->GetValue("s");
  CefRefPtr<CefV8Value> function = object->GetValue("f");
  CefRefPtr<CefV8Value> promise = object->GetValue("p");
  CefRefPtr<CefV8Value> buffer = object->GetValue("b");
  ASSERT_TRUE(other->Exit());
  ASSERT_TRUE(cef_test_driver::ReleaseV8Context(other));
  for (CefRefPtr<CefV8Value> v : {object, text, function, promise, buffer}) ASSERT_FALSE(v->IsValid());
  EXPECT_EQ(invalidCallsSince(), 0) << "IsValid is not counted";

  std::vector<CefString> keys;
  CefRefPtr<CefV8Value> one = CefV8Value::CreateInt(1);
  const struct {
    const char* call;
    std::function<bool()> answeredEmpty;
  } calls[] = {
      {"IsUndefined", [&] { return !object->IsUndefined(); }},
      {"IsObject", [&] { return !object->IsObject(); }},
      {"IsString", [&] { return !text->IsString(); }},
      {"IsFunction", [&] { return !function->IsFunction(); }},
      {"IsPromise", [&] { return !promise->IsPromise(); }},
      {"IsArrayBuffer", [&] { return !buffer->IsArrayBuffer(); }},
      {"GetStringValue", [&] { return text->GetStringValue().empty(); }},
      {"GetIntValue", [&] { return object->GetIntValue() == 0; }},
      {"GetBoolValue", [&] { return !object->GetBoolValue(); }},
      {"GetDateValue", [&] { return object->GetDateValue().GetTimeT() == 0; }},
      {"IsUserCreated", [&] { return !object->IsUserCreated(); }},
      {"HasException", [&] { return !object->HasException(); }},
      {"ClearException", [&] { return !object->ClearException(); }},
      {"SetRethrowExceptions", [&] { return !object->SetRethrowExceptions(true); }},
      {"HasValue", [&] { return !object->HasValue("n"); }},
      {"HasValue(index)", [&] { return !object->HasValue(-1); }},
      {"GetValue", [&] { return !object->GetValue("n"); }},
      {"SetValue", [&] { return !object->SetValue("n", one, V8_PROPERTY_ATTRIBUTE_NONE); }},
      {"DeleteValue", [&] { return !object->DeleteValue("n"); }},
      {"GetKeys", [&] { return !object->GetKeys(keys) && keys.empty(); }},
      {"GetUserData", [&] { return !object->GetUserData(); }},
      {"GetArrayLength", [&] { return object->GetArrayLength() == 0; }},
      {"GetArrayBufferReleaseCallback", [&] { return !buffer->GetArrayBufferReleaseCallback(); }},
      {"NeuterArrayBuffer", [&] { return !buffer->NeuterArrayBuffer(); }},
      {"GetFunctionName", [&] { return function->GetFunctionName().empty(); }},
      {"ExecuteFunction", [&] { return !function->ExecuteFunction(nullptr, {}); }},
      {"ExecuteFunctionWithContext", [&] { return !function->ExecuteFunctionWithContext(context_, nullptr, {}); }},
      {"ResolvePromise", [&] { return !promise->ResolvePromise(one); }},
      {"V8ValueExtension3", [&] { return object->V8ValueExtension3() == 0; }},
      {"context GetFrame", [&] { return !other->GetFrame(); }},
      {"context GetGlobal", [&] { return !other->GetGlobal(); }},
      {"context Enter", [&] { return !other->Enter(); }},
      {"context Eval", [&] { return !other->Eval("1", "x.js", 1, r, e) && !r && !e; }},
  };
  for (const auto& c : calls) {
    EXPECT_TRUE(c.answeredEmpty()) << c.call;
    EXPECT_EQ(invalidCallsSince(), 1) << c.call;
  }
  // Identity questions, and the context's task runner, answer without being counted.
  EXPECT_FALSE(object->IsSame(object));
  EXPECT_FALSE(other->IsSame(other));
  other->GetTaskRunner();
  EXPECT_EQ(invalidCallsSince(), 0);
  // A value passed to a valid one is refused the way CEF refuses it; it is not itself called.
  EXPECT_FALSE(context_->GetGlobal()->SetValue("x", object, V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_EQ(invalidCallsSince(), 0);
}

TEST_F(V8Test, OutsideAContextValuesAreRefused) {
  CefRefPtr<CefV8Value> o = eval("({x: 1})");
  ASSERT_TRUE(context_->Exit());
  EXPECT_FALSE(CefV8Context::InContext());
  EXPECT_FALSE(CefV8Context::GetCurrentContext());
  EXPECT_FALSE(CefV8Context::GetEnteredContext());
  EXPECT_FALSE(CefV8Value::CreateInt(1));
  EXPECT_FALSE(CefV8Value::CreateObject(nullptr, nullptr));
  EXPECT_FALSE(CefV8Value::CreatePromise());
  EXPECT_FALSE(CefV8StackTrace::GetCurrent(3));
  EXPECT_FALSE(o->GetValue("x"));
  EXPECT_FALSE(o->SetValue("y", o, V8_PROPERTY_ATTRIBUTE_NONE));
  EXPECT_TRUE(o->IsValid()) << "the value itself lives on";
  ASSERT_TRUE(context_->Enter());
  EXPECT_EQ(o->GetValue("x")->GetIntValue(), 1);
}

TEST_F(V8Test, CallsOffTheEnginesThreadAreRefused) {
  CefRefPtr<CefV8Value> o = eval("({x: 1})");
  CefRefPtr<CefV8Value> f = eval("(function() { return 1; })");
  std::vector<std::string> accepted;
  std::thread other([&] {
    auto check = [&](const char* what, bool ok) {
      if (ok) accepted.push_back(what);
    };
    check("InContext", CefV8Context::InContext());
    check("GetCurrentContext", CefV8Context::GetCurrentContext() != nullptr);
    check("context IsValid", context_->IsValid());
    check("context Enter", context_->Enter());
    CefRefPtr<CefV8Value> r;
    CefRefPtr<CefV8Exception> e;
    check("Eval", context_->Eval("1", "x.js", 1, r, e));
    check("GetGlobal", context_->GetGlobal() != nullptr);
    check("CreateInt", CefV8Value::CreateInt(1) != nullptr);
    check("value IsValid", o->IsValid());
    check("IsObject", o->IsObject());
    check("GetValue", o->GetValue("x") != nullptr);
    check("ExecuteFunction", f->ExecuteFunction(nullptr, {}) != nullptr);
    check("CreateV8Context", cef_test_driver::CreateV8Context() != nullptr);
    check("ReleaseV8Context", cef_test_driver::ReleaseV8Context(context_));
    check("StackTrace", CefV8StackTrace::GetCurrent(1) != nullptr);
  });
  other.join();
  EXPECT_TRUE(accepted.empty()) << accepted.front();
  // Off its thread every object answers IsValid false: the calls after it were counted.
  EXPECT_EQ(invalidCallsSince(), 6) << "context Enter, Eval and GetGlobal; IsObject, GetValue, ExecuteFunction";
  EXPECT_EQ(o->GetValue("x")->GetIntValue(), 1);
  EXPECT_EQ(f->ExecuteFunction(nullptr, {})->GetIntValue(), 1);
}

TEST_F(V8Test, AValueReleasedOnAnotherThreadIsDroppedByTheEngine) {
  CefRefPtr<CefV8Value> o = eval("({x: 1})");
  std::thread other([v = std::move(o)]() mutable { v = nullptr; });
  other.join();
  EXPECT_FALSE(o);
  ASSERT_TRUE(cef_test_driver::CollectV8Garbage());
  EXPECT_EQ(eval("1 + 1")->GetIntValue(), 2);
}

}  // namespace
