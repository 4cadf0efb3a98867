// The request, post data and post data element wrappers against the stand-in's requests.
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browser_process.h"
#include "include/cef_request.h"

namespace {

using Headers = std::multimap<QString, QString>;
using CefHeaders = CefRequest::HeaderMap;

class RequestWrapperTest : public BrowserProcess {};

QString text(const CefString& s) { return QString::fromStdString(s.ToString()); }

// The values of one name in a header map, in the map's order.
std::vector<QString> valuesOf(const Headers& map, const QString& name) {
  std::vector<QString> values;
  auto range = map.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
  return values;
}

std::vector<std::string> cefValuesOf(const CefHeaders& map, const std::string& name) {
  std::vector<std::string> values;
  auto range = map.equal_range(CefString(name));
  for (auto it = range.first; it != range.second; ++it) values.push_back(it->second.ToString());
  return values;
}

TEST_F(RequestWrapperTest, ItsFieldsCrossInBothDirections) {
  struct Case {
    const char* field;
    std::function<void(IJSApiCefRequest&)> setByHost;
    std::function<std::string(CefRequest&)> readByCef;
    std::string setByHostGives;
    std::function<void(CefRequest&)> setByCef;
    std::function<QString(IJSApiCefRequest&)> readByHost;
    QString setByCefGives;
  };
  const Case cases[] = {
      {"URL", [](IJSApiCefRequest& r) { r.SetURL(QString::fromUtf8("http://h\u00e9.test/\U0001F600?q=1")); },
       [](CefRequest& r) { return r.GetURL().ToString(); }, "http://h\u00e9.test/\U0001F600?q=1",
       [](CefRequest& r) { r.SetURL("http://cef.test/"); }, [](IJSApiCefRequest& r) { return r.GetURL(); },
       "http://cef.test/"},
      {"method", [](IJSApiCefRequest& r) { r.SetMethod("PUT"); }, [](CefRequest& r) { return r.GetMethod().ToString(); },
       "PUT", [](CefRequest& r) { r.SetMethod("DELETE"); }, [](IJSApiCefRequest& r) { return r.GetMethod(); },
       "DELETE"},
      {"first party for cookies", [](IJSApiCefRequest& r) { r.SetFirstPartyForCookies("http://first.test/"); },
       [](CefRequest& r) { return r.GetFirstPartyForCookies().ToString(); }, "http://first.test/",
       [](CefRequest& r) { r.SetFirstPartyForCookies("http://cef.test/"); },
       [](IJSApiCefRequest& r) { return r.GetFirstPartyForCookies(); }, "http://cef.test/"},
      {"referrer URL", [](IJSApiCefRequest& r) { r.SetReferrer("http://from.test/", 3); },
       [](CefRequest& r) { return r.GetReferrerURL().ToString(); }, "http://from.test/",
       [](CefRequest& r) { r.SetReferrer("http://cef.test/", REFERRER_POLICY_ORIGIN); },
       [](IJSApiCefRequest& r) { return r.GetReferrerURL(); }, "http://cef.test/"},
      {"referrer policy", [](IJSApiCefRequest& r) { r.SetReferrer("http://from.test/", 3); },
       [](CefRequest& r) { return std::to_string(r.GetReferrerPolicy()); }, "3",
       [](CefRequest& r) { r.SetReferrer("http://cef.test/", REFERRER_POLICY_ORIGIN); },
       [](IJSApiCefRequest& r) { return QString::number(r.GetReferrerPolicy()); },
       QString::number(REFERRER_POLICY_ORIGIN)},
      {"flags", [](IJSApiCefRequest& r) { r.SetFlags(UR_FLAG_SKIP_CACHE | UR_FLAG_DISABLE_CACHE); },
       [](CefRequest& r) { return std::to_string(r.GetFlags()); },
       std::to_string(UR_FLAG_SKIP_CACHE | UR_FLAG_DISABLE_CACHE),
       [](CefRequest& r) { r.SetFlags(UR_FLAG_ALLOW_STORED_CREDENTIALS); },
       [](IJSApiCefRequest& r) { return QString::number(r.GetFlags()); },
       QString::number(UR_FLAG_ALLOW_STORED_CREDENTIALS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    XJSComPtr<IJSApiCefRequest> wrapper = wrapped(request);
    c.setByHost(*wrapper.get());
    EXPECT_EQ(c.readByCef(*request), c.setByHostGives);
    c.setByCef(*request);
    EXPECT_EQ(c.readByHost(*wrapper.get()), c.setByCefGives);
  }
}

TEST_F(RequestWrapperTest, ANavigationsRequestIsReadOnlyAndSaysWhatItIsFor) {
  struct Seen {
    bool readOnly;
    QString url;
    QString urlAfterSet;
    int32_t resourceType, cefResourceType;
    int32_t transition, cefTransition;
    uint64_t identifier, cefIdentifier;
  };
  std::vector<Seen> seen;
  client_->onBeforeBrowse = [&](CefRefPtr<CefRequest> request) {
    XJSComPtr<IJSApiCefRequest> wrapper = wrapped(request);
    Seen s;
    s.readOnly = wrapper->IsReadOnly();
    s.url = wrapper->GetURL();
    wrapper->SetURL("http://changed.test/");
    s.urlAfterSet = text(request->GetURL());
    s.resourceType = wrapper->GetResourceType();
    s.cefResourceType = request->GetResourceType();
    s.transition = wrapper->GetTransitionType();
    s.cefTransition = request->GetTransitionType();
    s.identifier = wrapper->GetIdentifier();
    s.cefIdentifier = request->GetIdentifier();
    seen.push_back(s);
  };
  const char kChild[] = "http://start.test/child";
  cef_test_driver::DefinePage(kChild, cef_test_driver::Page());
  cef_test_driver::Page start;
  start.sub_frames = {{"child", kChild}};
  ASSERT_TRUE(open("http://start.test/", start));

  ASSERT_EQ(seen.size(), 2u) << "the main frame's and the sub-frame's navigation";
  EXPECT_NE(seen[0].cefResourceType, seen[1].cefResourceType);
  EXPECT_NE(seen[0].cefIdentifier, seen[1].cefIdentifier);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.url.toStdString());
    EXPECT_TRUE(s.readOnly);
    EXPECT_EQ(s.urlAfterSet, s.url) << "CEF ignores a setter of a read-only request";
    EXPECT_EQ(s.resourceType, s.cefResourceType);
    EXPECT_EQ(s.transition, s.cefTransition);
    EXPECT_NE(s.cefIdentifier, 0u);
    EXPECT_EQ(s.identifier, s.cefIdentifier);
  }
}

TEST_F(RequestWrapperTest, GetHeaderMapAddsCefsPairsAfterTheHostsOwnEveryTime) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  CefHeaders cefHeaders;
  cefHeaders.emplace("Accept", "a");
  cefHeaders.emplace("X-One", "1");
  cefHeaders.emplace("Accept", "b");
  request->SetHeaderMap(cefHeaders);
  XJSComPtr<IJSApiCefRequest> wrapper = wrapped(request);

