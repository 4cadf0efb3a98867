// The wrappers of the browser's periphery: download items, navigation entries and their visitor, the
// text visitor, DOM nodes, menu models, context-menu parameters, drag data and images. Each forward is
// checked for what reached CEF or what CEF's answer became for the host: scripted CEF objects answer a
// value of their own per method, and the stand-in's menu model, drag data and images are read back on
// the CEF side.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/host_call.h"
#include "browser_process.h"
#include "include/cef_drag_data.h"
#include "include/cef_image.h"
#include "include/cef_menu_model.h"
#include "include/cef_stream.h"
#include "test_cef_objects.h"

namespace {

// A new wrapper of a CEF object through its type's wrap factory, held.
template <class Object>
auto wrappedOf(CefRefPtr<Object> object) {
  using Host = std::remove_pointer_t<decltype(XJSHostCall().wrap(object))>;
  // Host is the pointee of what XJSHostCall's wrap returns for this object. decltype does not
  // evaluate that call, so the one wrapper made here is the one the factory writes below.
  XJSComPtr<Host> wrapper;
  // The factory is looked up by Object, so a caller with a derived test object names the CEF
  // interface itself, as in wrappedOf<CefDownloadItem>(new ScriptedDownloadItem). For such a
  // temporary, the parameter's reference goes when this function returns, and the wrapper's own
  // reference is what keeps the object alive. A failed EXPECT does not stop the function: the
  // wrapper is returned as the factory left it.
  EXPECT_EQ(XJSWrapOf<Object>::factory(object, wrapper.put()), S_OK);
  return wrapper;
}

// Both steps go through UTF-8, so text outside ASCII survives and can be compared with a QString
// made by fromUtf8.
QString q(const CefString& text) { return QString::fromStdString(text.ToString()); }

// The weekday is fixed at 0 whatever the date. 31 December 2026 is a Thursday, so a wrapper that
// worked out the weekday instead of copying the field would give 4 and fail the comparison.
CefTime timeOf(int year, int month, int day, int hour, int minute, int second, int ms) {
  CefTime time;
  time.year = year;
  time.month = month;
  time.day_of_week = 0;
  time.day_of_month = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.millisecond = ms;
  return time;
}

// The weekday comes third, between month and day of month, so expected lists carry a 0 there: 31
// December 2026 at 23:59:58.999 reads {2026, 12, 0, 31, 23, 59, 58, 999}. Comparing in a fixed
// order makes two swapped fields show.
std::vector<int> fieldsOf(const JSApiCefTime& t) {
  return {t.year, t.month, t.day_of_week, t.day_of_month, t.hour, t.minute, t.second, t.millisecond};
}

// Getters of the same number or text type answer different values, so a forward to the wrong one
// shows in the comparison. The yes-or-no getters cannot differ that way, as three of them answer
// true here; QuestionedDownloadItem tells those apart.
class ScriptedDownloadItem : public TestCefDownloadItem {
 public:
  bool IsValid() override { return true; }
  bool IsInProgress() override { return true; }
  bool IsComplete() override { return false; }
  bool IsCanceled() override { return true; }
  // The three byte counts lie above 4294967295, so a conversion through 32 bits would change them:
  // 5000000000 would become 705032704.
  int64 GetCurrentSpeed() override { return 5000000000LL; }
  int GetPercentComplete() override { return -1; }
  int64 GetTotalBytes() override { return 6000000000LL; }
  int64 GetReceivedBytes() override { return 7000000000LL; }
  CefTime GetStartTime() override { return timeOf(2026, 12, 31, 23, 59, 58, 999); }
  CefTime GetEndTime() override { return CefTime(); }
  CefString GetFullPath() override { return "/downloads/f\u00fcll.bin"; }
  // Above the largest signed 32-bit value, 2147483647: passed through a signed int it would come
  // out as -294967296.
  uint32 GetId() override { return 4000000000u; }
  CefString GetURL() override { return "https://dl.test/file"; }
  CefString GetOriginalUrl() override { return "https://dl.test/original"; }
  CefString GetSuggestedFileName() override { return "suggested.bin"; }
  CefString GetContentDisposition() override { return "attachment"; }
  CefString GetMimeType() override { return "application/octet-stream"; }
};

TEST(DownloadItemWrapper, EachGetterGivesCefsAnswer) {
  auto item = wrappedOf<CefDownloadItem>(new ScriptedDownloadItem);
  EXPECT_TRUE(item->IsValid());
  EXPECT_TRUE(item->IsInProgress());
  EXPECT_FALSE(item->IsComplete());
  EXPECT_TRUE(item->IsCanceled());
  EXPECT_EQ(item->GetCurrentSpeed(), 5000000000LL);
  EXPECT_EQ(item->GetPercentComplete(), -1) << "an unknown total";
  EXPECT_EQ(item->GetTotalBytes(), 6000000000LL);
  EXPECT_EQ(item->GetReceivedBytes(), 7000000000LL);
  EXPECT_EQ(fieldsOf(item->GetStartTime()), (std::vector<int>{2026, 12, 0, 31, 23, 59, 58, 999}));
  EXPECT_EQ(fieldsOf(item->GetEndTime()), std::vector<int>(8, 0)) << "a download in progress has no end";
  EXPECT_EQ(item->GetFullPath(), QString::fromUtf8("/downloads/f\u00fcll.bin"));
  EXPECT_EQ(item->GetId(), 4000000000u);
  EXPECT_EQ(item->GetURL(), "https://dl.test/file");
  EXPECT_EQ(item->GetOriginalUrl(), "https://dl.test/original");
  EXPECT_EQ(item->GetSuggestedFileName(), "suggested.bin");
  EXPECT_EQ(item->GetContentDisposition(), "attachment");
  EXPECT_EQ(item->GetMimeType(), "application/octet-stream");
}

class ScriptedNavigationEntry : public TestCefNavigationEntry {
 public:
  // Without an argument the entry has no SSL status, which gives the tests the null answer as well
  // as a real one.
  explicit ScriptedNavigationEntry(CefRefPtr<CefSSLStatus> status = nullptr) : status_(std::move(status)) {}
  bool IsValid() override { return true; }
  CefString GetURL() override { return "https://page.test/now"; }
  CefString GetDisplayURL() override { return "page.test/now"; }
  CefString GetOriginalURL() override { return "https://page.test/first"; }
  CefString GetTitle() override { return "T\u00eftle"; }
  // The OR of two enum values is an int, hence the cast back. The flag lies outside the part of
  // the value that holds the kind of transition, so a wrapper that passed on only that part would
  // lose it.
  TransitionType GetTransitionType() override { return static_cast<TransitionType>(TT_LINK | TT_FORWARD_BACK_FLAG); }
  bool HasPostData() override { return true; }
  CefTime GetCompletionTime() override { return timeOf(2027, 1, 3, 4, 5, 6, 7); }
  int GetHttpStatusCode() override { return 203; }
  CefRefPtr<CefSSLStatus> GetSSLStatus() override { return status_; }

