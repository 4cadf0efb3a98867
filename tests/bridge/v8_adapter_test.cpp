// The host's JavaScript functions and intercepted objects, called by page script on the runtime's
// engine in a context the driver makes in this process: arguments, receivers, results and exception
// texts both ways, and the references the adapters give back after every call.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/v8.h"
#include "bridge/values.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "test_host_objects.h"
#include "v8_context_fixture.h"

namespace {

// The CEF value behind a wrapper the host received (null for none).
CefRefPtr<CefV8Value> valueOf(IJSApiCefV8Value* wrapper) { return wrapper ? unwrapCefV8Value(wrapper) : nullptr; }

// A host out-parameter filled as a host does: the wrapper carries one reference for the receiver.
void store(CefRefPtr<CefV8Value> value, IJSApiCefV8Value** out) { ASSERT_EQ(wrapCefV8Value(value, out), S_OK); }

class HostFunction : public TestHostObject<IJSApiCefV8Handler> {
 public:
  typedef std::function<bool(const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&,
                             IJSApiCefV8Value**, QString*)>
      Body;
  bool Execute(const QString& name, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& arguments,
               IJSApiCefV8Value** result, QString* exception) override {
    EXPECT_EQ(*result, nullptr) << "the result starts null";
    EXPECT_TRUE(exception->isEmpty()) << "the exception text starts empty";
    return body(name, object, arguments, result, exception);
  }

  Body body;
};

class V8AdapterTest : public InV8Context {
 protected:
  void setGlobal(const std::string& name, CefRefPtr<CefV8Value> value) {
    ASSERT_TRUE(value) << name;
    ASSERT_TRUE(context_->GetGlobal()->SetValue(name, value, V8_PROPERTY_ATTRIBUTE_NONE)) << name;
  }
  // The fixture's host function as the global name, running body.
  void installFunction(const std::string& name, HostFunction::Body body) {
    fn_.body = std::move(body);
    setGlobal(name, CefV8Value::CreateFunction(name, wrapHostV8Handler(&fn_)));
  }

  HostFunction fn_;
};

TEST_F(V8AdapterTest, HostFunctionGetsNameReceiverAndArgumentsAndGivesThePageItsResult) {
  std::vector<std::string> seen;
  installFunction("hostFn", [&](const QString& name, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& args,
                        IJSApiCefV8Value** result, QString*) {
    CefRefPtr<CefV8Value> receiver = valueOf(object);
    std::string call = name.toStdString() + "/" + std::to_string(args.size()) + "/" +
                       (receiver && receiver->HasValue("tag") ? receiver->GetValue("tag")->GetStringValue().ToString()
                                                              : "-");
    std::string joined;
    for (IJSApiCefV8Value* arg : args) {
      CefRefPtr<CefV8Value> value = valueOf(arg);
      EXPECT_TRUE(value) << "an argument from script is never a null wrapper";
      if (!value) return false;
      joined += value->IsString() ? value->GetStringValue().ToString()
                : value->IsInt()  ? std::to_string(value->GetIntValue())
                : value->IsNull() ? "null"
                                  : "?";
      joined += ";";
    }
    seen.push_back(call + "/" + joined);
    store(CefV8Value::CreateString("got " + joined), result);
    return true;
  });
  EXPECT_EQ(eval("hostFn('a', 7, null)"), "got a;7;null;");
  EXPECT_EQ(eval("({tag: 'me', f: hostFn}).f(\"\\u00e9\")"), "got \xc3\xa9;");
  EXPECT_EQ(eval("hostFn()"), "got ");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].substr(0, 9), "hostFn/3/");
  EXPECT_EQ(seen[0].substr(seen[0].rfind('/')), "/a;7;null;");
  EXPECT_EQ(seen[1], "hostFn/1/me/\xc3\xa9;");
  EXPECT_EQ(seen[2].substr(0, 9), "hostFn/0/") << "no arguments: an empty vector";
}

