// The edge cases of the wrapper and adapter families, checked once for every class of their tables:
// a class added to a table gets these checks by being given a fresh CEF object below (wrappers) or
// a test host object (adapters, test_host_objects.h).
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "test_cef_objects.h"
#include "test_host_objects.h"
#include "test_v8_objects.h"

namespace {

// V8 classes the stand-in declares without methods.
// An object held by the caller alone: the count checks below rely on it.
template <class CefType>
CefRefPtr<CefType> freshObject();

template <>
CefRefPtr<CefBinaryValue> freshObject() {
  const char bytes[] = "abc";
  return CefBinaryValue::Create(bytes, sizeof bytes);
}
template <>
CefRefPtr<CefDictionaryValue> freshObject() { return CefDictionaryValue::Create(); }
template <>
CefRefPtr<CefListValue> freshObject() { return CefListValue::Create(); }
template <>
CefRefPtr<CefValue> freshObject() { return CefValue::Create(); }
template <>
CefRefPtr<CefV8Value> freshObject() { return new TestV8Value; }
template <>
CefRefPtr<CefV8Context> freshObject() { return new TestV8Context; }
template <>
CefRefPtr<CefV8Exception> freshObject() { return new TestV8Exception; }
template <>
CefRefPtr<CefV8StackTrace> freshObject() { return new TestV8StackTrace; }
template <>
CefRefPtr<CefV8StackFrame> freshObject() { return new TestV8StackFrame; }
// The runtime keeps its own references to its browsers, hosts, frames, runners and the global
// context's cookie manager, and makes the others only inside events: test objects stand in.
template <>
CefRefPtr<CefDownloadItem> freshObject() { return new TestCefDownloadItem; }
template <>
CefRefPtr<CefBrowser> freshObject() { return new TestCefBrowser; }
template <>
CefRefPtr<CefBrowserHost> freshObject() { return new TestCefBrowserHost; }
template <>
CefRefPtr<CefFrame> freshObject() { return new TestCefFrame; }
template <>
CefRefPtr<CefNavigationEntry> freshObject() { return new TestCefNavigationEntry; }
template <>
CefRefPtr<CefDOMNode> freshObject() { return new TestCefDOMNode; }
template <>
CefRefPtr<CefMenuModel> freshObject() { return CefMenuModel::CreateMenuModel(new TestCefMenuModelDelegate); }
template <>
CefRefPtr<CefCommandLine> freshObject() { return CefCommandLine::CreateCommandLine(); }
template <>
CefRefPtr<CefTaskRunner> freshObject() { return new TestCefTaskRunner; }
template <>
CefRefPtr<CefRequest> freshObject() { return CefRequest::Create(); }
template <>
CefRefPtr<CefPostData> freshObject() { return CefPostData::Create(); }
template <>
CefRefPtr<CefPostDataElement> freshObject() { return CefPostDataElement::Create(); }
template <>
CefRefPtr<CefResponse> freshObject() { return CefResponse::Create(); }
template <>
CefRefPtr<CefSSLInfo> freshObject() { return new TestCefSSLInfo; }
template <>
CefRefPtr<CefSSLStatus> freshObject() { return new TestCefSSLStatus; }
template <>
CefRefPtr<CefX509Certificate> freshObject() { return new TestCefX509Certificate; }
template <>
CefRefPtr<CefX509CertPrincipal> freshObject() { return new TestCefX509CertPrincipal; }
template <>
CefRefPtr<CefRequestContext> freshObject() { return new TestCefRequestContext; }  // CEF makes none before CefInitialize
template <>
CefRefPtr<CefCookieManager> freshObject() { return new TestCefCookieManager; }
template <>
CefRefPtr<CefAuthCallback> freshObject() { return new TestCefAuthCallback; }
template <>
CefRefPtr<CefBeforeDownloadCallback> freshObject() { return new TestCefBeforeDownloadCallback; }
template <>
CefRefPtr<CefCallback> freshObject() { return new TestCefCallback; }
template <>
CefRefPtr<CefDownloadItemCallback> freshObject() { return new TestCefDownloadItemCallback; }
template <>
CefRefPtr<CefFileDialogCallback> freshObject() { return new TestCefFileDialogCallback; }
template <>
CefRefPtr<CefJSDialogCallback> freshObject() { return new TestCefJSDialogCallback; }
template <>
CefRefPtr<CefMediaAccessCallback> freshObject() { return new TestCefMediaAccessCallback; }
template <>
CefRefPtr<CefRequestCallback> freshObject() { return new TestCefRequestCallback; }
template <>
CefRefPtr<CefResourceReadCallback> freshObject() { return new TestCefResourceReadCallback; }
template <>
CefRefPtr<CefResourceSkipCallback> freshObject() { return new TestCefResourceSkipCallback; }
template <>
CefRefPtr<CefRunContextMenuCallback> freshObject() { return new TestCefRunContextMenuCallback; }
template <>
CefRefPtr<CefResourceHandler> freshObject() {
  static char body[] = "<p>";
  return new CefStreamResourceHandler("text/html", CefStreamReader::CreateForData(body, sizeof body - 1));
}
template <>
CefRefPtr<CefStreamReader> freshObject() {
  static char body[] = "data";
  return CefStreamReader::CreateForData(body, sizeof body - 1);
}
template <>
CefRefPtr<CefStreamWriter> freshObject() { return CefStreamWriter::CreateForHandler(new TestCefWriteHandler); }
template <>
CefRefPtr<CefContextMenuParams> freshObject() { return new TestCefContextMenuParams; }
template <>
CefRefPtr<CefDragData> freshObject() { return CefDragData::Create(); }
template <>
CefRefPtr<CefImage> freshObject() { return new TestCefImage; }
template <>
CefRefPtr<CefMessageRouterBrowserSide> freshObject() {
  return CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
}
template <>
CefRefPtr<CefMessageRouterBrowserSideCallback> freshObject() { return new TestCefMessageRouterBrowserSideCallback; }
template <>
CefRefPtr<CefMessageRouterRendererSide> freshObject() {
  return CefMessageRouterRendererSide::Create(CefMessageRouterConfig());
}
template <>
CefRefPtr<CefProcessMessage> freshObject() { return CefProcessMessage::Create("family"); }

// One row of the wrapper table, as the test sees it: the class and its factories, null where the
// row has none.
#define FP_PICK_1(...) __VA_ARGS__
#define FP_PICK_0(...) nullptr
#define FP_WRAPPER_ROW(Stem, Class, wrap, listWrap, unwrap)                      \
  struct Row##Stem {                                                             \
    using W = Class;                                                             \
    static constexpr const char* name = #Class;                                  \
    static constexpr bool kWrap = wrap, kListWrap = listWrap, kUnwrap = unwrap;  \
    static constexpr auto wrapFn = FP_PICK_##wrap(&wrapCef##Stem);               \
    static constexpr auto listWrapFn = FP_PICK_##listWrap(&wrapCef##Stem##List); \
    static constexpr auto unwrapFn = FP_PICK_##unwrap(&unwrapCef##Stem);         \
  };
