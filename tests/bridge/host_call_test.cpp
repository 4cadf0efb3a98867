// The translation of one call from CEF to a host object: wrapped arguments and the objects the host
// hands back live for the call only.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_family.h"
#include "bridge/host_call.h"
#include "core/record_converters.h"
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

// A host surface with one method per shape of parameter: it writes down what it was given while the
// call runs, and answers through its out-parameters what the test asks.
struct RecordingSurface {
  // Given.
  CefRefPtr<CefBinaryValue> object;
  bool objectAliveDuringCall = false;
  QString text;
  std::vector<QString> listByPointer;
  std::vector<CefRefPtr<CefV8Value>> wrappersByReference;
  JSApiCefRect rectByPointer{};
  JSApiCefRect rectByReference{};
  int number = 0;

  HRESULT Take(IJSApiCefBinaryValue* binary, const QString& string, const std::vector<QString>* list,
               const std::vector<IJSApiCefV8Value*>& wrappers, const JSApiCefRect* rect, const JSApiCefRect& rectRef,
               int value) {
    object = unwrapCefBinaryValue(binary);
    objectAliveDuringCall = binary != nullptr;
    text = string;
    listByPointer = *list;
    for (IJSApiCefV8Value* wrapper : wrappers) wrappersByReference.push_back(unwrapCefV8Value(wrapper));
    rectByPointer = *rect;
    rectByReference = rectRef;
    number = value;
    return E_FAIL;  // not an answer anybody reads
  }

  // Answers.
  IJSApiCefV8Value* giveObject = nullptr;  // with a reference for the receiver
  IJSApiCefListValue* giveList = nullptr;
  QString giveText;
  JSApiCefRect giveRect{};
  int giveNumber = 0;
  // What the out-places held when the host got them, and whether CEF's targets were still untouched.
  bool slotsStartedEmpty = false;
  QString textSeen;
  bool rectStartedZero = false;
  int numberSeen = 0;
  std::function<bool()> targetsUntouched;

  bool Give(IJSApiCefV8Value** objectSlot, IJSApiCefListValue** listSlot, QString* string, JSApiCefRect* rect,
            int* value) {
    slotsStartedEmpty = !*objectSlot && !*listSlot;
    textSeen = *string;
    rectStartedZero = rect->x == 0 && rect->y == 0 && rect->width == 0 && rect->height == 0;
    numberSeen = *value;
    EXPECT_TRUE(targetsUntouched()) << "CEF's targets are set only after the host returns";
    *objectSlot = giveObject;
    *listSlot = giveList;
    *string = giveText;
    *rect = giveRect;
    *value = giveNumber;
    return true;
  }

  bool answerLeft = true;
  bool presetSeen = true;
  HRESULT Ask(int, bool* answer) {
    presetSeen = *answer;
    *answer = answerLeft;
    return S_OK;
  }
};

TEST(HostCall, EachArgumentReachesTheHostInItsParametersForm) {
  RecordingSurface host;
  CefRefPtr<CefBinaryValue> binary = CefBinaryValue::Create("x", 1);
  const std::vector<CefString> strings = {CefString("a"), CefString("b")};
  std::vector<CefRefPtr<CefV8Value>> values = {new TestV8Value, nullptr};
  const CefRect rect(1, 2, 3, 4);
  forwardToHost(&host, &RecordingSurface::Take, binary, CefString("text"), strings, values, rect, CefRect(5, 6, 7, 8),
                42);
  EXPECT_EQ(host.object, binary);
  EXPECT_TRUE(host.objectAliveDuringCall);
  EXPECT_EQ(host.text, "text");
  EXPECT_EQ(host.listByPointer, (std::vector<QString>{"a", "b"}));
  ASSERT_EQ(host.wrappersByReference.size(), 2u);
  EXPECT_EQ(host.wrappersByReference[0], values[0]);
  EXPECT_FALSE(host.wrappersByReference[1]) << "a null element stays null";
  EXPECT_EQ(host.rectByPointer.x, 1);
  EXPECT_EQ(host.rectByPointer.height, 4);
  EXPECT_EQ(host.rectByReference.x, 5);
  EXPECT_EQ(host.rectByReference.height, 8);
  EXPECT_EQ(host.number, 42);
  host.object = nullptr;
  host.wrappersByReference.clear();
  EXPECT_TRUE(binary->HasOneRef()) << "the call's wrappers are gone";
  EXPECT_TRUE(values[0]->HasOneRef());
}