 private:
  CefRefPtr<CefSSLStatus> status_;
};

TEST(NavigationEntryWrapper, EachGetterGivesCefsAnswer) {
  CefRefPtr<CefSSLStatus> status = new TestCefSSLStatus;
  auto entry = wrappedOf<CefNavigationEntry>(new ScriptedNavigationEntry(status));
  EXPECT_TRUE(entry->IsValid());
  EXPECT_EQ(entry->GetURL(), "https://page.test/now");
  EXPECT_EQ(entry->GetDisplayURL(), "page.test/now");
  EXPECT_EQ(entry->GetOriginalURL(), "https://page.test/first");
  EXPECT_EQ(entry->GetTitle(), QString::fromUtf8("T\u00eftle"));
  EXPECT_EQ(entry->GetTransitionType(), TT_LINK | TT_FORWARD_BACK_FLAG);
  EXPECT_TRUE(entry->HasPostData());
  EXPECT_EQ(fieldsOf(entry->GetCompletionTime()), (std::vector<int>{2027, 1, 0, 3, 4, 5, 6, 7}));
  EXPECT_EQ(entry->GetHttpStatusCode(), 203);
  XJSComPtr<IJSApiCefSSLStatus> wrappedStatus;
  EXPECT_EQ(entry->GetSSLStatus(wrappedStatus.put()), S_OK);
  // The host's pointer is a wrapper and cannot be compared with CEF's object directly. Unwrapping
  // it and finding the very same status proves identity, where comparing contents would also
  // accept a copy.
  EXPECT_EQ(unwrapCefWith<XJSCefSSLStatus>(wrappedStatus.get()), status) << "a wrapper of CEF's status";

  auto plain = wrappedOf<CefNavigationEntry>(new ScriptedNavigationEntry);
  // The out-pointer starts at a marker value, so even a null written by the getter would fail the
  // check. It is a raw pointer because the marker is no object that a smart pointer could release.
  IJSApiCefSSLStatus* none = untouched<IJSApiCefSSLStatus>();
  EXPECT_EQ(plain->GetSSLStatus(&none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefSSLStatus>()) << "no SSL status writes nothing";
}

TEST(NavigationEntryWrapper, AnEmptyCompletionTimeIsAllZeros) {
  class Empty : public TestCefNavigationEntry {};
  // Empty overrides nothing, so the time converted here is the one TestCefNavigationEntry answers
  // by itself. The eight zeros are the eight fields that fieldsOf lists.
  auto entry = wrappedOf<CefNavigationEntry>(new Empty);
  EXPECT_EQ(fieldsOf(entry->GetCompletionTime()), std::vector<int>(8, 0));
}

// A host visitor that writes down each visit and answers from a script.
class RecordingEntryVisitor : public TestHostNavigationEntryVisitor {
 public:
  // The entry is only lent for the length of the call and may be null, which is written down as
  // the text "null" so that such a visit still counts and can be compared.
  bool Visit(IJSApiCefNavigationEntry* entry, bool current, int32_t index, int32_t total) override {
    visits.push_back({entry ? entry->GetURL() : QString("null"), current, index, total});
    if (entry && keep) {
      // reset takes over a reference without adding one, so it must be added first. Without it,
      // kept would later release a reference the host does not own, and the entry's count would
      // end one too low.
      entry->AddRef();
      kept.reset(entry);
    }
    // The visit was pushed just before, so size() - 1 is its own position: the third visit reads
    // answers[2]. With an empty script the answer is true; a script that is shorter than the walk
    // makes at() throw.
    return answers.empty() ? true : answers.at(visits.size() - 1);
  }
  struct Seen {
    QString url;
    bool current;
    int32_t index, total;
    // EXPECT_EQ on two vectors of Seen needs this comparison; the four fields together are what
    // the host was told in one visit.
    bool operator==(const Seen& o) const {
      return url == o.url && current == o.current && index == o.index && total == o.total;
    }
  };
  std::vector<Seen> visits;
  std::vector<bool> answers;
  bool keep = false;
  XJSComPtr<IJSApiCefNavigationEntry> kept;
};

TEST(NavigationEntryVisitor, EachVisitReachesTheHostAndItsAnswerReachesCef) {
  // The host lives on the stack and is declared before the visitor that calls it. Locals go in
  // reverse order, so the CEF-side visitor is gone before the host object is.
  RecordingEntryVisitor host;
  host.answers = {true, false, true};
  CefRefPtr<CefNavigationEntryVisitor> visitor = wrapHostNavigationEntryVisitor(&host);
  CefRefPtr<CefNavigationEntry> first = new ScriptedNavigationEntry;
  EXPECT_TRUE(visitor->Visit(first, false, 0, 3));
  // One reference left means the test's own: the wrapper made for the visit has been released and
  // gave up its reference to the entry. A leaked wrapper would hold a second one.
  EXPECT_TRUE(first->HasOneRef()) << "an entry the host does not keep goes with the call";
  EXPECT_FALSE(visitor->Visit(nullptr, true, 1, 3)) << "the host's false ends the walk";
  EXPECT_EQ(host.visits, (std::vector<RecordingEntryVisitor::Seen>{{"https://page.test/now", false, 0, 3},
                                                                   {"null", true, 1, 3}}));

  host.keep = true;
  CefRefPtr<CefNavigationEntry> kept = new ScriptedNavigationEntry;
  // This is the third visit, so it uses the last of the three scripted answers. Its result is not
  // looked at, because only the references left after the call matter here.
  visitor->Visit(kept, true, 2, 3);
  EXPECT_FALSE(kept->HasOneRef()) << "the host's reference keeps its wrapper and the entry";
  host.kept.reset();
  // Releasing the host's single reference must end the wrapper and, with it, the wrapper's hold on
  // the entry, which leaves the test's reference alone.
  EXPECT_TRUE(kept->HasOneRef());
}

class RecordingStringVisitor : public TestHostStringVisitor {
 public:
  HRESULT Visit(const QString& text) override {
    texts.push_back(text);
    return E_FAIL;  // not an answer CEF hears
  }
  std::vector<QString> texts;
};

TEST(StringVisitor, TheTextReachesTheHost) {
  RecordingStringVisitor host;
  CefRefPtr<CefStringVisitor> visitor = wrapHostStringVisitor(&host);
  // The last character lies outside the 16-bit range: it takes two code units in UTF-16 and four
  // bytes in UTF-8. A conversion that handled units or bytes one by one would break it.
  visitor->Visit(CefString("<p>s\u00f6urce \U0001F600</p>"));
  // The host answered the first visit with E_FAIL, and this second visit must still arrive. Empty
  // text is delivered as an empty string and not skipped, so the host sees two entries.
  visitor->Visit(CefString());
  EXPECT_EQ(host.texts, (std::vector<QString>{QString::fromUtf8("<p>s\u00f6urce \U0001F600</p>"), QString()}));
}

// A DOM node whose answers are its own and whose setters write down what reached them. Its related
// nodes are given; IsSame compares identities.
class ScriptedDOMNode : public TestCefDOMNode {
 public:
  explicit ScriptedDOMNode(std::string name) : name_(std::move(name)) {}
  Type GetType() override { return DOM_NODE_TYPE_ELEMENT; }
  bool IsText() override { return false; }
  bool IsElement() override { return true; }
  bool IsEditable() override { return true; }
  bool IsFormControlElement() override { return true; }
  CefString GetFormControlElementType() override { return "text"; }
  // The argument is noted before the answer is given, so a test can check which node the wrapper
  // handed over as well as the result. Plain pointers are enough, since they are only compared,
  // and the tests hold the nodes meanwhile.
  bool IsSame(CefRefPtr<CefDOMNode> that) override {
    comparedWith.push_back(that.get());
    return that.get() == this;
  }
  CefString GetName() override { return name_; }
  CefString GetValue() override { return value; }
  bool SetValue(const CefString& v) override {
    if (!writable) return false;
    value = v;
    return true;
  }
  CefString GetAsMarkup() override { return "<input name=\"" + name_ + "\">"; }
  // The flag, not the null answer, is what the test reads: it stays false as long as the wrapper
  // does not pass the question on.
  CefRefPtr<CefDOMDocument> GetDocument() override {
    documentAsked = true;
    return nullptr;
  }
  CefRefPtr<CefDOMNode> GetParent() override { return parent; }
  CefRefPtr<CefDOMNode> GetPreviousSibling() override { return previous; }
  CefRefPtr<CefDOMNode> GetNextSibling() override { return next; }
  bool HasChildren() override { return first != nullptr; }
  CefRefPtr<CefDOMNode> GetFirstChild() override { return first; }
  CefRefPtr<CefDOMNode> GetLastChild() override { return last; }
  CefString GetElementTagName() override { return "INPUT"; }
  bool HasElementAttributes() override { return !attributes.empty(); }
  bool HasElementAttribute(const CefString& name) override { return attributes.count(name) > 0; }
  CefString GetElementAttribute(const CefString& name) override {
    auto it = attributes.find(name);
    return it == attributes.end() ? CefString() : it->second;
  }
  // Entries are written by key into the caller's map, which is not cleared first. Names the caller
  // already has and this node lacks are therefore left as they were.
  void GetElementAttributes(AttributeMap& map) override {
    for (const auto& entry : attributes) map[entry.first] = entry.second;
  }
  bool SetElementAttribute(const CefString& name, const CefString& v) override {
    if (!writable) return false;
    attributes[name] = v;
    return true;
  }
  CefString GetElementInnerText() override { return "inner " + name_; }
  // Four different numbers, so that a wrapper mixing up position and size, or width and height,
  // gives a different rectangle.
  CefRect GetElementBounds() override { return CefRect(11, 22, 33, 44); }

  CefString value;
  AttributeMap attributes;
  bool writable = true;  // false: the setters refuse
  // These are counted references. Two nodes that pointed at each other, such as a parent and its
  // first child, would keep each other alive after the test, so the related nodes are set in one
  // direction only.
  CefRefPtr<CefDOMNode> parent, previous, next, first, last;
  std::vector<CefDOMNode*> comparedWith;  // every node CEF was asked about
  bool documentAsked = false;

 private:
  std::string name_;
};

TEST(DOMNodeWrapper, ReadsAndWritesReachCefsNode) {
  CefRefPtr<ScriptedDOMNode> node = new ScriptedDOMNode("field");
  node->attributes = {{"a", "2"}, {"b", "3"}};
  auto wrapper = wrappedOf<CefDOMNode>(node);
  EXPECT_EQ(wrapper->GetType(), DOM_NODE_TYPE_ELEMENT);
  EXPECT_FALSE(wrapper->IsText());
  EXPECT_TRUE(wrapper->IsElement());
  EXPECT_TRUE(wrapper->IsEditable());
  EXPECT_TRUE(wrapper->IsFormControlElement());
  EXPECT_EQ(wrapper->GetFormControlElementType(), "text");
  EXPECT_EQ(wrapper->GetName(), "field");
  EXPECT_TRUE(wrapper->SetValue(QString::fromUtf8("v\u00e4lue")));
  // The setter is checked on the CEF object itself before the wrapper's getter is used. Reading
  // back only through the wrapper would also pass if two conversion errors cancelled out, or if
  // the wrapper kept the text to itself.
  EXPECT_EQ(q(node->value), QString::fromUtf8("v\u00e4lue"));
  EXPECT_EQ(wrapper->GetValue(), QString::fromUtf8("v\u00e4lue"));
  EXPECT_EQ(wrapper->GetAsMarkup(), "<input name=\"field\">");
  EXPECT_EQ(wrapper->GetElementTagName(), "INPUT");
  EXPECT_TRUE(wrapper->HasElementAttributes());
  EXPECT_TRUE(wrapper->HasElementAttribute("b"));
  EXPECT_FALSE(wrapper->HasElementAttribute("c"));
  EXPECT_EQ(wrapper->GetElementAttribute("a"), "2");
  // Later steps build on this write: "c" must be among the attributes read back below, next to the
  // "a" and "b" the node started with.
  EXPECT_TRUE(wrapper->SetElementAttribute("c", "4"));
  EXPECT_EQ(q(node->attributes["c"]), "4");
  EXPECT_EQ(wrapper->GetElementInnerText(), "inner field");
  // From here the node's setters return false and store nothing. The "d" tried next must therefore
  // be missing from the attribute map read further down.
  node->writable = false;
  EXPECT_FALSE(wrapper->SetValue("refused")) << "CEF's refusal";
  EXPECT_FALSE(wrapper->SetElementAttribute("d", "5"));
  node->writable = true;

  // The host's map overlaps CEF's on "a" and has a "z" of its own. Merging {a:2, b:3, c:4} into
  // {a:1, z:26} must give {a:2, b:3, c:4, z:26}: a wrapper that only inserted new keys would keep
  // a at 1, and one that cleared the map would lose z.
  std::map<QString, QString> attributes = {{"a", "1"}, {"z", "26"}};
  EXPECT_EQ(wrapper->GetElementAttributes(attributes), S_OK);
  EXPECT_EQ(attributes, (std::map<QString, QString>{{"a", "2"}, {"b", "3"}, {"c", "4"}, {"z", "26"}}))
      << "each attribute inserted or replaced; the host's others stay";

  const JSApiCefRect bounds = wrapper->GetElementBounds();
  EXPECT_EQ((std::vector<int>{bounds.x, bounds.y, bounds.width, bounds.height}), (std::vector<int>{11, 22, 33, 44}));

  // The call succeeds and yet gives nothing, so a host has to check its pointer and not the result
  // code. The flag on the node then shows that the wrapper decided this without asking CEF.
  IUnknown* document = untouched<IUnknown>();
  EXPECT_EQ(wrapper->GetDocument(&document), S_OK);
  EXPECT_EQ(document, untouched<IUnknown>()) << "the document is not offered";
  EXPECT_FALSE(node->documentAsked);
}

TEST(DOMNodeWrapper, EachRelatedNodeIsANewWrapperOfCefsNode) {
  CefRefPtr<ScriptedDOMNode> node = new ScriptedDOMNode("self");
  // The table is walked twice, first with no related nodes and then with all five set. Its labels
  // serve both as trace text and as the names given to the nodes, so a label and its node's name
  // must stay equal.
  const std::vector<std::pair<const char*, HRESULT (IJSApiCefDOMNode::*)(IJSApiCefDOMNode**)>> getters = {
      {"parent", &IJSApiCefDOMNode::GetParent},
      {"previous", &IJSApiCefDOMNode::GetPreviousSibling},
      {"next", &IJSApiCefDOMNode::GetNextSibling},
      {"first", &IJSApiCefDOMNode::GetFirstChild},
      {"last", &IJSApiCefDOMNode::GetLastChild}};
  auto wrapper = wrappedOf<CefDOMNode>(node);
  for (const auto& getter : getters) {
    SCOPED_TRACE(getter.first);
    IJSApiCefDOMNode* none = untouched<IJSApiCefDOMNode>();
    // A pointer to member needs a plain object on its left side, hence the dereference of get().
    EXPECT_EQ(((*wrapper.get()).*getter.second)(&none), S_OK);
    EXPECT_EQ(none, untouched<IJSApiCefDOMNode>()) << "no such node writes nothing";
  }
  // The scripted node answers by whether it has a first child, so this turns true only once first
  // is set below.
  EXPECT_FALSE(wrapper->HasChildren());
  node->parent = new ScriptedDOMNode("parent");
  node->previous = new ScriptedDOMNode("previous");
  node->next = new ScriptedDOMNode("next");
  node->first = new ScriptedDOMNode("first");
  node->last = new ScriptedDOMNode("last");
  EXPECT_TRUE(wrapper->HasChildren());
  for (const auto& getter : getters) {
    SCOPED_TRACE(getter.first);
    XJSComPtr<IJSApiCefDOMNode> related;
    EXPECT_EQ(((*wrapper.get()).*getter.second)(related.put()), S_OK);
    ASSERT_TRUE(related);
    // Every related node carries the label of the getter that should return it. If GetNextSibling
    // were forwarded to the previous sibling, the name would read "previous" instead of "next".
    EXPECT_EQ(related->GetName(), getter.first);
  }
}

TEST(DOMNodeWrapper, IsSameAsksCefWithTheOtherWrappersNode) {
  CefRefPtr<ScriptedDOMNode> node = new ScriptedDOMNode("n");
  auto one = wrappedOf<CefDOMNode>(node);
  auto two = wrappedOf<CefDOMNode>(node);
  CefRefPtr<ScriptedDOMNode> otherNode = new ScriptedDOMNode("m");
  auto other = wrappedOf<CefDOMNode>(otherNode);
  EXPECT_TRUE(one->IsSame(two.get())) << "two wrappers of one node";
  EXPECT_FALSE(one->IsSame(other.get()));
  // The list is kept by the node behind one, which is the side that was asked. It must hold CEF's
  // own nodes, unwrapped from two and other, in the order of the two calls.
  EXPECT_EQ(node->comparedWith, (std::vector<CefDOMNode*>{node.get(), otherNode.get()}));
  // Emptied so that the check at the end covers just the next two calls, neither of which may
  // reach the node.
  node->comparedWith.clear();
  // A null argument is answered false by the wrapper itself. The image wrapper differs here: its
  // IsSame passes null on to CEF.
  EXPECT_FALSE(one->IsSame(nullptr));
  // The host hands over any object in the node's place: it is asked through IUnknown only.
  TestHostUnknown hostOwn;
  // The object behind this pointer has only IUnknown's methods. Calling any method that
  // IJSApiCefDOMNode adds would run past its table of functions, so the wrapper has to find out
  // what the object is before it treats it as a node.
  EXPECT_FALSE(one->IsSame(reinterpret_cast<IJSApiCefDOMNode*>(static_cast<IUnknown*>(&hostOwn))))
      << "the host's own object is none of CEF's nodes";
  EXPECT_EQ(node->comparedWith, std::vector<CefDOMNode*>{}) << "CEF is not asked about no node or one not its own";
}

// The menu model and drag data wrappers against the stand-in's objects, on CEF's UI thread.
class PeripheryWrappers : public BrowserProcess {};

TEST_F(PeripheryWrappers, MenuModelEditsReachCefsMenu) {
  CefRefPtr<CefMenuModel> menu = CefMenuModel::CreateMenuModel(new TestCefMenuModelDelegate);
  auto wrapper = wrappedOf<CefMenuModel>(menu);
  EXPECT_FALSE(wrapper->IsSubMenu());
  // Four items are appended first, giving the commands 1, 2, 3 and a separator. The four inserts
  // that follow go to indexes 0 to 3 and push them back, so appending in place of inserting would
  // change the order checked below.
  EXPECT_TRUE(wrapper->AddItem(1, "one"));
  EXPECT_TRUE(wrapper->AddCheckItem(2, "two"));
  EXPECT_TRUE(wrapper->AddRadioItem(3, "three", 7));
  EXPECT_TRUE(wrapper->AddSeparator());
  EXPECT_TRUE(wrapper->InsertItemAt(0, 10, "ten"));
  EXPECT_TRUE(wrapper->InsertCheckItemAt(1, 11, "eleven"));
  EXPECT_TRUE(wrapper->InsertRadioItemAt(2, 12, "twelve", 8));
  EXPECT_TRUE(wrapper->InsertSeparatorAt(3));
  // An ASSERT, because the loop below reads eight indexes and the steps after it rely on this
  // layout.
  ASSERT_EQ(menu->GetCount(), 8u);
  EXPECT_EQ(wrapper->GetCount(), 8);
  // A separator has no command and reports -1. The inserted 10, 11, 12 and a separator stand
  // before the appended 1, 2, 3 and a separator, so command 2 is at index 5 and command 3 at index
  // 6.
  const std::vector<int> ids = {10, 11, 12, -1, 1, 2, 3, -1};
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu->GetCommandIdAt(i), ids[i]);
    EXPECT_EQ(wrapper->GetCommandIdAt(static_cast<int32_t>(i)), ids[i]);
    // The type is compared with CEF's own answer for the same index. The fixed types checked after
    // the loop make sure that the check and radio items were really added as such.
    EXPECT_EQ(wrapper->GetTypeAt(static_cast<int32_t>(i)), menu->GetTypeAt(i));
  }
  EXPECT_EQ(menu->GetType(2), MENUITEMTYPE_CHECK);
  EXPECT_EQ(wrapper->GetType(3), MENUITEMTYPE_RADIO);
  EXPECT_EQ(wrapper->GetGroupId(3), 7);
  EXPECT_EQ(wrapper->GetGroupIdAt(2), 8);
  // Command 3 is at index 6, while index 2 holds command 12. The call by command and the call by
  // index thus reach different items, and confusing the two would change the wrong group.
  EXPECT_TRUE(wrapper->SetGroupId(3, 9));
  EXPECT_EQ(menu->GetGroupId(3), 9);
  EXPECT_TRUE(wrapper->SetGroupIdAt(2, 6));
  EXPECT_EQ(menu->GetGroupIdAt(2), 6);
  EXPECT_EQ(wrapper->GetIndexOf(1), 4);
  EXPECT_EQ(wrapper->GetIndexOf(999), -1) << "no such command";
  // Index 4 holds command 1, which becomes 20 from here on. The label "one" is therefore asked for
  // under 20 below.
  EXPECT_TRUE(wrapper->SetCommandIdAt(4, 20));
  EXPECT_EQ(menu->GetCommandIdAt(4), 20);