XJS_WRAPPER_TABLE(FP_WRAPPER_ROW)
// The rows as a type list; the table's expansion leads with a comma, so the list starts with void.
template <class List>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<::testing::Types<First, Rest...>> {
  using type = ::testing::Types<Rest...>;
};
#define FP_WRAPPER_ROW_TYPE(Stem, Class, wrap, listWrap, unwrap) , Row##Stem
using WrapperRows = DropFirst<::testing::Types<void XJS_WRAPPER_TABLE(FP_WRAPPER_ROW_TYPE)>>::type;

// The rows of a list for which Has<Row> holds: each check runs over the rows it applies to.
template <class Row, class List>
struct Prepend;
template <class Row, class... Rows>
struct Prepend<Row, ::testing::Types<Rows...>> {
  using type = ::testing::Types<Row, Rows...>;
};
template <template <class> class Has, class List>
struct RowsWith;
template <template <class> class Has>
struct RowsWith<Has, ::testing::Types<>> {
  using type = ::testing::Types<>;
};
template <template <class> class Has, class Row, class... Rows>
struct RowsWith<Has, ::testing::Types<Row, Rows...>> {
  using Rest = typename RowsWith<Has, ::testing::Types<Rows...>>::type;
  using type = std::conditional_t<Has<Row>::value, typename Prepend<Row, Rest>::type, Rest>;
};
template <class Row>
struct HasWrap : std::bool_constant<Row::kWrap> {};
template <class Row>
struct HasListWrap : std::bool_constant<Row::kListWrap> {};
template <class Row>
struct HasUnwrap : std::bool_constant<Row::kUnwrap> {};
using WrapRows = RowsWith<HasWrap, WrapperRows>::type;
using ListWrapRows = RowsWith<HasListWrap, WrapperRows>::type;
using UnwrapRows = RowsWith<HasUnwrap, WrapperRows>::type;