TEST_F(V8AdapterTest, ExceptionsCrossBothWays) {
  // The host throws into the page with its text; a page callback that throws reaches the host as the
  // callback's exception, which the host turns into its own.
  installFunction("hostFn", [&](const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>& args,
                        IJSApiCefV8Value** result, QString* exception) {
    if (args.empty()) {
      *exception = QStringLiteral("hostFn needs a callback");
      return true;
    }
    CefRefPtr<CefV8Value> callback = valueOf(args[0]);
    CefRefPtr<CefV8Value> answer = callback->ExecuteFunction(nullptr, {});
    if (!answer) {
      *exception = "caught: " + fromCefString(callback->GetException()->GetMessage());
      return true;
    }
    store(answer, result);
    return true;
  });
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"try { hostFn(); 'no throw'; } catch (e) { (e instanceof Error) + ':' + e.message; }",
       "true:hostFn needs a callback"},
      {"hostFn(function () { return 'fine'; })", "fine"},
      {"try { hostFn(function () { throw new TypeError('from page'); }); 'no throw'; } catch (e) { e.message; }",
       "caught: Uncaught TypeError: from page"},
      {"hostFn()", "threw Uncaught Error: hostFn needs a callback"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.script), c.expected) << c.script;
}

TEST_F(V8AdapterTest, AHostThatDeclinesTheCallAnswersCefFalseAndThePageGetsUndefined) {
  TestHostV8Value own;
  int calls = 0;
  installFunction("hostFn", [&](const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&,
                                IJSApiCefV8Value** result, QString* exception) {
    ++calls;
    store(CefV8Value::CreateString("not taken"), result);
    *exception = QStringLiteral("not thrown");
    return false;
  });
  // CEF takes neither result nor exception of a call its handler did not handle.
  EXPECT_EQ(eval("try { String(hostFn(1)); } catch (e) { 'threw ' + e.message; }"), "undefined");
  EXPECT_EQ(calls, 1);

  // What the adapter hands CEF: false, with the host's result and text as CEF's out-values.
  CefRefPtr<CefV8Handler> adapter = wrapHostV8Handler(&fn_);
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  EXPECT_FALSE(adapter->Execute("hostFn", nullptr, {CefV8Value::CreateInt(1)}, retval, exception));
  ASSERT_TRUE(retval);
  EXPECT_EQ(retval->GetStringValue().ToString(), "not taken");
  EXPECT_EQ(exception.ToString(), "not thrown");
  retval = nullptr;

  // The declined call's result of the host's own making is given back all the same.
  fn_.body = [&](const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&, IJSApiCefV8Value** result,
                 QString*) {
    own.AddRef();
    *result = &own;
    return false;
  };
  EXPECT_EQ(eval("String(hostFn())"), "undefined");
  EXPECT_EQ(own.refs(), 1u);
}

TEST_F(V8AdapterTest, EveryWrapperOfACallIsReleasedOnceWhenTheCallEnds) {
  // The host keeps a reference of its own to everything it got and handed back: after the call, each
  // is its last, so the adapter gave back exactly one of each.
  std::vector<IJSApiCefV8Value*> kept;
  installFunction("hostFn", [&](const QString&, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& args,
                        IJSApiCefV8Value** result, QString*) {
    if (object) kept.push_back(object);
    kept.insert(kept.end(), args.begin(), args.end());
    store(CefV8Value::CreateInt(5), result);
    kept.push_back(*result);
    for (IJSApiCefV8Value* wrapper : kept) wrapper->AddRef();
    return true;
  });
  EXPECT_EQ(eval("String(({f: hostFn}).f(1, 'two', {}))"), "5");
  ASSERT_EQ(kept.size(), 5u) << "receiver, three arguments, result";
  for (IJSApiCefV8Value* wrapper : kept) EXPECT_EQ(wrapper->Release(), 0u);
}

TEST_F(V8AdapterTest, ResultOfTheHostsOwnMakingReachesThePageAsUndefinedAndIsReleased) {
  TestHostV8Value own;
  installFunction("hostFn", [&](const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&,
                        IJSApiCefV8Value** result, QString*) {
    own.AddRef();
    *result = &own;
    return true;
  });
  EXPECT_EQ(eval("String(hostFn())"), "undefined");
  EXPECT_EQ(own.refs(), 1u) << "the reference that came with the result was given back";
}