  EXPECT_EQ(wrapper->GetLabel(20), "one");
  EXPECT_EQ(wrapper->GetLabelAt(0), "ten");
  EXPECT_EQ(wrapper->GetLabel(999), QString()) << "an unknown command has no label";
  EXPECT_TRUE(wrapper->SetLabel(20, QString::fromUtf8("\u00fcne")));
  EXPECT_EQ(q(menu->GetLabel(20)), QString::fromUtf8("\u00fcne"));
  EXPECT_TRUE(wrapper->SetLabelAt(1, ""));
  EXPECT_EQ(menu->GetLabelAt(1).ToString(), "") << "an empty label reaches CEF empty";

  // Each row sets a flag through the wrapper and reads it back on both sides. The rows by command
  // use 2, which is at index 5; the rows by index use 0 or 1. The checked row by index uses 1
  // because command 11, a check item, is there.
  const struct {
    const char* name;
    std::function<bool(IJSApiCefMenuModel&, bool)> set;
    std::function<bool(CefMenuModel&)> cef;
    std::function<bool(IJSApiCefMenuModel&)> host;
  } flags[] = {
      {"visible", [](IJSApiCefMenuModel& m, bool v) { return m.SetVisible(2, v); },
       [](CefMenuModel& m) { return m.IsVisible(2); }, [](IJSApiCefMenuModel& m) { return m.IsVisible(2); }},
      {"visible at", [](IJSApiCefMenuModel& m, bool v) { return m.SetVisibleAt(0, v); },
       [](CefMenuModel& m) { return m.IsVisibleAt(0); }, [](IJSApiCefMenuModel& m) { return m.IsVisibleAt(0); }},
      {"enabled", [](IJSApiCefMenuModel& m, bool v) { return m.SetEnabled(2, v); },
       [](CefMenuModel& m) { return m.IsEnabled(2); }, [](IJSApiCefMenuModel& m) { return m.IsEnabled(2); }},
      {"enabled at", [](IJSApiCefMenuModel& m, bool v) { return m.SetEnabledAt(0, v); },
       [](CefMenuModel& m) { return m.IsEnabledAt(0); }, [](IJSApiCefMenuModel& m) { return m.IsEnabledAt(0); }},
      {"checked", [](IJSApiCefMenuModel& m, bool v) { return m.SetChecked(2, v); },
       [](CefMenuModel& m) { return m.IsChecked(2); }, [](IJSApiCefMenuModel& m) { return m.IsChecked(2); }},
      {"checked at", [](IJSApiCefMenuModel& m, bool v) { return m.SetCheckedAt(1, v); },
       [](CefMenuModel& m) { return m.IsCheckedAt(1); }, [](IJSApiCefMenuModel& m) { return m.IsCheckedAt(1); }},
  };
  for (const auto& flag : flags) {
    SCOPED_TRACE(flag.name);
    // Both values are set in turn, so whatever the flag was before, at least one call has to
    // change it. A setter that did nothing would fail on one of the two.
    for (bool value : {false, true}) {
      // The setter's result says whether CEF accepted the change, not what the flag now is, so it
      // is true for both values.
      EXPECT_TRUE(flag.set(*wrapper.get(), value));
      EXPECT_EQ(flag.cef(*menu), value);
      EXPECT_EQ(flag.host(*wrapper.get()), value);
    }
  }