TEST(HostCall, ReturnedValuesAreSetFromTheHostsPlacesAfterItReturns) {
  RecordingSurface host;
  CefRefPtr<CefV8Value> value = new TestV8Value;
  CefRefPtr<CefListValue> list = CefListValue::Create();
  wrapCefV8Value(value, &host.giveObject);
  wrapCefListValue(list, &host.giveList);
  host.giveText = "thrown";
  host.giveRect = {9, 8, 7, 6};
  host.giveNumber = 5;

  CefRefPtr<CefV8Value> object = new TestV8Value;  // CEF's target may hold something already
  CefRefPtr<CefListValue> names;
  CefString text("before");
  CefRect rect(1, 1, 1, 1);
  int number = 3;
  host.targetsUntouched = [&] { return object != value && !names && text == CefString("before") && number == 3; };
  EXPECT_TRUE(callHost(&host, &RecordingSurface::Give, returned(object), returned(names), returned(text),
                       returned(rect), returned(number)));

  EXPECT_TRUE(host.slotsStartedEmpty);
  EXPECT_EQ(host.textSeen, "before") << "a returned string starts as CEF's text";
  EXPECT_TRUE(host.rectStartedZero) << "a returned structure starts zero-filled";
  EXPECT_EQ(host.numberSeen, 3) << "a scalar is CEF's own variable";
  EXPECT_EQ(object, value);
  EXPECT_EQ(names, list);
  EXPECT_EQ(text, CefString("thrown"));
  EXPECT_EQ(rect, CefRect(9, 8, 7, 6));
  EXPECT_EQ(number, 5);
  object = nullptr;
  names = nullptr;
  EXPECT_TRUE(value->HasOneRef()) << "the host's out-references were released with the call";
  EXPECT_TRUE(list->HasOneRef());
}

TEST(HostCall, AnObjectTheHostMadeItselfReachesCefOnlyWhereAnAdapterTakesIt) {
  RecordingSurface host;
  TestHostV8Value hostValue;  // not a wrapper: CEF cannot take a host's own V8 value
  hostValue.AddRef();
  host.giveObject = &hostValue;
  host.targetsUntouched = [] { return true; };
  CefRefPtr<CefV8Value> object;
  CefRefPtr<CefListValue> names;
  CefString text;
  CefRect rect;
  int number = 0;
  callHost(&host, &RecordingSurface::Give, returned(object), returned(names), returned(text), returned(rect),
           returned(number));
  EXPECT_FALSE(object);
  EXPECT_EQ(hostValue.refs(), 1u) << "its reference went with the call";

  // A type of the adapter table: the host's own object gets an adapter, which holds it.
  TestHostResourceRequestHandler handler;
  struct Handing {
    IJSApiCefResourceRequestHandler* handler;
    HRESULT Hand(IJSApiCefResourceRequestHandler** out) {
      handler->AddRef();
      *out = handler;
      return S_OK;
    }
  } handing{&handler};
  CefRefPtr<CefResourceRequestHandler> adapted;
  callHost(&handing, &Handing::Hand, returned(adapted));
  ASSERT_TRUE(adapted);
  EXPECT_EQ(handler.refs(), 2u) << "the adapter's reference; the host's out-reference is gone";
  adapted = nullptr;
  EXPECT_EQ(handler.refs(), 1u);
}

TEST(HostCall, AskHostPresetsFalseAndAnswersWhatTheHostLeft) {
  for (bool left : {true, false}) {
    RecordingSurface host;
    host.answerLeft = left;
    EXPECT_EQ(askHost(&host, &RecordingSurface::Ask, 1), left);
    EXPECT_FALSE(host.presetSeen);
  }
}