class RowNames {
 public:
  template <class Row>
  static std::string GetName(int) {
    return Row::name;
  }
};

template <class Row>
class WrapperFamily : public ::testing::Test {
 protected:
  using W = typename Row::W;
  using Cef = typename W::CefObject;
  using Host = typename W::Host;
  static constexpr bool kBrowserHost = std::is_same<W, XJSCefBrowserHost>::value;

  void SetUp() override {
    object_ = freshObject<Cef>();
    ASSERT_TRUE(object_);
    ASSERT_TRUE(object_->HasOneRef()) << "the checks need an object held by the test alone";
  }

  // A new wrapper with the count 1: through the wrap factory, or built in place where the class has
  // none.
  static Host* cross(CefRefPtr<Cef> object) {
    Host* out = nullptr;
    if constexpr (Row::kWrap) {
      EXPECT_EQ(Row::wrapFn(object, &out), S_OK);
    } else {
      out = makeCefWrapper<W>(object);
    }
    return out;
  }
  // What a wrapper holds, read through its own class (the browser host answers no internal interface).
  static CefRefPtr<Cef> held(Host* wrapper) { return static_cast<W*>(wrapper)->GetCefObject(); }
  // The count, read through AddRef and given back.
  static ULONG countOf(IUnknown* unknown) {
    const ULONG count = unknown->AddRef() - 1;
    unknown->Release();
    return count;
  }

  CefRefPtr<Cef> object_;
};
TYPED_TEST_SUITE(WrapperFamily, WrapperRows, RowNames);

template <class Row>
class WrapFactory : public WrapperFamily<Row> {};
TYPED_TEST_SUITE(WrapFactory, WrapRows, RowNames);

TYPED_TEST(WrapFactory, NullWrapWritesNothing) {
  using Host = typename TestFixture::Host;
  {
    int untouched = 0;
    Host* out = reinterpret_cast<Host*>(&untouched);
    EXPECT_EQ(TypeParam::wrapFn(nullptr, &out), S_OK);
    if constexpr (TestFixture::W::kWrapsNothing) {
      // The command line's factory wraps nothing too.
      ASSERT_NE(out, reinterpret_cast<Host*>(&untouched));
      ASSERT_NE(out, nullptr);
      EXPECT_FALSE(TestFixture::held(out));
      EXPECT_EQ(out->Release(), 0u);
    } else {
      EXPECT_EQ(out, reinterpret_cast<Host*>(&untouched));
    }
  }
}

TYPED_TEST(WrapperFamily, EachCrossingMakesAWrapperOfItsOwn) {
  using Host = typename TestFixture::Host;
  Host* first = TestFixture::cross(this->object_);
  Host* second = TestFixture::cross(this->object_);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(TestFixture::countOf(first), 1u);
  EXPECT_EQ(TestFixture::countOf(second), 1u);
  EXPECT_EQ(TestFixture::held(first), this->object_);
  EXPECT_EQ(first->Release(), 0u);
  // The other one goes on holding the same object.
  EXPECT_EQ(TestFixture::held(second), this->object_);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_TRUE(this->object_->HasOneRef());
}