  // Removing command 12 takes out index 2, and RemoveAt(0) then takes out command 10. That leaves
  // 11 at the front, which is what the check on index 0 looks for.
  EXPECT_TRUE(wrapper->Remove(12));
  EXPECT_EQ(menu->GetIndexOf(12), -1);
  EXPECT_TRUE(wrapper->RemoveAt(0));
  EXPECT_EQ(menu->GetCommandIdAt(0), 11);
  EXPECT_FALSE(wrapper->RemoveAt(-1)) << "a negative index is no item";
  EXPECT_TRUE(wrapper->Clear());
  EXPECT_EQ(menu->GetCount(), 0u);
}

TEST_F(PeripheryWrappers, MenuModelAcceleratorsAndColoursReachCefsMenu) {
  CefRefPtr<CefMenuModel> menu = CefMenuModel::CreateMenuModel(new TestCefMenuModelDelegate);
  menu->AddItem(1, "one");
  menu->AddItem(2, "two");
  auto wrapper = wrappedOf<CefMenuModel>(menu);

  // The variables start with values that no accelerator set below has as a whole. A wrapper that
  // cleared them on a failed read would show up as 0 and false.
  int32_t key = 77;
  bool shift = true, ctrl = true, alt = true;
  EXPECT_FALSE(wrapper->HasAccelerator(1));
  EXPECT_FALSE(wrapper->GetAccelerator(1, &key, &shift, &ctrl, &alt)) << "no accelerator";
  EXPECT_EQ(std::make_tuple(key, shift, ctrl, alt), std::make_tuple(77, true, true, true)) << "as CEF left them";
  // Index 1 is command 2, which has no accelerator yet either. The two menu items make command 1
  // and index 1 different items throughout this test.
  EXPECT_FALSE(wrapper->GetAcceleratorAt(1, &key, &shift, &ctrl, &alt));
  EXPECT_EQ(std::make_tuple(key, shift, ctrl, alt), std::make_tuple(77, true, true, true));
  EXPECT_TRUE(wrapper->SetAccelerator(1, 'A', true, false, true));
  EXPECT_TRUE(menu->HasAccelerator(1));
  EXPECT_TRUE(wrapper->GetAccelerator(1, &key, &shift, &ctrl, &alt));
  EXPECT_EQ(std::make_tuple(key, shift, ctrl, alt), std::make_tuple(int32_t('A'), true, false, true));
  // This goes to command 2. The 'A' given to command 1 above is untouched, so reading index 1 must
  // give 'B' and would give 'A' if the index were taken for a command.
  EXPECT_TRUE(wrapper->SetAcceleratorAt(1, 'B', false, true, false));
  EXPECT_TRUE(wrapper->HasAcceleratorAt(1));
  EXPECT_TRUE(wrapper->GetAcceleratorAt(1, &key, &shift, &ctrl, &alt));
  EXPECT_EQ(std::make_tuple(key, shift, ctrl, alt), std::make_tuple(int32_t('B'), false, true, false));
  // Each modifier reaches CEF either way, by command and by index.
  struct Keys {
    int key;
    bool shift, ctrl, alt;
    auto tuple() const { return std::make_tuple(key, shift, ctrl, alt); }
  };
  for (const Keys& k : {Keys{'C', false, true, false}, Keys{'D', true, false, true}}) {
    SCOPED_TRACE(k.key);
    // The values are read from the menu itself, not through the wrapper, so what is compared is
    // what CEF really stored.
    Keys cef{0, false, false, false};
    EXPECT_TRUE(wrapper->SetAccelerator(1, k.key, k.shift, k.ctrl, k.alt));
    EXPECT_TRUE(menu->GetAccelerator(1, cef.key, cef.shift, cef.ctrl, cef.alt));
    EXPECT_EQ(cef.tuple(), k.tuple());
    EXPECT_TRUE(wrapper->SetAcceleratorAt(1, k.key, k.shift, k.ctrl, k.alt));
    EXPECT_TRUE(menu->GetAcceleratorAt(1, cef.key, cef.shift, cef.ctrl, cef.alt));
    EXPECT_EQ(cef.tuple(), k.tuple());
  }
  EXPECT_TRUE(wrapper->GetAccelerator(1, nullptr, nullptr, nullptr, nullptr)) << "a host without variables";
  // Command 1 is at index 0, so its accelerator is gone by command and by index alike, while the
  // one at index 1 stays until it is removed by index.
  EXPECT_TRUE(wrapper->RemoveAccelerator(1));
  EXPECT_FALSE(menu->HasAccelerator(1));
  EXPECT_FALSE(wrapper->HasAcceleratorAt(0));
  EXPECT_TRUE(wrapper->HasAcceleratorAt(1)) << "command 2's, at index 1";
  EXPECT_TRUE(wrapper->RemoveAcceleratorAt(1));
  EXPECT_FALSE(menu->HasAcceleratorAt(1));

  EXPECT_TRUE(wrapper->SetColor(1, CEF_MENU_COLOR_TEXT_HOVERED, 0xFF112233u));
  cef_color_t cefColor = 0;
  EXPECT_TRUE(menu->GetColor(1, CEF_MENU_COLOR_TEXT_HOVERED, cefColor));
  EXPECT_EQ(cefColor, 0xFF112233u);
  // cefColor still holds 0xFF112233 from the read before, so the 0 expected here has to be written
  // by CEF and cannot be a leftover.
  EXPECT_TRUE(menu->GetColor(1, CEF_MENU_COLOR_TEXT, cefColor));
  EXPECT_EQ(cefColor, 0u) << "the other colour types stay";
  uint32_t color = 0;
  EXPECT_TRUE(wrapper->GetColor(1, CEF_MENU_COLOR_TEXT_HOVERED, &color));
  EXPECT_EQ(color, 0xFF112233u);
  EXPECT_TRUE(wrapper->SetColorAt(1, CEF_MENU_COLOR_BACKGROUND, 0x80445566u));
  EXPECT_TRUE(menu->GetColorAt(1, CEF_MENU_COLOR_BACKGROUND, cefColor));
  EXPECT_EQ(cefColor, 0x80445566u);
  // The host's variable holds 0xFF112233 from the earlier read, which is why a different colour is
  // used here: an unwritten variable would fail.
  EXPECT_TRUE(wrapper->GetColorAt(1, CEF_MENU_COLOR_BACKGROUND, &color));
  EXPECT_EQ(color, 0x80445566u);
  // Index -1 is CEF's default of every item, not an item.
  EXPECT_TRUE(wrapper->SetColorAt(-1, CEF_MENU_COLOR_BACKGROUND, 0x10203040u));
  EXPECT_TRUE(menu->GetColorAt(-1, CEF_MENU_COLOR_BACKGROUND, cefColor));
  EXPECT_EQ(cefColor, 0x10203040u);
  EXPECT_TRUE(menu->GetColorAt(0, CEF_MENU_COLOR_BACKGROUND, cefColor));
  EXPECT_EQ(cefColor, 0u) << "the first item keeps its own";
  // The first item now has a colour that differs from the default. A wrapper that turned -1 into
  // index 0 would read 0x01020304 in the next call instead of 0x10203040.
  menu->SetColorAt(0, CEF_MENU_COLOR_BACKGROUND, 0x01020304u);
  EXPECT_TRUE(wrapper->GetColorAt(-1, CEF_MENU_COLOR_BACKGROUND, &color));
  EXPECT_EQ(color, 0x10203040u);
  // CEF reads no font list back: which item it took shows in what it refuses. Commands 1 and 2 are
  // at indexes 0 and 1.
  EXPECT_TRUE(wrapper->SetFontList(2, "Arial, 12px"));
  // The numbers tell commands and indexes apart. Taken as an index, 2 would be refused and 0
  // accepted; taken as a command, 0 would be refused and 2 accepted. The four results together are
  // right only if SetFontList passes commands and SetFontListAt passes indexes.
  EXPECT_FALSE(wrapper->SetFontList(0, "Arial, 12px")) << "no command 0";
  EXPECT_TRUE(wrapper->SetFontListAt(0, "Mono, 10px"));
  EXPECT_FALSE(wrapper->SetFontListAt(2, "Mono, 10px")) << "no item at index 2";
}