  Headers headers = {{"Accept", "host"}, {"Z", "z"}};
  EXPECT_EQ(wrapper->GetHeaderMap(headers), S_OK);
  EXPECT_EQ(valuesOf(headers, QString("Accept")), (std::vector<QString>{"host", "a", "b"}));
  EXPECT_EQ(valuesOf(headers, QString("X-One")), std::vector<QString>{"1"});
  EXPECT_EQ(valuesOf(headers, QString("Z")), std::vector<QString>{"z"});
  EXPECT_EQ(headers.size(), 5u);

  EXPECT_EQ(wrapper->GetHeaderMap(headers), S_OK);
  EXPECT_EQ(valuesOf(headers, QString("Accept")), (std::vector<QString>{"host", "a", "b", "a", "b"}));
  EXPECT_EQ(headers.size(), 8u);
}

TEST_F(RequestWrapperTest, SetHeaderMapAndSetHandCefEveryPairInTheHostsOrder) {
  Headers headers;
  headers.emplace("X", "2");
  headers.emplace("A", "3");
  headers.emplace("X", "1");
  headers.emplace(QString::fromUtf8("X-\u00dc"), QString::fromUtf8("\u00fc"));

  CefRefPtr<CefPostData> body = CefPostData::Create();
  XJSComPtr<IJSApiCefPostData> bodyWrapper = wrapped(body);
  struct Case {
    const char* call;
    std::function<void(IJSApiCefRequest&)> set;
    bool setsTheRest;  // Set also gives URL, method and body
  };
  const Case cases[] = {
      {"SetHeaderMap", [&](IJSApiCefRequest& r) { EXPECT_EQ(r.SetHeaderMap(headers), S_OK); }, false},
      {"Set", [&](IJSApiCefRequest& r) { EXPECT_EQ(r.Set("http://set.test/", "POST", bodyWrapper.get(), headers), S_OK); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetHeaderByName("Old", "gone", true);
    c.set(*wrapped(request).get());
    CefHeaders result;
    request->GetHeaderMap(result);
    EXPECT_EQ(cefValuesOf(result, "X"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(cefValuesOf(result, "A"), std::vector<std::string>{"3"});
    EXPECT_EQ(cefValuesOf(result, "X-\u00dc"), std::vector<std::string>{"\u00fc"});
    EXPECT_EQ(result.size(), 4u) << "CEF replaces the request's headers";
    if (!c.setsTheRest) continue;
    EXPECT_EQ(request->GetURL().ToString(), "http://set.test/");
    EXPECT_EQ(request->GetMethod().ToString(), "POST");
    EXPECT_EQ(request->GetPostData().get(), body.get());
  }
}

TEST_F(RequestWrapperTest, SetHeaderByNameOverwritesOnlyWhenAsked) {
  struct Case {
    const char* name;
    const char* value;
    bool overwrite;
    std::vector<std::string> existing, added;
  };
  const Case cases[] = {
      {"Existing", "new", false, {"old", "older"}, {}},
      {"Existing", "new", true, {"new"}, {}},
      {"Added", "value", false, {"old", "older"}, {"value"}},
      {"Added", "value", true, {"old", "older"}, {"value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.overwrite ? " overwritten" : " kept"));
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetHeaderByName("Existing", "old", false);
    CefHeaders two;
    request->GetHeaderMap(two);
    two.emplace("Existing", "older");
    request->SetHeaderMap(two);
    EXPECT_EQ(wrapped(request)->SetHeaderByName(c.name, c.value, c.overwrite), S_OK);
    CefHeaders result;
    request->GetHeaderMap(result);
    EXPECT_EQ(cefValuesOf(result, "Existing"), c.existing);
    EXPECT_EQ(cefValuesOf(result, "Added"), c.added);
  }
}

TEST_F(RequestWrapperTest, GetPostDataWritesNothingForARequestWithoutABody) {
  XJSComPtr<IJSApiCefRequest> wrapper = wrapped(CefRequest::Create());
  IJSApiCefPostData* body = untouched<IJSApiCefPostData>();
  EXPECT_EQ(wrapper->GetPostData(&body), S_OK);
  EXPECT_EQ(body, untouched<IJSApiCefPostData>());
}

TEST_F(RequestWrapperTest, GetPostDataGivesANewWrapperOfTheBodyOnEveryCall) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  CefRefPtr<CefPostData> body = CefPostData::Create();
  request->SetPostData(body);
  XJSComPtr<IJSApiCefRequest> wrapper = wrapped(request);
  XJSComPtr<IJSApiCefPostData> first, second;
  EXPECT_EQ(wrapper->GetPostData(first.put()), S_OK);
  EXPECT_EQ(wrapper->GetPostData(second.put()), S_OK);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(countOf(first.get()), 1u);
  EXPECT_EQ(unwrapCefPostData(first.get()).get(), body.get());
  EXPECT_EQ(unwrapCefPostData(second.get()).get(), body.get());
}

TEST_F(RequestWrapperTest, SetPostDataTakesTheBodyBehindTheWrapperOrNone) {
  CefRefPtr<CefPostData> body = CefPostData::Create();
  XJSComPtr<IJSApiCefPostData> bodyWrapper = wrapped(body);
  XJSComPtr<IJSApiCefPostDataElement> element = wrapped(CefPostDataElement::Create());
  // A host may hand over any object in the argument's place.
  IJSApiCefPostData* notABody = reinterpret_cast<IJSApiCefPostData*>(static_cast<IUnknown*>(element.get()));
  struct Case {
    const char* body;
    IJSApiCefPostData* argument;
    bool kept;
  };
  const Case cases[] = {
      {"a post data wrapper", bodyWrapper.get(), true},
      {"null", nullptr, false},
      {"no post data wrapper", notABody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetPostData(CefPostData::Create());
    EXPECT_EQ(wrapped(request)->SetPostData(c.argument), S_OK);
    EXPECT_EQ(request->GetPostData().get(), c.kept ? body.get() : nullptr);
  }
  EXPECT_EQ(countOf(bodyWrapper.get()), 1u) << "the argument stays borrowed";
}

TEST_F(RequestWrapperTest, GetElementsAppendsOneNewWrapperPerElementInCefsOrder) {
  CefRefPtr<CefPostData> body = CefPostData::Create();
  CefRefPtr<CefPostDataElement> bytes = CefPostDataElement::Create();
  bytes->SetToBytes(3, "abc");
  CefRefPtr<CefPostDataElement> file = CefPostDataElement::Create();
  file->SetToFile("/tmp/upload.bin");
  ASSERT_TRUE(body->AddElement(bytes));
  ASSERT_TRUE(body->AddElement(file));
  XJSComPtr<IJSApiCefPostData> wrapper = wrapped(body);
  EXPECT_EQ(wrapper->GetElementCount(), 2u);

  XJSComPtr<IJSApiCefPostDataElement> earlier = wrapped(CefPostDataElement::Create());
  std::vector<IJSApiCefPostDataElement*> elements = {earlier.get()};
  EXPECT_EQ(wrapper->GetElements(elements), S_OK);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0], earlier.get());
  XJSComPtr<IJSApiCefPostDataElement> first(elements[1]), second(elements[2]);
  EXPECT_EQ(unwrapCefPostDataElement(first.get()).get(), bytes.get());
  EXPECT_EQ(unwrapCefPostDataElement(second.get()).get(), file.get());
  EXPECT_EQ(first->GetType(), PDE_TYPE_BYTES);
  EXPECT_EQ(second->GetFile(), QString("/tmp/upload.bin"));
  EXPECT_EQ(countOf(first.get()), 1u) << "each appended reference is the host's";
  EXPECT_EQ(countOf(earlier.get()), 1u);
}

TEST_F(RequestWrapperTest, AddAndRemoveElementAnswerWhatCefAnswers) {
  CefRefPtr<CefPostData> body = CefPostData::Create();
  XJSComPtr<IJSApiCefPostData> wrapper = wrapped(body);
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  XJSComPtr<IJSApiCefPostDataElement> elementWrapper = wrapped(element);
  XJSComPtr<IJSApiCefPostDataElement> other = wrapped(CefPostDataElement::Create());
  IJSApiCefPostDataElement* notAnElement = reinterpret_cast<IJSApiCefPostDataElement*>(static_cast<IUnknown*>(wrapper.get()));

  struct Step {
    const char* step;
    std::function<bool()> call;
    bool answer;
    size_t count;
  };
  const Step steps[] = {
      {"add", [&] { return wrapper->AddElement(elementWrapper.get()); }, true, 1},
      {"add the same again", [&] { return wrapper->AddElement(elementWrapper.get()); }, false, 1},
      {"add another", [&] { return wrapper->AddElement(other.get()); }, true, 2},
      {"add null", [&] { return wrapper->AddElement(nullptr); }, false, 2},
      {"add no element wrapper", [&] { return wrapper->AddElement(notAnElement); }, false, 2},
      {"remove", [&] { return wrapper->RemoveElement(elementWrapper.get()); }, true, 1},
      {"remove again", [&] { return wrapper->RemoveElement(elementWrapper.get()); }, false, 1},
      {"remove null", [&] { return wrapper->RemoveElement(nullptr); }, false, 1},
      {"remove all", [&] { return wrapper->RemoveElements() == S_OK; }, true, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.step);
    EXPECT_EQ(s.call(), s.answer);
    EXPECT_EQ(body->GetElementCount(), s.count);
    EXPECT_EQ(wrapper->GetElementCount(), s.count);
  }
  EXPECT_EQ(countOf(elementWrapper.get()), 1u);
}

TEST_F(RequestWrapperTest, AnElementHoldsBytesAFileOrNothing) {
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  XJSComPtr<IJSApiCefPostDataElement> wrapper = wrapped(element);

  EXPECT_EQ(wrapper->SetToBytes(5, "hello"), S_OK);
  EXPECT_EQ(element->GetType(), PDE_TYPE_BYTES);
  EXPECT_EQ(wrapper->GetType(), PDE_TYPE_BYTES);
  EXPECT_EQ(wrapper->GetBytesCount(), 5u);
  struct Read {
    uint32_t size;
    uint32_t written;
    const char* bytes;
  };
  for (const Read& r : {Read{3, 3, "hel"}, Read{5, 5, "hello"}, Read{8, 5, "hello"}}) {
    SCOPED_TRACE(r.size);
    char buffer[8] = {};
    EXPECT_EQ(wrapper->GetBytes(r.size, buffer), r.written);
    EXPECT_EQ(std::string(buffer, r.written), r.bytes);
  }

  EXPECT_EQ(wrapper->SetToFile(QString::fromUtf8("/tmp/d\u00e4ta.bin")), S_OK);
  EXPECT_EQ(element->GetType(), PDE_TYPE_FILE);
  EXPECT_EQ(wrapper->GetType(), PDE_TYPE_FILE);
  EXPECT_EQ(element->GetFile().ToString(), "/tmp/d\u00e4ta.bin");
  EXPECT_EQ(wrapper->GetFile(), QString::fromUtf8("/tmp/d\u00e4ta.bin"));

  EXPECT_EQ(wrapper->SetToEmpty(), S_OK);
  EXPECT_EQ(element->GetType(), PDE_TYPE_EMPTY);
  EXPECT_TRUE(wrapper->GetFile().isEmpty());
  EXPECT_EQ(wrapper->GetBytesCount(), 0u);
}

}  // namespace
