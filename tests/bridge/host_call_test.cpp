// The translation of one call from CEF to a host object: wrapped arguments and the objects the host
// hands back live for the call only.
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_family.h"
#include "bridge/v8.h"
#include "bridge/values.h"
#include "bridge/wrapper_factories.h"
#include "test_host_objects.h"
#include "test_v8_objects.h"

namespace {

TEST(HostCall, ArgumentWrappersAreReleasedWhenTheCallEnds) {
  CefRefPtr<CefBinaryValue> value = CefBinaryValue::Create("x", 1);
  IJSApiCefBinaryValue* kept = nullptr;
  {
    XJSHostCall call;
    IJSApiCefBinaryValue* wrapper = call.arg(wrapCefBinaryValue, value);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(unwrapCefBinaryValue(wrapper), value);
    EXPECT_EQ(call.arg(wrapCefBinaryValue, CefRefPtr<CefBinaryValue>()), nullptr) << "null stays null";
    kept = wrapper;
    kept->AddRef();  // a host that keeps an argument takes its own reference
  }
  EXPECT_FALSE(value->HasOneRef()) << "the host's reference keeps the wrapper";
  EXPECT_EQ(kept->Release(), 0u);
  EXPECT_TRUE(value->HasOneRef());
}

TEST(HostCall, ListArgumentWrappersAreReleasedEachOne) {
  std::vector<CefRefPtr<CefV8Value>> values = {new TestV8Value, nullptr, new TestV8Value};
  {
    XJSHostCall call;
    std::vector<IJSApiCefV8Value*> wrappers = call.list(wrapCefV8ValueList, values);
    ASSERT_EQ(wrappers.size(), 3u);
    EXPECT_EQ(unwrapCefV8Value(wrappers[0]), values[0]);
    EXPECT_EQ(wrappers[1], nullptr);
    EXPECT_EQ(unwrapCefV8Value(wrappers[2]), values[2]);
    EXPECT_FALSE(values[0]->HasOneRef());
  }
  EXPECT_TRUE(values[0]->HasOneRef());
  EXPECT_TRUE(values[2]->HasOneRef());
}

// More wrappers than a call keeps in its own storage: every one is still released.
TEST(HostCall, ManyArgumentWrappersAreAllReleased) {
  std::vector<CefRefPtr<CefBinaryValue>> values;
  for (int n = 0; n < 9; ++n) values.push_back(CefBinaryValue::Create("x", 1));
  std::vector<CefRefPtr<CefV8Value>> listed = {new TestV8Value, new TestV8Value, new TestV8Value};
  {
    XJSHostCall call;
    for (const auto& value : values) ASSERT_NE(call.arg(wrapCefBinaryValue, value), nullptr);
    call.list(wrapCefV8ValueList, listed);
    for (const auto& value : values) EXPECT_FALSE(value->HasOneRef());
  }
  for (const auto& value : values) EXPECT_TRUE(value->HasOneRef());
  for (const auto& value : listed) EXPECT_TRUE(value->HasOneRef());
}

TEST(HostCall, ObjectsHandedBackAreTakenBackAndReleased) {
  CefRefPtr<CefV8Value> value = new TestV8Value;
  TestHostV8Value hostOwn;
  CefRefPtr<CefV8Value> fromWrapper;
  CefRefPtr<CefV8Value> fromHostObject;
  CefRefPtr<CefV8Value> fromNothing;
  {
    XJSHostCall call;
    IJSApiCefV8Value** wrapperSlot = call.out<IJSApiCefV8Value>();
    IJSApiCefV8Value** hostSlot = call.out<IJSApiCefV8Value>();
    IJSApiCefV8Value** emptySlot = call.out<IJSApiCefV8Value>();
    for (IJSApiCefV8Value** slot : {wrapperSlot, hostSlot, emptySlot}) EXPECT_EQ(*slot, nullptr);
    // What a host does: each out-parameter carries a reference for the receiver.
    wrapCefV8Value(value, wrapperSlot);
    hostOwn.AddRef();
    *hostSlot = &hostOwn;
    fromWrapper = XJSHostCall::unwrap(unwrapCefV8Value, wrapperSlot);
    fromHostObject = XJSHostCall::unwrap(unwrapCefV8Value, hostSlot);
    fromNothing = XJSHostCall::unwrap(unwrapCefV8Value, emptySlot);
    EXPECT_EQ(hostOwn.refs(), 2u);
  }
  EXPECT_EQ(fromWrapper, value);
  EXPECT_FALSE(fromHostObject) << "an object the host made itself gives CEF null";
  EXPECT_FALSE(fromNothing);
  EXPECT_EQ(hostOwn.refs(), 1u) << "the host's out-reference is released with the call";
  fromWrapper = nullptr;
  EXPECT_TRUE(value->HasOneRef()) << "the wrapper the host handed back is gone";
}

}  // namespace