TEST_F(PeripheryWrappers, SubMenusComeBackAsNewWrappersOfCefsSubMenu) {
  CefRefPtr<CefMenuModel> menu = CefMenuModel::CreateMenuModel(new TestCefMenuModelDelegate);
  auto wrapper = wrappedOf<CefMenuModel>(menu);
  XJSComPtr<IJSApiCefMenuModel> added;
  // An ASSERT follows because the result code alone does not show that a wrapper came back: a
  // missing sub-menu also gives S_OK, as the plain item at the end shows.
  EXPECT_EQ(wrapper->AddSubMenu(5, "sub", added.put()), S_OK);
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->IsSubMenu());
  // The item is added through the returned wrapper and then looked up through CEF's menu. Finding
  // it there proves that the wrapper stands for the menu's own sub-menu and not for a detached
  // one.
  added->AddItem(51, "inside");
  EXPECT_EQ(menu->GetSubMenu(5)->GetLabel(51).ToString(), "inside");
  XJSComPtr<IJSApiCefMenuModel> inserted;
  // Inserting at 0 moves sub-menu 5 to index 1. GetSubMenuAt(0) must later give this one, known by
  // its item 61, while command 5 still finds the first.
  EXPECT_EQ(wrapper->InsertSubMenuAt(0, 6, "first sub", inserted.put()), S_OK);
  ASSERT_TRUE(inserted);
  inserted->AddItem(61, "in first");

  XJSComPtr<IJSApiCefMenuModel> again;
  EXPECT_EQ(wrapper->GetSubMenu(5, again.put()), S_OK);
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), added.get()) << "another wrapper of the same sub-menu";
  EXPECT_EQ(again->GetLabel(51), "inside");
  XJSComPtr<IJSApiCefMenuModel> atZero;
  EXPECT_EQ(wrapper->GetSubMenuAt(0, atZero.put()), S_OK);
  ASSERT_TRUE(atZero);
  EXPECT_EQ(atZero->GetLabel(61), "in first");

  wrapper->AddItem(7, "plain");
  IJSApiCefMenuModel* none = untouched<IJSApiCefMenuModel>();
  EXPECT_EQ(wrapper->GetSubMenu(7, &none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefMenuModel>()) << "a plain item has no sub-menu";
}

class ScriptedContextMenuParams : public CefContextMenuParams {
 public:
  int GetXCoord() override { return 101; }
  int GetYCoord() override { return 202; }
  TypeFlags GetTypeFlags() override { return static_cast<TypeFlags>(CM_TYPEFLAG_LINK | CM_TYPEFLAG_EDITABLE); }
  CefString GetLinkUrl() override { return "https://link.test/"; }
  CefString GetUnfilteredLinkUrl() override { return "https://link.test/?raw"; }
  CefString GetSourceUrl() override { return "https://img.test/a.png"; }
  bool HasImageContents() override { return true; }
  CefString GetTitleText() override { return "title"; }
  CefString GetPageUrl() override { return "https://page.test/"; }
  CefString GetFrameUrl() override { return "https://frame.test/"; }
  CefString GetFrameCharset() override { return "utf-8"; }
  MediaType GetMediaType() override { return CM_MEDIATYPE_IMAGE; }
  // The value combines a known flag with a further bit and has to arrive whole. The cast is needed
  // because the OR gives an int.
  MediaStateFlags GetMediaStateFlags() override {
    return static_cast<MediaStateFlags>(CM_MEDIAFLAG_IN_ERROR | 0x40);
  }
  CefString GetSelectionText() override { return "selected"; }
  CefString GetMisspelledWord() override { return "wrod"; }
  // Suggestions are added to the end of the list that is passed in, which is not emptied first.
  // What the host finds in front of them therefore depends on the wrapper.
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override {
    suggestions.push_back("word");
    suggestions.push_back("wood");
    return true;
  }
  bool IsEditable() override { return true; }
  bool IsSpellCheckEnabled() override { return false; }
  EditStateFlags GetEditStateFlags() override {
    return static_cast<EditStateFlags>(CM_EDITFLAG_CAN_UNDO | 0x20 | 0x10000);
  }
  bool IsCustomMenu() override { return true; }
  IMPLEMENT_REFCOUNTING(ScriptedContextMenuParams);
};

TEST(ContextMenuParamsWrapper, EachGetterGivesCefsAnswer) {
  auto params = wrappedOf<CefContextMenuParams>(new ScriptedContextMenuParams);
  EXPECT_EQ(params->GetXCoord(), 101);
  EXPECT_EQ(params->GetYCoord(), 202);
  EXPECT_EQ(params->GetTypeFlags(), CM_TYPEFLAG_LINK | CM_TYPEFLAG_EDITABLE);
  EXPECT_EQ(params->GetLinkUrl(), "https://link.test/");
  EXPECT_EQ(params->GetUnfilteredLinkUrl(), "https://link.test/?raw");
  EXPECT_EQ(params->GetSourceUrl(), "https://img.test/a.png");
  EXPECT_TRUE(params->HasImageContents());
  EXPECT_EQ(params->GetTitleText(), "title");
  EXPECT_EQ(params->GetPageUrl(), "https://page.test/");
  EXPECT_EQ(params->GetFrameUrl(), "https://frame.test/");
  EXPECT_EQ(params->GetFrameCharset(), "utf-8");
  EXPECT_EQ(params->GetMediaType(), CM_MEDIATYPE_IMAGE);
  EXPECT_EQ(params->GetMediaStateFlags(), CM_MEDIAFLAG_IN_ERROR | 0x40);
  EXPECT_EQ(params->GetSelectionText(), "selected");
  EXPECT_EQ(params->GetMisspelledWord(), "wrod");
  EXPECT_TRUE(params->IsEditable());
  EXPECT_FALSE(params->IsSpellCheckEnabled());
  EXPECT_EQ(params->GetEditStateFlags(), CM_EDITFLAG_CAN_UNDO | 0x20 | 0x10000) << "every bit, beyond CEF's own";
  EXPECT_TRUE(params->IsCustomMenu());
  // ScriptedContextMenuParams has no such method, so the false is the wrapper's own answer and no
  // question to CEF.
  EXPECT_FALSE(params->IsPepperMenu()) << "an older release's method";

  // The list starts with an entry of the host's. A wrapper that replaced the list would lose
  // "kept", and one that put CEF's words first would change the order.
  std::vector<QString> suggestions = {"kept"};
  EXPECT_TRUE(params->GetDictionarySuggestions(suggestions));
  EXPECT_EQ(suggestions, (std::vector<QString>{"kept", "word", "wood"})) << "CEF's suggestions after the host's";
}

TEST_F(PeripheryWrappers, DragDataWritesAndReadsReachCefsData) {
  CefRefPtr<CefDragData> data = CefDragData::Create();
  auto wrapper = wrappedOf<CefDragData>(data);
  EXPECT_FALSE(wrapper->IsReadOnly());
  // A row joins the host's setter with the getters of both sides for one field. The value goes in
  // through the wrapper and is read from CEF's data and from the wrapper, so a field crossed on
  // either way shows.
  const struct {
    const char* field;
    HRESULT (IJSApiCefDragData::*set)(const QString&);
    CefString (CefDragData::*cef)();
    QString (IJSApiCefDragData::*host)();
  } fields[] = {
      {"link URL", &IJSApiCefDragData::SetLinkURL, &CefDragData::GetLinkURL, &IJSApiCefDragData::GetLinkURL},
      {"link title", &IJSApiCefDragData::SetLinkTitle, &CefDragData::GetLinkTitle, &IJSApiCefDragData::GetLinkTitle},
      {"link metadata", &IJSApiCefDragData::SetLinkMetadata, &CefDragData::GetLinkMetadata,
       &IJSApiCefDragData::GetLinkMetadata},
      {"fragment text", &IJSApiCefDragData::SetFragmentText, &CefDragData::GetFragmentText,
       &IJSApiCefDragData::GetFragmentText},
      {"fragment HTML", &IJSApiCefDragData::SetFragmentHtml, &CefDragData::GetFragmentHtml,
       &IJSApiCefDragData::GetFragmentHtml},
      {"fragment base URL", &IJSApiCefDragData::SetFragmentBaseURL, &CefDragData::GetFragmentBaseURL,
       &IJSApiCefDragData::GetFragmentBaseURL},
  };
  // The rows all write to the same drag data, and most values contain the name of their field. Two
  // setters that went to one field would be noticed, as the field would then hold the wrong name.
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    // A link needs a URL that reads as one.
    const QString value = f.set == &IJSApiCefDragData::SetLinkURL ? QString::fromUtf8("https://l\u00e4nk.test/")
                                                                 : QString::fromUtf8("v\u00e4lue of ") + f.field;
    EXPECT_EQ(((*wrapper.get()).*f.set)(value), S_OK);
    EXPECT_EQ(q(((*data).*f.cef)()), value);
    EXPECT_EQ(((*wrapper.get()).*f.host)(), value);
  }
  // The loop filled the link fields and the fragment fields of this one object. The answers here
  // are CEF's ruling on data that has both.
  EXPECT_TRUE(wrapper->IsLink());
  EXPECT_FALSE(wrapper->IsFragment()) << "CEF: a link is no fragment";

  // The first text is the path and the second the name to show. GetFileNames gives back the
  // second, so the check for "b.txt" also shows that the two were not swapped.
  EXPECT_EQ(wrapper->AddFile("/tmp/a.txt", "a.txt"), S_OK);
  EXPECT_EQ(wrapper->AddFile("/tmp/b.txt", "b.txt"), S_OK);
  std::vector<CefString> cefNames;
  data->GetFileNames(cefNames);
  ASSERT_EQ(cefNames.size(), 2u);
  EXPECT_EQ(cefNames[1].ToString(), "b.txt");

  XJSComPtr<IJSApiCefDragData> clone;
  EXPECT_EQ(wrapper->Clone(clone.put()), S_OK);
  ASSERT_TRUE(clone);
  // data still holds the original drag data, so only the first wrapper goes here. The clone must
  // not depend on the wrapper that made it.
  wrapper.reset();
  EXPECT_EQ(clone->GetLinkTitle(), QString::fromUtf8("v\u00e4lue of link title")) << "the clone lives on its own";
  EXPECT_EQ(clone->ResetFileContents(), S_OK);
}

