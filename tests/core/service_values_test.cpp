// The service's value and drag data factories and its JSON writer, called through the interface as a host
// calls them, with CEF ready.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_dom_menu.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_service.h"
#include "core/interfaces/jsapi_values.h"
#include "include/internal/cef_types.h"
#include "ready_service.h"
#include "ref_counts.h"
#include "suite_install.h"

namespace {

// A value a host made itself, in the place of one of the library's.
class HostOwnValue : public IJSApiCefValue {
 public:
  // Only IUnknown is granted. A query for any other interface gets a null pointer and
  // E_NOINTERFACE, which is how this object shows that it is not one of the library's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    ++calls;
    *ppv = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // The count is a constant, because each test keeps the object on its stack: Release below must
  // never delete it, however often it is called.
  ULONG STDMETHODCALLTYPE AddRef() override {
    ++calls;
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ++calls;
    return 1;
  }
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  bool IsSame(IJSApiCefValue*) override { return false; }
  bool IsEqual(IJSApiCefValue*) override { return false; }
  HRESULT Copy(IJSApiCefValue**) override { return E_NOTIMPL; }
  // The value methods describe a plain integer 1, which would have a JSON form. An empty answer
  // from WriteJSON therefore comes from refusing the object and not from a value that cannot be
  // written.
  int32_t GetType() override { return VTYPE_INT; }
  bool GetBool() override { return false; }
  int32_t GetInt() override { return 1; }
  double GetDouble() override { return 1; }
  QString GetString() override { return {}; }
  HRESULT GetBinary(IJSApiCefBinaryValue**) override { return S_OK; }
  HRESULT GetDictionary(IJSApiCefDictionaryValue**) override { return S_OK; }
  HRESULT GetList(IJSApiCefListValue**) override { return S_OK; }
  bool SetNull() override { return false; }
  bool SetBool(bool) override { return false; }
  bool SetInt(int32_t) override { return false; }
  bool SetDouble(double) override { return false; }
  bool SetString(const QString&) override { return false; }
  bool SetBinary(IJSApiCefBinaryValue*) override { return false; }
  bool SetDictionary(IJSApiCefDictionaryValue*) override { return false; }
  bool SetList(IJSApiCefListValue*) override { return false; }

  // QueryInterface, AddRef and Release raise it and the value methods do not, so 0 means that
  // nobody asked for an interface or took a reference.
  int calls = 0;  // of IUnknown's methods
};

// Adds a ready-made nested value to the base fixture's service. sample() answers an empty pointer
// when a factory fails, so a test has to assert the result before using it.
class ServiceValues : public ReadyServiceTest {
 protected:

  // A dictionary {"b": true, "d": 2.0, "l": [1, "x<y"]} made and filled through the service's objects.
  XJSComPtr<IJSApiCefValue> sample() {
    XJSComPtr<IJSApiCefDictionaryValue> d;
    XJSComPtr<IJSApiCefListValue> l;
    XJSComPtr<IJSApiCefValue> v;
    EXPECT_EQ(service_->CreateDictionaryValue(d.put()), S_OK);
    EXPECT_EQ(service_->CreateListValue(l.put()), S_OK);
    EXPECT_EQ(service_->CreateValue(v.put()), S_OK);
    // The EXPECTs above record a failure but go on, and gtest's ASSERT macros cannot be used in a
    // function that returns a value. Without this line a failed factory would lead to a call
    // through null.
    if (!d || !l || !v) return {};
    // The list starts empty, and setting index 0 and then index 1 makes it grow without a call
    // that sizes it first.
    EXPECT_TRUE(l->SetInt(0, 1));
    EXPECT_TRUE(l->SetString(1, "x<y"));
    // Each container is filled before it goes into the next one, so no step here writes through an
    // object that another already holds.
    EXPECT_TRUE(d->SetList("l", l.get()));
    // The keys go in as l, d, b, while the JSON expected below has b, d, l: the written order is
    // that of the keys, not of insertion.
    EXPECT_TRUE(d->SetDouble("d", 2));
    EXPECT_TRUE(d->SetBool("b", true));
    EXPECT_TRUE(v->SetDictionary(d.get()));
    return v;
  }
};

TEST_F(ServiceValues, FactoriesHandOutFreshUnownedValuesOfTheCaller) {
  XJSComPtr<IJSApiCefValue> first, second;
  ASSERT_EQ(service_->CreateValue(first.put()), S_OK);
  ASSERT_EQ(service_->CreateValue(second.put()), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(countOf(first.get()), 1u);
  EXPECT_EQ(first->GetType(), VTYPE_NULL);
  EXPECT_FALSE(first->IsOwned());
  EXPECT_FALSE(first->IsReadOnly());
  EXPECT_FALSE(first->IsSame(second.get())) << "each call makes a value of its own";
  // Writing to one value and finding the other still null shows separate storage, which IsSame
  // alone would not prove.
  ASSERT_TRUE(first->SetInt(3));
  EXPECT_EQ(second->GetType(), VTYPE_NULL);

  XJSComPtr<IJSApiCefListValue> list;
  ASSERT_EQ(service_->CreateListValue(list.put()), S_OK);
  ASSERT_TRUE(list);
  EXPECT_EQ(countOf(list.get()), 1u);
  EXPECT_TRUE(list->IsValid());
  EXPECT_FALSE(list->IsOwned());
  EXPECT_EQ(list->GetSize(), 0u);

  XJSComPtr<IJSApiCefDictionaryValue> dictionary;
  ASSERT_EQ(service_->CreateDictionaryValue(dictionary.put()), S_OK);
  ASSERT_TRUE(dictionary);
  EXPECT_EQ(countOf(dictionary.get()), 1u);
  EXPECT_TRUE(dictionary->IsValid());
  EXPECT_EQ(dictionary->GetSize(), 0u);
}

TEST_F(ServiceValues, DragDataIsFreshAndTheCallersToWrite) {
  XJSComPtr<IJSApiCefDragData> first, second;
  ASSERT_EQ(service_->CreateDragData(first.put()), S_OK);
  ASSERT_EQ(service_->CreateDragData(second.put()), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(countOf(first.get()), 1u);
  EXPECT_FALSE(first->IsReadOnly());
  EXPECT_EQ(first->SetFragmentText("first's"), S_OK);
  EXPECT_EQ(first->AddFile("/tmp/first.txt", "first.txt"), S_OK);
  EXPECT_EQ(first->GetFragmentText(), "first's");
  std::vector<QString> names;
  EXPECT_FALSE(second->GetFileNames(names)) << "each call makes drag data of its own";
  EXPECT_EQ(second->GetFragmentText(), QString());
}

TEST_F(ServiceValues, BinaryValuesCopyTheirBytesAndNeedSome) {
  char bytes[] = {'a', 0, 'c'};
  XJSComPtr<IJSApiCefBinaryValue> binary;
  ASSERT_EQ(service_->CreateBinaryValue(bytes, sizeof bytes, binary.put()), S_OK);
  ASSERT_TRUE(binary);
  // The source is changed after the value was made. If the value only pointed at the caller's
  // bytes, the read below would give z first.
  bytes[0] = 'z';
  char read[3] = {};
  ASSERT_EQ(binary->GetData(read, sizeof read, 0), 3u);
  // The explicit length of 3 is needed on both sides, since a string built from the literal alone
  // would end at the zero byte in the middle.
  EXPECT_EQ(std::string(read, 3), std::string("a\0c", 3)) << "the value holds a copy";

  // CEF makes no value of no bytes: S_OK with nothing written.
  struct NoData {
    const void* data;
    size_t size;
  };
  for (const NoData& c : {NoData{nullptr, 4}, NoData{bytes, 0}}) {
    SCOPED_TRACE(c.data ? "no size" : "no data");
    // The pattern shows whether anything was written, which S_OK does not tell. A raw pointer
    // holds it because a smart pointer would try to release it. A caller should set its pointer to
    // null first and test it afterwards.
    IJSApiCefBinaryValue* out = reinterpret_cast<IJSApiCefBinaryValue*>(uintptr_t(0x5a5a));
    EXPECT_EQ(service_->CreateBinaryValue(c.data, c.size, &out), S_OK);
    EXPECT_EQ(out, reinterpret_cast<IJSApiCefBinaryValue*>(uintptr_t(0x5a5a)));
  }
  EXPECT_EQ(service_->CreateValue(nullptr), E_POINTER) << "no place to write the value";
}

TEST_F(ServiceValues, WriteJSONWritesWhatTheHostBuiltWithCefsOptions) {
  XJSComPtr<IJSApiCefValue> value = sample();
  ASSERT_TRUE(value);
  struct Case {
    int32_t options;
    const char* json;
  };
  const Case cases[] = {
      {JSON_WRITER_DEFAULT, "{\"b\":true,\"d\":2.0,\"l\":[1,\"x\\u003Cy\"]}"},
      {JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION, "{\"b\":true,\"d\":2,\"l\":[1,\"x\\u003Cy\"]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    EXPECT_EQ(service_->WriteJSON(value.get(), c.options).toStdString(), c.json);
  }

  // Binary data has no JSON form unless it is left out.
  XJSComPtr<IJSApiCefDictionaryValue> held;
  // This reaches the dictionary inside the value and not a copy of it: the binary set through it
  // below changes what WriteJSON makes of the value.
  ASSERT_EQ(value->GetDictionary(held.put()), S_OK);
  ASSERT_TRUE(held);
  XJSComPtr<IJSApiCefBinaryValue> binary;
  ASSERT_EQ(service_->CreateBinaryValue("z", 1, binary.put()), S_OK);
  ASSERT_TRUE(held->SetBinary("bin", binary.get()));
  // One entry without a JSON form empties the whole answer, not just that entry. With the option
  // below only "bin" is missing and the text is the earlier one again.
  EXPECT_EQ(service_->WriteJSON(value.get(), JSON_WRITER_DEFAULT), QString());
  EXPECT_EQ(service_->WriteJSON(value.get(), JSON_WRITER_OMIT_BINARY_VALUES).toStdString(),
            "{\"b\":true,\"d\":2.0,\"l\":[1,\"x\\u003Cy\"]}");
}

TEST_F(ServiceValues, WriteJSONOfNoValueOrAHostsOwnIsEmpty) {
  EXPECT_EQ(service_->WriteJSON(nullptr, 0), QString());
  HostOwnValue own;
  EXPECT_EQ(service_->WriteJSON(&own, 0), QString());
  EXPECT_GT(own.calls, 0) << "asked whether it is one of the library's";
}

TEST_F(ServiceValues, AfterShutdownTheFactoriesAndWriteJSONAnswerNotReady) {
  XJSComPtr<IJSApiCefValue> value = sample();
  ASSERT_TRUE(value);
  // A text before the shutdown proves that the value can be written, so the empty answer
  // afterwards is due to the shutdown alone.
  ASSERT_FALSE(service_->WriteJSON(value.get(), 0).isEmpty());
  ASSERT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(service_->WriteJSON(value.get(), 0), QString());
  HostOwnValue own;
  EXPECT_EQ(service_->WriteJSON(&own, 0), QString());
  // The previous test wants more than 0 calls for the same object. Here readiness is tested before
  // the argument is looked at.
  EXPECT_EQ(own.calls, 0) << "the argument is not touched";
  IJSApiCefValue* out = reinterpret_cast<IJSApiCefValue*>(uintptr_t(0x5a5a));
  // Not being ready is an error code, unlike the S_OK with nothing written that a binary value of
  // no bytes gets.
  EXPECT_EQ(service_->CreateValue(&out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<IJSApiCefValue*>(uintptr_t(0x5a5a)));
}

}  // namespace