TYPED_TEST(WrapperFamily, QueryInterfaceAnswersItsIdentifiersAndCounts) {
  using W = typename TestFixture::W;
  using Host = typename TestFixture::Host;
  Host* host = TestFixture::cross(this->object_);
  W* wrapper = static_cast<W*>(host);
  // The object's IUnknown: the internal pointer, or the host-facing one for the browser host.
  IUnknown* identity;
  if constexpr (TestFixture::kBrowserHost) {
    identity = static_cast<IJSApiCefBrowserHost*>(wrapper);
  } else {
    identity = static_cast<typename W::Internal*>(wrapper);
  }

  struct Query {
    IUnknown* through;
    GUID iid;
    void* expected;
  };
  std::vector<Query> queries = {
      {host, IID_IUnknown, identity},
      {identity, IID_IUnknown, identity},
      {host, jsapiIidOf<Host>(), host},
      {identity, jsapiIidOf<Host>(), host},
  };
  if constexpr (TestFixture::kBrowserHost) {
    auto* ex = static_cast<IJSApiCefBrowserHostEx*>(wrapper);
    queries.push_back({host, IID_IJSApiCefBrowserHostEx, ex});
    queries.push_back({ex, IID_IUnknown, identity});
    queries.push_back({ex, jsapiIidOf<Host>(), host});
  } else {
    queries.push_back({host, jsapiIidOf<typename W::Internal>(), identity});
    queries.push_back({identity, jsapiIidOf<typename W::Internal>(), identity});
  }
  ULONG count = 1;
  for (const Query& query : queries) {
    void* out = nullptr;
    ASSERT_EQ(query.through->QueryInterface(query.iid, &out), S_OK);
    EXPECT_EQ(out, query.expected);
    EXPECT_EQ(TestFixture::countOf(host), ++count) << "each answer carries one reference";
  }

  // Identifiers the class does not answer: other interfaces, another class's internal one, and for
  // the browser host its own internal one, which has no identifier.
  const GUID foreign = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  std::vector<GUID> refused = {foreign, IID_IJSApiLock,
                               std::is_same<W, XJSCefDownloadItem>::value ? IID_IXJSCefFrame : IID_IXJSCefDownloadItem};
  if constexpr (!TestFixture::kBrowserHost) refused.push_back(IID_IJSApiCefBrowserHostEx);
  for (const GUID& iid : refused) {
    for (IUnknown* through : {static_cast<IUnknown*>(host), identity}) {
      int sentinel = 0;
      void* out = &sentinel;
      EXPECT_EQ(through->QueryInterface(iid, &out), E_NOINTERFACE);
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(TestFixture::countOf(host), count) << "a refused query takes no reference";
  for (ULONG i = 0; i < count; ++i) host->Release();
  EXPECT_TRUE(this->object_->HasOneRef());
}

// Another class's wrapper where this class's is expected.
template <class W>
IUnknown* anotherClassWrapper() {
  if constexpr (std::is_same<W, XJSCefDownloadItem>::value) {
    IJSApiCefFrame* frame = nullptr;
    wrapCefFrame(new TestCefFrame, &frame);
    return frame;
  } else {
    IJSApiCefDownloadItem* item = nullptr;
    wrapCefDownloadItem(new TestCefDownloadItem, &item);
    return item;
  }
}

template <class Row>
class UnwrapFactory : public WrapperFamily<Row> {};
TYPED_TEST_SUITE(UnwrapFactory, UnwrapRows, RowNames);

TYPED_TEST(UnwrapFactory, TakesBackOnlyItsOwnClass) {
  using Host = typename TestFixture::Host;
  {
    EXPECT_FALSE(TypeParam::unwrapFn(nullptr));

    typename TestHostOf<Host>::type hostOwn;
    EXPECT_FALSE(TypeParam::unwrapFn(&hostOwn)) << "the host's own object";
    EXPECT_EQ(hostOwn.refs(), 1u);

    IUnknown* other = anotherClassWrapper<typename TestFixture::W>();
    // The host hands over an object of another class in the argument's place.
    EXPECT_FALSE(TypeParam::unwrapFn(reinterpret_cast<Host*>(other)));
    EXPECT_EQ(TestFixture::countOf(other), 1u);
    other->Release();

    Host* wrapper = TestFixture::cross(this->object_);
    EXPECT_EQ(TypeParam::unwrapFn(wrapper), this->object_);
    EXPECT_EQ(TestFixture::countOf(wrapper), 1u) << "the argument stays borrowed";
    wrapper->Release();
  }
  EXPECT_TRUE(this->object_->HasOneRef());
}

template <class Row>
class ListWrapFactory : public WrapperFamily<Row> {};
TYPED_TEST_SUITE(ListWrapFactory, ListWrapRows, RowNames);

TYPED_TEST(ListWrapFactory, AppendsInOrder) {
  using Cef = typename TestFixture::Cef;
  using Host = typename TestFixture::Host;
  {
    CefRefPtr<Cef> second = freshObject<Cef>();
    int existing = 0;
    std::vector<Host*> out = {reinterpret_cast<Host*>(&existing)};
    TypeParam::listWrapFn({this->object_, nullptr, second}, &out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], reinterpret_cast<Host*>(&existing)) << "the vector is appended to";
    EXPECT_EQ(TestFixture::held(out[1]), this->object_);
    EXPECT_EQ(out[2], nullptr) << "a null element appends null";
    EXPECT_EQ(TestFixture::held(out[3]), second);
    for (Host* wrapper : {out[1], out[3]}) EXPECT_EQ(wrapper->Release(), 0u);
    EXPECT_TRUE(second->HasOneRef());
  }
  EXPECT_TRUE(this->object_->HasOneRef());
}

TYPED_TEST(WrapperFamily, LastReleaseDropsExactlyOneCefReference) {
  using Cef = typename TestFixture::Cef;
  CefRefPtr<Cef> extra = this->object_;  // two references: the test's and this one
  auto* wrapper = TestFixture::cross(this->object_);
  wrapper->AddRef();
  EXPECT_EQ(wrapper->Release(), 1u);
  EXPECT_EQ(wrapper->Release(), 0u);
  EXPECT_FALSE(this->object_->HasOneRef()) << "the wrapper dropped more than its own reference";
  extra = nullptr;
  EXPECT_TRUE(this->object_->HasOneRef()) << "the wrapper kept its reference";
}

TEST(WrapperTable, InternalIdentifiersAreDistinct) {
  std::vector<GUID> ids;
  // The browser host's internal interface has no identifier; naming it does not compile.
  auto idOf = [](auto* row) {
    using W = typename std::remove_pointer_t<decltype(row)>::W;
    if constexpr (std::is_same<W, XJSCefBrowserHost>::value) {
      return GUID{};
    } else {
      return jsapiIidOf<typename W::Internal>();
    }
  };
#define FP_INTERNAL_ID(Stem, Class, wrap, listWrap, unwrap) \
  if (!std::is_same<Class, XJSCefBrowserHost>::value) ids.push_back(idOf(static_cast<Row##Stem*>(nullptr)));
  XJS_WRAPPER_TABLE(FP_INTERNAL_ID)
  ASSERT_EQ(ids.size(), 48u);
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << " and " << j;
}

// One row of the adapter table: the class and its factory; XJSCefBase is the last row.
#define FP_ADAPTER_ROW(Stem, Class)                                     \
  struct Adapter##Stem {                                                \
    using A = Class;                                                    \
    static constexpr const char* name = #Class;                         \
    static constexpr auto factory = &wrapHost##Stem;                    \
  };
XJS_ADAPTER_TABLE(FP_ADAPTER_ROW)
struct AdapterBase {
  using A = XJSCefBase;
  static constexpr const char* name = "XJSCefBase";
  static constexpr auto factory = &wrapHostBase;
};
#define FP_ADAPTER_ROW_TYPE(Stem, Class) Adapter##Stem,
using AdapterRows = ::testing::Types<XJS_ADAPTER_TABLE(FP_ADAPTER_ROW_TYPE) AdapterBase>;

template <class Row>
class AdapterFamily : public ::testing::Test {
 protected:
  using A = typename Row::A;
  typename TestHostOf<typename A::Host>::type host_;
};
TYPED_TEST_SUITE(AdapterFamily, AdapterRows, RowNames);

TYPED_TEST(AdapterFamily, NullHostGivesNoAdapter) { EXPECT_FALSE(TypeParam::factory(nullptr)); }

TYPED_TEST(AdapterFamily, HoldsItsHostWhileItLives) {
  auto adapter = TypeParam::factory(&this->host_);
  ASSERT_TRUE(adapter);
  EXPECT_TRUE(adapter->HasOneRef()) << "the returned pointer holds the first reference";
  EXPECT_EQ(this->host_.refs(), 2u);
  auto second = TypeParam::factory(&this->host_);
  EXPECT_NE(second.get(), adapter.get()) << "every call makes a new adapter";
  EXPECT_EQ(this->host_.refs(), 3u);
  second = nullptr;
  EXPECT_EQ(this->host_.refs(), 2u);

  {
    auto shared = adapter;  // CEF takes references of its own
    EXPECT_FALSE(adapter->HasOneRef());
    EXPECT_TRUE(adapter->HasAtLeastOneRef());
  }
  EXPECT_EQ(this->host_.refs(), 2u) << "held until the last CEF reference goes";
  adapter = nullptr;
  EXPECT_EQ(this->host_.refs(), 1u);
}

TEST(AdapterFamily, BaseHandsOutItsHostObject) {
  TestHostUnknown host;
  CefRefPtr<CefBaseRefCounted> base = wrapHostBase(&host);
  for (ULONG expected : {3u, 4u}) {
    IUnknown* out = nullptr;
    EXPECT_EQ(static_cast<XJSCefBase*>(base.get())->GetHostObject(&out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(&host));
    EXPECT_EQ(host.refs(), expected);
  }
  host.Release();
  host.Release();
  base = nullptr;
  EXPECT_EQ(host.refs(), 1u);
}

}  // namespace