// CEF's GetFileNames appends to the list it is given: the host's entries stay, followed by CEF's
// names once each, whether or not there are any.
TEST_F(PeripheryWrappers, FileNamesAreCefsAfterTheHostsOwnEntriesOnce) {
  CefRefPtr<CefDragData> data = CefDragData::Create();
  auto wrapper = wrappedOf<CefDragData>(data);
  std::vector<QString> names = {"old"};
  EXPECT_FALSE(wrapper->GetFileNames(names)) << "no files";
  EXPECT_EQ(names, std::vector<QString>{"old"});
  data->AddFile("/f/one", "one");
  data->AddFile("/f/two", "two");
  // Set afresh so that the expected list does not depend on the call before. If the host's entries
  // went to CEF and the whole result were then appended to them, this would come out as old, old,
  // one, two.
  names = {"old"};
  EXPECT_TRUE(wrapper->GetFileNames(names));
  EXPECT_EQ(names, (std::vector<QString>{"old", "one", "two"}));
  names.clear();
  EXPECT_TRUE(wrapper->GetFileNames(names));
  EXPECT_EQ(names, (std::vector<QString>{"one", "two"})) << "an empty list gets exactly CEF's names";
}

// Drag data whose file contents have a size only a 64-bit count holds.
class HugeFileDragData : public CefDragData {
 public:
  CefRefPtr<CefDragData> Clone() override { return nullptr; }
  bool IsReadOnly() override { return true; }
  bool IsLink() override { return false; }
  bool IsFragment() override { return false; }
  bool IsFile() override { return true; }
  CefString GetLinkURL() override { return {}; }
  CefString GetLinkTitle() override { return {}; }
  CefString GetLinkMetadata() override { return {}; }
  CefString GetFragmentText() override { return {}; }
  CefString GetFragmentHtml() override { return {}; }
  CefString GetFragmentBaseURL() override { return {}; }
  CefString GetFileName() override { return "huge.bin"; }
  // Nothing is written; the method notes which writer it got and answers with the size the test
  // has set.
  size_t GetFileContents(CefRefPtr<CefStreamWriter> writer) override {
    writerGiven = writer.get();
    return size;
  }
  bool GetFileNames(std::vector<CefString>&) override { return false; }
  void SetLinkURL(const CefString&) override {}
  void SetLinkTitle(const CefString&) override {}
  void SetLinkMetadata(const CefString&) override {}
  void SetFragmentText(const CefString&) override {}
  void SetFragmentHtml(const CefString&) override {}
  void SetFragmentBaseURL(const CefString&) override {}
  void ResetFileContents() override { ++resets; }
  void AddFile(const CefString&, const CefString&) override {}
  void ClearFilenames() override {}
  CefRefPtr<CefImage> GetImage() override { return nullptr; }
  // The negative coordinate shows whether the sign survives the conversion to the host's point.
  CefPoint GetImageHotspot() override { return CefPoint(-3, 9); }
  bool HasImage() override { return false; }

  size_t size = 0;
  int resets = 0;
  // A made-up address that is compared but not followed. It starts as something other than null,
  // so finding null afterwards proves that the method ran and was handed a null writer.
  CefStreamWriter* writerGiven = reinterpret_cast<CefStreamWriter*>(1);
  IMPLEMENT_REFCOUNTING(HugeFileDragData);
};

TEST(DragDataWrapper, FileContentsAndHotspotAreCefs) {
  CefRefPtr<HugeFileDragData> data = new HugeFileDragData;
  auto wrapper = wrappedOf<CefDragData>(data);
  data->size = 1234;
  EXPECT_EQ(wrapper->GetFileContents(nullptr), 1234u) << "the size, asked with no writer";
  EXPECT_EQ(data->writerGiven, nullptr);
  // With a 32-bit size_t the sum would wrap round to 4, so there is nothing to test. With 64 bits
  // it is 4294967300, which cut down to 32 bits would also read 4, while the host must get
  // 4294967295.
  if (sizeof(size_t) > 4) {
    data->size = static_cast<size_t>(std::numeric_limits<uint32_t>::max()) + 5;
    EXPECT_EQ(wrapper->GetFileContents(nullptr), std::numeric_limits<uint32_t>::max())
        << "a size past the host's 32 bits is the largest it holds, not a small number";
  }
  IJSApiCefImage* none = untouched<IJSApiCefImage>();
  EXPECT_EQ(wrapper->GetImage(&none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefImage>()) << "no image writes nothing";
  const JSApiCefPoint hotspot = wrapper->GetImageHotspot();
  EXPECT_EQ(std::make_pair(hotspot.x, hotspot.y), std::make_pair(-3, 9));
  EXPECT_EQ(wrapper->GetFileName(), "huge.bin");
  EXPECT_TRUE(wrapper->IsFile());
  EXPECT_TRUE(wrapper->IsReadOnly());
  EXPECT_EQ(wrapper->ResetFileContents(), S_OK);
  EXPECT_EQ(data->resets, 1);
}

// The bytes of a binary value the host got.
std::vector<uint8_t> bytesOf(IJSApiCefBinaryValue* value) {
  // The value must not be null: callers assert that first. The buffer is sized from GetSize, and
  // the copy starts at offset 0, so a complete read returns exactly that many bytes.
  std::vector<uint8_t> bytes(value->GetSize());
  EXPECT_EQ(value->GetData(bytes.data(), static_cast<uint32_t>(bytes.size()), 0), bytes.size());
  return bytes;
}

// 2x1 pixels of BGRA (blue, green, red, alpha), opaque.
const std::vector<uint8_t> kBgra = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF};

TEST_F(PeripheryWrappers, ImageRepresentationsReachCefsImage) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  auto wrapper = wrappedOf<CefImage>(image);
  EXPECT_TRUE(wrapper->IsEmpty());
  EXPECT_EQ(wrapper->GetWidth(), 0u);
  // Two by one pixels of four bytes need 8 bytes. This call gives 7 and the next one 9, so both
  // sides of the exact size are tried.
  EXPECT_FALSE(wrapper->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_OPAQUE, kBgra.data(), 7))
      << "CEF refuses data of the wrong size";
  std::vector<uint8_t> longer = kBgra;
  longer.push_back(0);
  EXPECT_FALSE(wrapper->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_OPAQUE, longer.data(),
                                  static_cast<uint32_t>(longer.size())))
      << "too much of it too";
  // Checked on CEF's object: the refused calls left nothing half added, so the next bitmap is the
  // image's first representation.
  EXPECT_TRUE(image->IsEmpty());
  EXPECT_TRUE(wrapper->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, kBgra.data(),
                                 static_cast<uint32_t>(kBgra.size())));
  EXPECT_FALSE(image->IsEmpty());
  EXPECT_FALSE(wrapper->IsEmpty());
  EXPECT_TRUE(image->HasRepresentation(1.0f));
  EXPECT_EQ(std::make_pair(wrapper->GetWidth(), wrapper->GetHeight()), std::make_pair(2u, 1u));

  // PNG and JPEG data as CEF encodes them, added at scale factors 2 and 3.
  CefRefPtr<CefImage> source = CefImage::CreateImage();
  // Four by two pixels of four bytes make 32 bytes. At scale factor 2 that is the same logical
  // size as the 2x1 bitmap at factor 1.
  const std::vector<uint8_t> big(4 * 2 * 4, 0x80);
  ASSERT_TRUE(source->AddBitmap(1.0f, 4, 2, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, big.data(),
                                big.size()));
  int w = 0, h = 0;
  CefRefPtr<CefBinaryValue> png = source->GetAsPNG(1.0f, true, w, h);
  CefRefPtr<CefBinaryValue> jpeg = source->GetAsJPEG(1.0f, 90, w, h);
  ASSERT_TRUE(png && jpeg);
  std::vector<uint8_t> pngBytes(png->GetSize()), jpegBytes(jpeg->GetSize());
  png->GetData(pngBytes.data(), pngBytes.size(), 0);
  jpeg->GetData(jpegBytes.data(), jpegBytes.size(), 0);
  EXPECT_TRUE(wrapper->AddPNG(2.0f, pngBytes.data(), static_cast<uint32_t>(pngBytes.size())));
  EXPECT_TRUE(wrapper->AddJPEG(3.0f, jpegBytes.data(), static_cast<uint32_t>(jpegBytes.size())));
  // Valid image data in the wrong format has to be refused, which shows that the PNG call does not
  // accept whatever can be decoded. Factor 4 is used so that the later check can find it missing.
  EXPECT_FALSE(wrapper->AddPNG(4.0f, jpegBytes.data(), static_cast<uint32_t>(jpegBytes.size()))) << "no PNG";
  EXPECT_FALSE(wrapper->AddJPEG(4.0f, nullptr, 0));

  // What CEF reports of each representation reaches the host's variables.
  const struct {
    // The factor asked for and the one found can differ: 2.2 is answered by the representation at
    // 2, which is nearer than those at 1 and 3. Width and height are in pixels, so the
    // representation at factor 2 reports 4x2.
    float asked, actual;
    int width, height;
  } reps[] = {{1.0f, 1.0f, 2, 1}, {2.2f, 2.0f, 4, 2}, {3.0f, 3.0f, 4, 2}};
  for (const auto& rep : reps) {
    SCOPED_TRACE(rep.asked);
    // The starting values of -1 are no valid answer, so a variable that is not written cannot pass
    // for one.
    float actual = -1;
    int32_t width = -1, height = -1;
    EXPECT_TRUE(wrapper->GetRepresentationInfo(rep.asked, &actual, &width, &height));
    EXPECT_EQ(std::make_tuple(actual, width, height), std::make_tuple(rep.actual, rep.width, rep.height));
    // CEF is asked the same question directly. This ties the host's numbers to the image itself as
    // well as to the table.
    float cefActual = 0;
    int cefWidth = 0, cefHeight = 0;
    ASSERT_TRUE(image->GetRepresentationInfo(rep.asked, cefActual, cefWidth, cefHeight));
    EXPECT_EQ(std::make_tuple(cefActual, cefWidth, cefHeight), std::make_tuple(actual, width, height));
  }
  EXPECT_TRUE(wrapper->GetRepresentationInfo(2.0f, nullptr, nullptr, nullptr)) << "a host without variables";

  // Factors 1, 2 and 3 are present and both attempts at 4 were refused. Removing 3 must leave 2 in
  // place, which the last check confirms on CEF's side.
  EXPECT_TRUE(wrapper->HasRepresentation(3.0f));
  EXPECT_FALSE(wrapper->HasRepresentation(4.0f));
  EXPECT_TRUE(wrapper->RemoveRepresentation(3.0f));
  EXPECT_FALSE(image->HasRepresentation(3.0f));
  EXPECT_FALSE(wrapper->RemoveRepresentation(3.0f)) << "none left to remove";
  EXPECT_TRUE(image->HasRepresentation(2.0f));
}