TEST_F(V8AdapterTest, FunctionHoldsItsHostWhileTheEngineKeepsIt) {
  installFunction("hostFn", [](const QString&, IJSApiCefV8Value*, const std::vector<IJSApiCefV8Value*>&, IJSApiCefV8Value**,
                       QString*) { return true; });
  EXPECT_EQ(eval("String(hostFn())"), "undefined") << "handled without a result";
  EXPECT_EQ(fn_.refs(), 2u) << "the function's adapter holds one reference";
  endContext();
  EXPECT_EQ(fn_.refs(), 1u) << "gone with the function";
}

// An object whose named properties the host serves from a map of strings.
class HostObject : public TestHostObject<IJSApiCefV8InterceptorEx> {
 public:
  bool Get(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value** result, QString* exception) override {
    log.push_back("get " + name.toStdString());
    EXPECT_TRUE(valueOf(object) && valueOf(object)->IsObject()) << "the receiver is the object";
    if (name == "bad") *exception = QStringLiteral("bad get");
    if (name == "empty") return true;  // handled without a value
    auto found = values.find(name.toStdString());
    if (found == values.end()) return name == "bad";
    store(CefV8Value::CreateString(found->second), result);
    return true;
  }
  bool Set(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value* value, QString* exception) override {
    log.push_back("set " + name.toStdString());
    EXPECT_TRUE(valueOf(object));
    if (name == "locked") {
      *exception = QStringLiteral("locked is locked");
      return true;
    }
    if (name == "passed") return false;
    values[name.toStdString()] = valueOf(value)->GetStringValue().ToString();
    return true;
  }
  bool Enumerate(IJSApiCefV8Value*, IJSApiCefListValue** names, QString*) override {
    log.push_back("enumerate");
    if (enumerateMode == "none") return true;
    if (enumerateMode == "own") {
      ownList.AddRef();
      *names = &ownList;
      return true;
    }
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (const auto& v : values) list->SetString(list->GetSize(), v.first);
    EXPECT_EQ(wrapCefListValue(list, names), S_OK);
    return true;
  }
  bool Query(const QString& name, IJSApiCefV8Value*, int32_t* attributes, QString*) override {
    log.push_back("query " + name.toStdString());
    if (!values.count(name.toStdString())) return false;
    if (name == "constant") *attributes = V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTDELETE;
    if (name == "hidden") *attributes = V8_PROPERTY_ATTRIBUTE_DONTENUM;
    return true;  // other names: CEF's own value stays
  }
  bool Delete(const QString& name, IJSApiCefV8Value*, bool* result, QString* exception) override {
    log.push_back("delete " + name.toStdString());
    if (name == "silent") return true;  // handled, result left as CEF set it
    if (name == "guarded") {
      *exception = QStringLiteral("guarded stays");
      return true;
    }
    *result = name != "constant" && values.erase(name.toStdString()) == 1;
    return true;
  }

  std::map<std::string, std::string> values{{"alpha", "a"}, {"constant", "c"}, {"hidden", "h"}};
  std::string enumerateMode = "library";
  TestHostListValue ownList;
  std::vector<std::string> log;
};

class V8InterceptorAdapterTest : public V8AdapterTest {
 protected:
  void SetUp() override {
    V8AdapterTest::SetUp();
    ASSERT_FALSE(wrapHostV8InterceptorEx(nullptr));
    setGlobal("o", cef_v8value_create_object_ex(wrapHostV8InterceptorEx(&host_)));
  }
  bool logged(const std::string& entry) const {
    return std::find(host_.log.begin(), host_.log.end(), entry) != host_.log.end();
  }
  HostObject host_;
};