TEST_F(PeripheryWrappers, ImageDataComesBackAsBinaryValuesOfCefs) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  auto wrapper = wrappedOf<CefImage>(image);
  ASSERT_TRUE(image->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, kBgra.data(),
                               kBgra.size()));

  // The colour and alpha types reach CEF: the same pixels in the other byte order.
  const struct {
    // The first pixel is 10 20 30 FF in hexadecimal as blue, green, red, alpha. In the other order
    // red comes first, giving 30 20 10 FF, and the second pixel turns from 40 50 60 into 60 50 40.
    // Alpha stays last in both.
    int32_t color;
    std::vector<uint8_t> bytes;
  } bitmaps[] = {{CEF_COLOR_TYPE_BGRA_8888, kBgra},
                 {CEF_COLOR_TYPE_RGBA_8888, {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF}}};
  for (const auto& bitmap : bitmaps) {
    SCOPED_TRACE(bitmap.color);
    int32_t width = -1, height = -1;
    XJSComPtr<IJSApiCefBinaryValue> value;
    EXPECT_EQ(wrapper->GetAsBitmap(1.0f, bitmap.color, CEF_ALPHA_TYPE_POSTMULTIPLIED, &width, &height, value.put()),
              S_OK);
    ASSERT_TRUE(value);
    EXPECT_EQ(bytesOf(value.get()), bitmap.bytes);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(2, 1));
  }

  // PNG and JPEG data that CEF reads back as the image's size.
  const std::vector<std::pair<const char*, std::function<HRESULT(int32_t*, int32_t*, IJSApiCefBinaryValue**)>>>
      encoded = {{"PNG", [&](int32_t* w, int32_t* h, IJSApiCefBinaryValue** out) {
                    return wrapper->GetAsPNG(1.0f, true, w, h, out);
                  }},
                 {"JPEG", [&](int32_t* w, int32_t* h, IJSApiCefBinaryValue** out) {
                    return wrapper->GetAsJPEG(1.0f, 80, w, h, out);
                  }}};
  for (const auto& format : encoded) {
    SCOPED_TRACE(format.first);
    int32_t width = -1, height = -1;
    XJSComPtr<IJSApiCefBinaryValue> value;
    EXPECT_EQ(format.second(&width, &height, value.put()), S_OK);
    ASSERT_TRUE(value);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(2, 1));
    const std::vector<uint8_t> bytes = bytesOf(value.get());
    // Encoded bytes are not compared with fixed ones; they are decoded by CEF in the named format
    // and must give back 2x1. JPEG loses detail, so its pixels could not be expected to match
    // exactly.
    CefRefPtr<CefImage> decoded = CefImage::CreateImage();
    const bool png = std::string(format.first) == "PNG";
    EXPECT_TRUE(png ? decoded->AddPNG(1.0f, bytes.data(), bytes.size())
                    : decoded->AddJPEG(1.0f, bytes.data(), bytes.size()));
    EXPECT_EQ(std::make_pair(decoded->GetWidth(), decoded->GetHeight()), std::make_pair(size_t(2), size_t(1)));

    XJSComPtr<IJSApiCefBinaryValue> again;
    EXPECT_EQ(format.second(nullptr, nullptr, again.put()), S_OK) << "a host without variables";
    EXPECT_TRUE(again);
  }

  // No data: nothing written, neither the value nor the sizes.
  auto empty = wrappedOf<CefImage>(CefImage::CreateImage());
  // These variables and the marker pointer are shared by the three calls. As none may write, the
  // checks can wait until after the last one.
  int32_t width = -1, height = -1;
  IJSApiCefBinaryValue* none = untouched<IJSApiCefBinaryValue>();
  EXPECT_EQ(empty->GetAsBitmap(1.0f, CEF_COLOR_TYPE_RGBA_8888, CEF_ALPHA_TYPE_OPAQUE, &width, &height, &none), S_OK);
  EXPECT_EQ(empty->GetAsPNG(1.0f, false, &width, &height, &none), S_OK);
  EXPECT_EQ(empty->GetAsJPEG(1.0f, 50, &width, &height, &none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefBinaryValue>()) << "an empty image has no data";
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(-1, -1));
  // This image does have data at factor 1, so it is the unknown colour type alone that yields
  // nothing. The host again gets S_OK and an unchanged pointer.
  EXPECT_EQ(wrapper->GetAsBitmap(1.0f, 99, CEF_ALPHA_TYPE_OPAQUE, &width, &height, &none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefBinaryValue>()) << "CEF has no bitmaps of an unknown colour type";
}

// The alpha type, the transparency and the quality reach CEF: the host gets CEF's bytes for the same
// arguments, and on half-transparent pixels each argument gives bytes of its own.
TEST_F(PeripheryWrappers, ImageEncodingArgumentsReachCef) {
  CefRefPtr<CefImage> image = CefImage::CreateImage();
  // The pixels must be partly transparent for the arguments to matter. Premultiplying red 0x30 by
  // alpha 0x80 gives about 24 in place of 48, whereas with the opaque pixels of kBgra it would
  // stay 48.
  const std::vector<uint8_t> translucent = {0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0x40};
  ASSERT_TRUE(image->AddBitmap(1.0f, 2, 1, CEF_COLOR_TYPE_BGRA_8888, CEF_ALPHA_TYPE_POSTMULTIPLIED, translucent.data(),
                               translucent.size()));
  auto wrapper = wrappedOf<CefImage>(image);
  using CefCall = std::function<CefRefPtr<CefBinaryValue>(int&, int&)>;
  using HostCall = std::function<HRESULT(int32_t*, int32_t*, IJSApiCefBinaryValue**)>;
  // Returns CEF's call and the host's call for the same argument, side by side. The inner lambdas
  // copy what they use: they run after this one has returned, when a reference to its parameter
  // alpha would no longer be valid.
  const auto bitmap = [&](cef_alpha_type_t alpha) {
    return std::make_pair(CefCall([=](int& w, int& h) {
                            return image->GetAsBitmap(1.0f, CEF_COLOR_TYPE_BGRA_8888, alpha, w, h);
                          }),
                          HostCall([=](int32_t* w, int32_t* h, IJSApiCefBinaryValue** out) {
                            return wrapper->GetAsBitmap(1.0f, CEF_COLOR_TYPE_BGRA_8888, alpha, w, h, out);
                          }));
  };
  // PNG without transparency drops the alpha of the pixels, so true and false encode different
  // data. The pair is built in the same way as for bitmaps.
  const auto png = [&](bool transparent) {
    return std::make_pair(CefCall([=](int& w, int& h) { return image->GetAsPNG(1.0f, transparent, w, h); }),
                          HostCall([=](int32_t* w, int32_t* h, IJSApiCefBinaryValue** out) {
                            return wrapper->GetAsPNG(1.0f, transparent, w, h, out);
                          }));
  };
  // The two qualities used below are far apart, so that the encoder's output differs even for an
  // image of two pixels.
  const auto jpeg = [&](int quality) {
    return std::make_pair(CefCall([=](int& w, int& h) { return image->GetAsJPEG(1.0f, quality, w, h); }),
                          HostCall([=](int32_t* w, int32_t* h, IJSApiCefBinaryValue** out) {
                            return wrapper->GetAsJPEG(1.0f, quality, w, h, out);
                          }));
  };
  const std::vector<std::pair<const char*, std::pair<CefCall, HostCall>>> encodings = {
      {"bitmap premultiplied", bitmap(CEF_ALPHA_TYPE_PREMULTIPLIED)},
      {"bitmap postmultiplied", bitmap(CEF_ALPHA_TYPE_POSTMULTIPLIED)},
      {"bitmap opaque", bitmap(CEF_ALPHA_TYPE_OPAQUE)},
      {"PNG with transparency", png(true)},
      {"PNG without transparency", png(false)},
      {"JPEG of quality 10", jpeg(10)},
      {"JPEG of quality 95", jpeg(95)},
  };
  // Holds CEF's bytes for each encoding, with equal ones merged. If two arguments gave the same
  // bytes, a wrapper that ignored the argument could still pass the comparison in the loop.
  std::set<std::vector<uint8_t>> distinct;
  for (const auto& encoding : encodings) {
    SCOPED_TRACE(encoding.first);
    int cefWidth = 0, cefHeight = 0;
    // CEF's direct answer is the expected value here, so no encoded bytes need to be written into
    // the test.
    CefRefPtr<CefBinaryValue> cefValue = encoding.second.first(cefWidth, cefHeight);
    ASSERT_TRUE(cefValue);
    std::vector<uint8_t> cefBytes(cefValue->GetSize());
    cefValue->GetData(cefBytes.data(), cefBytes.size(), 0);
    XJSComPtr<IJSApiCefBinaryValue> value;
    EXPECT_EQ(encoding.second.second(nullptr, nullptr, value.put()), S_OK);
    ASSERT_TRUE(value);
    EXPECT_EQ(bytesOf(value.get()), cefBytes);
    distinct.insert(cefBytes);
  }
  // Seven encodings must leave seven entries; a smaller number means that two of them could not be
  // told apart.
  EXPECT_EQ(distinct.size(), encodings.size()) << "each argument gives bytes of its own";
}

// An image that notes the image it is compared with, and whose size only a 64-bit count holds.
class ComparedImage : public TestCefImage {
 public:
  // Noted before answering, as in the DOM node. A wrapper without an image of CEF's behind it
  // shows up here as a null entry.
  bool IsSame(CefRefPtr<CefImage> that) override {
    comparedWith.push_back(that.get());
    return that.get() == this;
  }
  // With 64 bits this is 4294967296, whose lower 32 bits are 0: a plain cut would report an image
  // without width. The small height next to it shows that ordinary sizes pass unchanged.
  size_t GetWidth() override { return static_cast<size_t>(std::numeric_limits<uint32_t>::max()) + 1; }
  size_t GetHeight() override { return 7; }
  std::vector<CefImage*> comparedWith;
};

TEST(ImageWrapper, IsSameAsksCefWithTheOtherWrappersImage) {
  CefRefPtr<ComparedImage> image = new ComparedImage;
  CefRefPtr<ComparedImage> otherImage = new ComparedImage;
  auto one = wrappedOf<CefImage>(image);
  auto two = wrappedOf<CefImage>(image);
  auto other = wrappedOf<CefImage>(otherImage);
  EXPECT_TRUE(one->IsSame(two.get())) << "two wrappers of one image";
  EXPECT_FALSE(one->IsSame(other.get()));
  EXPECT_FALSE(one->IsSame(nullptr));
  TestHostUnknown hostOwn;
  // Only IUnknown's methods may be called on this object, so the wrapper has to recognise that it
  // is not one of its own and hand CEF null instead.
  EXPECT_FALSE(one->IsSame(reinterpret_cast<IJSApiCefImage*>(static_cast<IUnknown*>(&hostOwn))));
  // Four questions give four entries, in order. The two nulls show that CEF is asked even when the
  // other side has no image, unlike with DOM nodes, where the wrapper answers alone.
  EXPECT_EQ(image->comparedWith, (std::vector<CefImage*>{image.get(), otherImage.get(), nullptr, nullptr}))
      << "null and the host's own object reach CEF as no image";

  if (sizeof(size_t) > 4) {
    EXPECT_EQ(one->GetWidth(), std::numeric_limits<uint32_t>::max())
        << "the largest the host holds, not a small number";
  }
  EXPECT_EQ(one->GetHeight(), 7u);
}

}  // namespace

namespace {

// CEF objects whose every yes-or-no question answers yes for the one named in `yes` alone, so that
// each question is seen to reach its own CEF method.
struct OneYes {
  // Names one question, spelled exactly as in the overrides below and in the test's table. A name
  // that matches no override gives no yes at all, and its row in the table then fails.
  std::string yes;
  bool is(const char* question) const { return yes == question; }
};

// A CEF test object of class Base that asks `answers` for each of its yes-or-no answers.
template <class Base>
class Questioned : public Base {
 public:
  // Keeps a reference and not a copy: the test changes the chosen question after the objects have
  // been made, and they must all see the change. The OneYes therefore has to outlive them.
  explicit Questioned(const OneYes& answers) : answers_(answers) {}

 protected:
  bool is(const char* question) const { return answers_.is(question); }

 private:
  const OneYes& answers_;
};

// The prefix in each question separates methods of the same name, since IsValid also exists on
// navigation entries and IsEditable on both DOM nodes and menu parameters.
class QuestionedDownloadItem : public Questioned<TestCefDownloadItem> {
 public:
  using Questioned::Questioned;
  bool IsValid() override { return is("download IsValid"); }
  bool IsInProgress() override { return is("download IsInProgress"); }
  bool IsComplete() override { return is("download IsComplete"); }
  bool IsCanceled() override { return is("download IsCanceled"); }
};

class QuestionedNavigationEntry : public Questioned<TestCefNavigationEntry> {
 public:
  using Questioned::Questioned;
  bool IsValid() override { return is("entry IsValid"); }
  bool HasPostData() override { return is("entry HasPostData"); }
};

class QuestionedContextMenuParams : public Questioned<TestCefContextMenuParams> {
 public:
  using Questioned::Questioned;
  bool HasImageContents() override { return is("params HasImageContents"); }
  bool IsEditable() override { return is("params IsEditable"); }
  bool IsSpellCheckEnabled() override { return is("params IsSpellCheckEnabled"); }
  bool IsCustomMenu() override { return is("params IsCustomMenu"); }
};

class QuestionedDOMNode : public Questioned<TestCefDOMNode> {
 public:
  using Questioned::Questioned;
  bool IsText() override { return is("node IsText"); }
  bool IsElement() override { return is("node IsElement"); }
  bool IsEditable() override { return is("node IsEditable"); }
  bool IsFormControlElement() override { return is("node IsFormControlElement"); }
  bool HasChildren() override { return is("node HasChildren"); }
  bool HasElementAttributes() override { return is("node HasElementAttributes"); }
};

// Builds on HugeFileDragData because that class already fills in the rest of CefDragData's
// methods; only the questions are replaced.
class QuestionedDragData : public Questioned<HugeFileDragData> {
 public:
  using Questioned::Questioned;
  bool IsReadOnly() override { return is("drag IsReadOnly"); }
  bool IsLink() override { return is("drag IsLink"); }
  bool IsFragment() override { return is("drag IsFragment"); }
  bool IsFile() override { return is("drag IsFile"); }
  bool HasImage() override { return is("drag HasImage"); }
};

class QuestionedImage : public Questioned<TestCefImage> {
 public:
  using Questioned::Questioned;
  bool IsEmpty() override { return is("image IsEmpty"); }
};

TEST(PeripheryQuestions, EachReachesItsOwnCefMethod) {
  // Declared before the wrappers, so it is destroyed after them and the reference in each test
  // object stays valid. It starts with an empty name, which matches no question.
  OneYes answers;
  auto item = wrappedOf<CefDownloadItem>(new QuestionedDownloadItem(answers));
  auto entry = wrappedOf<CefNavigationEntry>(new QuestionedNavigationEntry(answers));
  auto params = wrappedOf<CefContextMenuParams>(new QuestionedContextMenuParams(answers));
  auto node = wrappedOf<CefDOMNode>(new QuestionedDOMNode(answers));
  auto drag = wrappedOf<CefDragData>(new QuestionedDragData(answers));
  auto image = wrappedOf<CefImage>(new QuestionedImage(answers));
  const std::vector<std::pair<std::string, std::function<bool()>>> questions = {
      {"download IsValid", [&] { return item->IsValid(); }},
      {"download IsInProgress", [&] { return item->IsInProgress(); }},
      {"download IsComplete", [&] { return item->IsComplete(); }},
      {"download IsCanceled", [&] { return item->IsCanceled(); }},
      {"entry IsValid", [&] { return entry->IsValid(); }},
      {"entry HasPostData", [&] { return entry->HasPostData(); }},
      {"params HasImageContents", [&] { return params->HasImageContents(); }},
      {"params IsEditable", [&] { return params->IsEditable(); }},
      {"params IsSpellCheckEnabled", [&] { return params->IsSpellCheckEnabled(); }},
      {"params IsCustomMenu", [&] { return params->IsCustomMenu(); }},
      {"node IsText", [&] { return node->IsText(); }},
      {"node IsElement", [&] { return node->IsElement(); }},
      {"node IsEditable", [&] { return node->IsEditable(); }},
      {"node IsFormControlElement", [&] { return node->IsFormControlElement(); }},
      {"node HasChildren", [&] { return node->HasChildren(); }},
      {"node HasElementAttributes", [&] { return node->HasElementAttributes(); }},
      {"drag IsReadOnly", [&] { return drag->IsReadOnly(); }},
      {"drag IsLink", [&] { return drag->IsLink(); }},
      {"drag IsFragment", [&] { return drag->IsFragment(); }},
      {"drag IsFile", [&] { return drag->IsFile(); }},
      {"drag HasImage", [&] { return drag->HasImage(); }},
      {"image IsEmpty", [&] { return image->IsEmpty(); }},
  };
  // Each question in turn is the only one answered yes, and then all 22 are asked. If IsValid of
  // the download were forwarded to IsInProgress, it would say no in its own round and yes in the
  // other's. A fixed set of answers misses this when both are true, as in ScriptedDownloadItem.
  for (const auto& yes : questions) {
    SCOPED_TRACE("yes to " + yes.first);
    // The test objects read this name when they are asked, so one assignment switches the answers
    // of all six wrapped objects.
    answers.yes = yes.first;
    for (const auto& question : questions) EXPECT_EQ(question.second(), question.first == yes.first) << question.first;
  }
}

}  // namespace