TEST_F(V8InterceptorAdapterTest, PropertiesByNameReachTheHost) {
  const struct {
    const char* script;
    const char* expected;
  } probes[] = {
      {"o.alpha", "a"},
      {"o.beta = 'b'; o.beta", "b"},
      {"String(o.missing)", "undefined"},
      {"o.passed = 'kept by the object'; o.passed", "kept by the object"},
      {"String(o.empty)", "undefined"},
      {"String('alpha' in o) + String('gamma' in o)", "truefalse"},
      {"Object.keys(o).join(',')", "passed,alpha,beta,constant"},
      {"JSON.stringify(Object.getOwnPropertyDescriptor(o, 'constant'))",
       "{\"value\":\"c\",\"writable\":false,\"enumerable\":true,\"configurable\":false}"},
      {"JSON.stringify(Object.getOwnPropertyDescriptor(o, 'alpha'))",
       "{\"value\":\"a\",\"writable\":true,\"enumerable\":true,\"configurable\":true}"},
      {"String(delete o.constant) + String(delete o.beta) + String('beta' in o)", "falsetruefalse"},
      {"try { o.locked = 'x'; 'set'; } catch (e) { e.message; }", "locked is locked"},
      {"try { o.bad; 'read'; } catch (e) { e.message; }", "bad get"},
      {"try { delete o.guarded; 'deleted'; } catch (e) { e.message; }", "guarded stays"},
  };
  for (const auto& p : probes) EXPECT_EQ(eval(p.script), p.expected) << p.script;
  EXPECT_EQ(host_.values.count("beta"), 0u);
  EXPECT_EQ(host_.values.count("passed"), 0u) << "a set the host declines stays with the object";
}

TEST_F(V8InterceptorAdapterTest, PropertiesByIndexStayWithTheObject) {
  EXPECT_EQ(eval("o[3] = 'three'; o[3]"), "three");
  EXPECT_EQ(eval("String(o[4])"), "undefined");
  for (const std::string& entry : host_.log) EXPECT_EQ(entry.find(" 3"), std::string::npos) << entry;
  EXPECT_FALSE(logged("get 4"));
}

TEST_F(V8InterceptorAdapterTest, QueryAndDeleteLeaveCefsValuesWhereTheHostWritesNothing) {
  EXPECT_EQ(eval("JSON.stringify(Object.getOwnPropertyDescriptor(o, 'alpha'))"),
            "{\"value\":\"a\",\"writable\":true,\"enumerable\":true,\"configurable\":true}")
      << "a Query that writes nothing leaves CEF's attributes (none)";
  EXPECT_TRUE(logged("query alpha"));
  EXPECT_EQ(eval("String(delete o.silent)"), "false") << "a Delete that writes nothing leaves CEF's result (false)";
  EXPECT_TRUE(logged("delete silent"));
}

TEST_F(V8InterceptorAdapterTest, EnumerateNamesOnlyFromAListOfTheLibrary) {
  EXPECT_EQ(eval("Object.keys(o).join(',')"), "alpha,constant");
  EXPECT_EQ(eval("var seen = []; for (var k in o) seen.push(k); seen.join(',')"), "alpha,constant");
  host_.enumerateMode = "own";
  EXPECT_EQ(eval("Object.keys(o).join(',')"), "") << "a list of the host's own making reaches CEF as null";
  EXPECT_EQ(host_.ownList.refs(), 1u) << "and the host's reference to it is given back";
  host_.enumerateMode = "none";
  EXPECT_EQ(eval("Object.keys(o).join(',')"), "");
}

TEST_F(V8InterceptorAdapterTest, EveryWrapperOfAnAccessIsReleasedAndTheObjectHoldsItsHost) {
  class Keeping : public HostObject {
   public:
    bool Set(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value* value, QString* exception) override {
      object->AddRef();
      value->AddRef();
      kept.push_back(object);
      kept.push_back(value);
      return HostObject::Set(name, object, value, exception);
    }
    bool Get(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value** result, QString* exception) override {
      const bool handled = HostObject::Get(name, object, result, exception);
      object->AddRef();
      kept.push_back(object);
      if (*result) {
        (*result)->AddRef();
        kept.push_back(*result);
      }
      return handled;
    }
    std::vector<IJSApiCefV8Value*> kept;
  } keeping;
  setGlobal("k", cef_v8value_create_object_ex(wrapHostV8InterceptorEx(&keeping)));
  EXPECT_EQ(eval("k.alpha = 'x'; k.alpha"), "x");
  EXPECT_EQ(keeping.kept.size(), 4u) << "set: object and value; get: object and result";
  for (IJSApiCefV8Value* wrapper : keeping.kept) EXPECT_EQ(wrapper->Release(), 0u);
  EXPECT_EQ(keeping.refs(), 2u);
  EXPECT_EQ(host_.refs(), 2u);
  endContext();
  EXPECT_EQ(keeping.refs(), 1u);
  EXPECT_EQ(host_.refs(), 1u);
}

}  // namespace
