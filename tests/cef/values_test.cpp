// Value semantics the wrappers rely on (ownership, views into a parent, read-only values,
// IsSame/IsEqual and Copy), JSON, and the in-memory menu model and drag data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "include/cef_drag_data.h"
#include "include/cef_menu_model.h"
#include "include/cef_parser.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

TEST(ValuesTest, ChildIsAViewIntoItsParent) {
  CefRefPtr<CefDictionaryValue> root = CefDictionaryValue::Create();
  CefRefPtr<CefDictionaryValue> child = CefDictionaryValue::Create();
  child->SetString("k", "v");
  ASSERT_TRUE(root->SetDictionary("child", child));
  // An unowned value moves into the parent: the old reference is invalid.
  EXPECT_FALSE(child->IsValid());
  EXPECT_FALSE(child->SetInt("x", 1));

  CefRefPtr<CefDictionaryValue> view = root->GetDictionary("child");
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->IsOwned());
  EXPECT_EQ(view->GetString("k").ToString(), "v");
  view->SetInt("n", 5);
  EXPECT_EQ(root->GetDictionary("child")->GetInt("n"), 5);
  EXPECT_TRUE(view->IsSame(root->GetDictionary("child")));

  // Removing the child, or the parent going away, ends the view.
  CefRefPtr<CefListValue> list = CefListValue::Create();
  root->SetList("list", list);
  CefRefPtr<CefListValue> listView = root->GetList("list");
  EXPECT_TRUE(root->Remove("child"));
  EXPECT_FALSE(view->IsValid());
  EXPECT_TRUE(listView->IsValid());
  root = nullptr;
  EXPECT_FALSE(listView->IsValid());
}

// A list's items move when the list grows, and those after a removed item move down: views of
// moved items end, views into their own children and of items that stayed do not.
TEST(ValuesTest, ListItemViewsEndWhenTheirItemsMove) {
  struct Case {
    const char* change;
    std::function<bool(CefListValue&)> make;
    bool itemViewStays[3];
    bool innerViewStays[3];  // false only where the item left the list
  };
  const Case cases[] = {
      {"Remove(1)", [](CefListValue& l) { return l.Remove(1); }, {true, false, false}, {true, false, true}},
      {"SetSize(2)", [](CefListValue& l) { return l.SetSize(2); }, {true, true, false}, {true, true, false}},
      {"SetSize(3)", [](CefListValue& l) { return l.SetSize(3); }, {true, true, true}, {true, true, true}},
      {"SetSize(5)", [](CefListValue& l) { return l.SetSize(5); }, {false, false, false}, {true, true, true}},
      {"SetInt(4)", [](CefListValue& l) { return l.SetInt(4, 1); }, {false, false, false}, {true, true, true}},
      {"SetInt(0)", [](CefListValue& l) { return l.SetInt(0, 1); }, {false, true, true}, {false, true, true}},
      {"SetValue(3)", [](CefListValue& l) { return l.SetValue(3, CefValue::Create()); }, {false, false, false},
       {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    for (int k = 0; k < 3; ++k) {
      CefRefPtr<CefDictionaryValue> item = CefDictionaryValue::Create();
      item->SetDictionary("inner", CefDictionaryValue::Create());
      item->SetInt("k", k);
      ASSERT_TRUE(list->SetDictionary(k, item));
    }
    CefRefPtr<CefDictionaryValue> views[3], inner[3];
    for (int k = 0; k < 3; ++k) {
      views[k] = list->GetDictionary(k);
      inner[k] = views[k]->GetDictionary("inner");
    }
    ASSERT_TRUE(c.make(*list));
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(views[k]->IsValid(), c.itemViewStays[k]);
      if (c.itemViewStays[k]) {
        EXPECT_EQ(views[k]->GetInt("k"), k);
      }
      EXPECT_EQ(inner[k]->IsValid(), c.innerViewStays[k]);
      EXPECT_EQ(inner[k]->SetInt("still", 1), c.innerViewStays[k]);
    }
  }
}

TEST(ValuesTest, OwnedValueIsCopiedWhenSetElsewhere) {
  CefRefPtr<CefDictionaryValue> a = CefDictionaryValue::Create();
  a->SetDictionary("inner", CefDictionaryValue::Create());
  CefRefPtr<CefDictionaryValue> inner = a->GetDictionary("inner");
  inner->SetBool("flag", true);
  CefRefPtr<CefListValue> b = CefListValue::Create();
  ASSERT_TRUE(b->SetDictionary(0, inner));
  EXPECT_TRUE(inner->IsValid());
  EXPECT_TRUE(b->GetDictionary(0)->IsEqual(inner));
  EXPECT_FALSE(b->GetDictionary(0)->IsSame(inner));
  inner->SetBool("flag", false);
  EXPECT_TRUE(b->GetDictionary(0)->GetBool("flag"));
  EXPECT_FALSE(a->SetDictionary("self", a));  // a container cannot take itself
}

TEST(ValuesTest, CopyCanExcludeEmptyChildren) {
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  d->SetDictionary("empty", CefDictionaryValue::Create());
  d->SetList("emptyList", CefListValue::Create());
  CefRefPtr<CefDictionaryValue> nested = CefDictionaryValue::Create();
  nested->SetDictionary("alsoEmpty", CefDictionaryValue::Create());
  d->SetDictionary("onlyEmpty", nested);
  // Lists lose their empty children too, and a list left empty goes with them.
  CefRefPtr<CefListValue> emptied = CefListValue::Create();
  emptied->SetDictionary(0, CefDictionaryValue::Create());
  emptied->SetList(1, CefListValue::Create());
  d->SetList("onlyEmptyItems", emptied);
  CefRefPtr<CefListValue> mixed = CefListValue::Create();
  mixed->SetList(0, CefListValue::Create());
  mixed->SetInt(1, 7);
  d->SetList("mixed", mixed);
  d->SetInt("n", 1);

  CefRefPtr<CefDictionaryValue> all = d->Copy(false);
  EXPECT_EQ(all->GetSize(), 6u);
  EXPECT_TRUE(all->IsEqual(d));
  EXPECT_FALSE(all->IsOwned());
  CefRefPtr<CefDictionaryValue> trimmed = d->Copy(true);
  CefDictionaryValue::KeyList keys;
  trimmed->GetKeys(keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ToString(), "mixed");
  EXPECT_EQ(keys[1].ToString(), "n");
  CefRefPtr<CefListValue> trimmedMixed = trimmed->GetList("mixed");
  ASSERT_TRUE(trimmedMixed);
  ASSERT_EQ(trimmedMixed->GetSize(), 1u);
  EXPECT_EQ(trimmedMixed->GetInt(0), 7);
}

TEST(ValuesTest, TypesAndDefaults) {
  CefRefPtr<CefListValue> l = CefListValue::Create();
  EXPECT_TRUE(l->SetInt(2, 7));  // grows with nulls
  EXPECT_EQ(l->GetSize(), 3u);
  EXPECT_EQ(l->GetType(0), VTYPE_NULL);
  EXPECT_EQ(l->GetType(5), VTYPE_INVALID);
  EXPECT_EQ(l->GetDouble(2), 7.0);  // an int reads as a double
  EXPECT_EQ(l->GetString(2).ToString(), "");
  const unsigned char bytes[] = {1, 2, 3};
  l->SetBinary(0, CefBinaryValue::Create(bytes, sizeof(bytes)));
  unsigned char out[2] = {};
  EXPECT_EQ(l->GetBinary(0)->GetData(out, sizeof(out), 1), 2u);
  EXPECT_EQ(out[1], 3);
  EXPECT_FALSE(CefBinaryValue::Create(nullptr, 0));
}

TEST(ValuesTest, CefValueHandsOutTheObjectItHolds) {
  CefRefPtr<CefValue> v = CefValue::Create();
  EXPECT_EQ(v->GetType(), VTYPE_NULL);
  EXPECT_FALSE(v->IsOwned());
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  ASSERT_TRUE(v->SetDictionary(d));
  EXPECT_EQ(v->GetDictionary().get(), d.get());
  v->GetDictionary()->SetInt("seen", 3);
  EXPECT_EQ(d->GetInt("seen"), 3);
  CefRefPtr<CefListValue> l = CefListValue::Create();
  ASSERT_TRUE(v->SetList(l));
  EXPECT_EQ(v->GetList().get(), l.get());
  EXPECT_FALSE(v->GetDictionary());
  const char bytes[] = "ab";
  CefRefPtr<CefBinaryValue> b = CefBinaryValue::Create(bytes, 2);
  ASSERT_TRUE(v->SetBinary(b));
  EXPECT_EQ(v->GetBinary().get(), b.get());
  EXPECT_FALSE(v->GetList());
  EXPECT_TRUE(v->IsReadOnly());
  // Setting simple data lets go of the object.
  ASSERT_TRUE(v->SetInt(4));
  EXPECT_FALSE(v->GetBinary());
  EXPECT_EQ(v->GetInt(), 4);
}

// The same rules for a dictionary's entries and a list's items.
class Slots {
 public:
  virtual ~Slots() = default;
  virtual CefRefPtr<CefValue> get() = 0;
  virtual bool set(CefRefPtr<CefValue> v) = 0;
  virtual bool setInt(int i) = 0;
  virtual bool setDictionary(CefRefPtr<CefDictionaryValue> d) = 0;
  virtual bool setList(CefRefPtr<CefListValue> l) = 0;
  virtual bool setBinary(CefRefPtr<CefBinaryValue> b) = 0;
  virtual CefValueType type() = 0;
  virtual int intValue() = 0;
  virtual CefRefPtr<CefDictionaryValue> dictionary() = 0;
  virtual CefRefPtr<CefListValue> list() = 0;
  virtual CefRefPtr<CefBinaryValue> binary() = 0;
};

class DictionarySlots : public Slots {
 public:
  CefRefPtr<CefValue> get() override { return d_->GetValue("k"); }
  bool set(CefRefPtr<CefValue> v) override { return d_->SetValue("k", v); }
  bool setInt(int i) override { return d_->SetInt("k", i); }
  bool setDictionary(CefRefPtr<CefDictionaryValue> d) override { return d_->SetDictionary("k", d); }
  bool setList(CefRefPtr<CefListValue> l) override { return d_->SetList("k", l); }
  bool setBinary(CefRefPtr<CefBinaryValue> b) override { return d_->SetBinary("k", b); }
  CefValueType type() override { return d_->GetType("k"); }
  int intValue() override { return d_->GetInt("k"); }
  CefRefPtr<CefDictionaryValue> dictionary() override { return d_->GetDictionary("k"); }
  CefRefPtr<CefListValue> list() override { return d_->GetList("k"); }
  CefRefPtr<CefBinaryValue> binary() override { return d_->GetBinary("k"); }

 private:
  CefRefPtr<CefDictionaryValue> d_ = CefDictionaryValue::Create();
};

class ListSlots : public Slots {
 public:
  CefRefPtr<CefValue> get() override { return l_->GetValue(1); }
  bool set(CefRefPtr<CefValue> v) override { return l_->SetValue(1, v); }
  bool setInt(int i) override { return l_->SetInt(1, i); }
  bool setDictionary(CefRefPtr<CefDictionaryValue> d) override { return l_->SetDictionary(1, d); }
  bool setList(CefRefPtr<CefListValue> l) override { return l_->SetList(1, l); }
  bool setBinary(CefRefPtr<CefBinaryValue> b) override { return l_->SetBinary(1, b); }
  CefValueType type() override { return l_->GetType(1); }
  int intValue() override { return l_->GetInt(1); }
  CefRefPtr<CefDictionaryValue> dictionary() override { return l_->GetDictionary(1); }
  CefRefPtr<CefListValue> list() override { return l_->GetList(1); }
  CefRefPtr<CefBinaryValue> binary() override { return l_->GetBinary(1); }

 private:
  CefRefPtr<CefListValue> l_ = CefListValue::Create();
};

class ContainerValueTest : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<Slots> make() {
    if (GetParam()) return std::unique_ptr<Slots>(new DictionarySlots());
    return std::unique_ptr<Slots>(new ListSlots());
  }
};

TEST_P(ContainerValueTest, SimpleDataComesOutAsAnUnownedCopy) {
  auto c = make();
  ASSERT_TRUE(c->setInt(5));
  CefRefPtr<CefValue> v = c->get();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->GetInt(), 5);
  EXPECT_FALSE(v->IsOwned());
  EXPECT_FALSE(v->IsReadOnly());
  EXPECT_FALSE(v->IsSame(c->get()));
  EXPECT_TRUE(v->IsEqual(c->get()));
  EXPECT_TRUE(v->SetInt(9));
  EXPECT_TRUE(v->SetString("other"));
  EXPECT_EQ(c->type(), VTYPE_INT);
  EXPECT_EQ(c->intValue(), 5);
}

TEST_P(ContainerValueTest, ComplexDataComesOutAsAReferenceThatSettersLetGo) {
  auto c = make();
  ASSERT_TRUE(c->setDictionary(CefDictionaryValue::Create()));
  CefRefPtr<CefValue> v = c->get();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->IsOwned());
  EXPECT_TRUE(v->IsSame(c->get()));
  v->GetDictionary()->SetInt("through", 1);
  EXPECT_EQ(c->dictionary()->GetInt("through"), 1);
  // Setting the value re-points the value; the container keeps its entry.
  CefRefPtr<CefDictionaryValue> other = CefDictionaryValue::Create();
  EXPECT_TRUE(v->SetDictionary(other));
  EXPECT_TRUE(v->SetInt(3));
  EXPECT_EQ(c->type(), VTYPE_DICTIONARY);
  EXPECT_EQ(c->dictionary()->GetInt("through"), 1);
  EXPECT_TRUE(other->IsValid());
}

TEST_P(ContainerValueTest, SetValueCopiesSimpleDataAndTakesComplexData) {
  auto c = make();
  CefRefPtr<CefValue> s = CefValue::Create();
  s->SetInt(7);
  ASSERT_TRUE(c->set(s));
  s->SetInt(8);
  EXPECT_EQ(c->intValue(), 7);

  // An unowned dictionary moves in; the value then refers to it inside the container.
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  d->SetString("a", "b");
  CefRefPtr<CefValue> v = CefValue::Create();
  v->SetDictionary(d);
  ASSERT_TRUE(c->set(v));
  EXPECT_FALSE(d->IsValid());
  EXPECT_TRUE(v->IsOwned());
  v->GetDictionary()->SetInt("later", 2);
  EXPECT_EQ(c->dictionary()->GetInt("later"), 2);
  EXPECT_EQ(c->dictionary()->GetString("a").ToString(), "b");

  // A dictionary another container owns is copied; the value refers to the copy.
  auto elsewhere = make();
  CefRefPtr<CefValue> owned = c->get();
  ASSERT_TRUE(elsewhere->set(owned));
  owned->GetDictionary()->SetInt("later", 3);
  EXPECT_EQ(elsewhere->dictionary()->GetInt("later"), 3);
  EXPECT_EQ(c->dictionary()->GetInt("later"), 2);
  EXPECT_FALSE(c->set(nullptr));
}

// A container's complex setters take an unowned value (whose reference becomes invalid) and copy
// one owned elsewhere (whose reference stays as it was).
template <class T>
void expectMovedOrCopied(const std::function<std::unique_ptr<Slots>()>& make, CefRefPtr<T> unowned, CefValueType type,
                         bool (Slots::*set)(CefRefPtr<T>), CefRefPtr<T> (Slots::*get)()) {
  auto c = make();
  ASSERT_FALSE(unowned->IsOwned());
  ASSERT_TRUE(((*c).*set)(unowned));
  EXPECT_EQ(c->type(), type);
  EXPECT_FALSE(unowned->IsValid()) << "ownership moved to the container";

  CefRefPtr<T> owned = ((*c).*get)();
  ASSERT_TRUE(owned);
  ASSERT_TRUE(owned->IsOwned());
  auto elsewhere = make();
  ASSERT_TRUE(((*elsewhere).*set)(owned));
  EXPECT_TRUE(owned->IsValid()) << "an owned value is copied and keeps its owner";
  EXPECT_TRUE(owned->IsOwned());
  EXPECT_FALSE(owned->IsSame(((*elsewhere).*get)()));
  EXPECT_TRUE(owned->IsEqual(((*elsewhere).*get)()));
  EXPECT_EQ(c->type(), type);
}

TEST_P(ContainerValueTest, ComplexSettersMoveAnUnownedValueAndCopyAnOwnedOne) {
  auto make = [this] { return this->make(); };
  {
    SCOPED_TRACE("binary");
    expectMovedOrCopied<CefBinaryValue>(make, CefBinaryValue::Create("ab", 2), VTYPE_BINARY, &Slots::setBinary,
                                        &Slots::binary);
  }
  {
    SCOPED_TRACE("dictionary");
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetInt("n", 1);
    expectMovedOrCopied<CefDictionaryValue>(make, d, VTYPE_DICTIONARY, &Slots::setDictionary, &Slots::dictionary);
  }
  {
    SCOPED_TRACE("list");
    CefRefPtr<CefListValue> l = CefListValue::Create();
    l->SetInt(0, 1);
    expectMovedOrCopied<CefListValue>(make, l, VTYPE_LIST, &Slots::setList, &Slots::list);
  }
}

// A CefValue's complex setters keep a reference and leave ownership as it was.
TEST_P(ContainerValueTest, CefValueSettersLeaveOwnershipAsItWas) {
  auto c = make();
  ASSERT_TRUE(c->setDictionary(CefDictionaryValue::Create()));
  CefRefPtr<CefDictionaryValue> view = c->dictionary();
  CefRefPtr<CefValue> v = CefValue::Create();
  ASSERT_TRUE(v->SetDictionary(view));
  EXPECT_TRUE(view->IsValid());
  EXPECT_TRUE(view->IsOwned());
  EXPECT_TRUE(v->IsOwned());
  v->GetDictionary()->SetInt("through", 2);
  EXPECT_EQ(c->dictionary()->GetInt("through"), 2);

  CefRefPtr<CefListValue> free = CefListValue::Create();
  ASSERT_TRUE(v->SetList(free));
  EXPECT_TRUE(free->IsValid());
  EXPECT_FALSE(free->IsOwned());
  EXPECT_FALSE(v->IsOwned());
  EXPECT_EQ(c->type(), VTYPE_DICTIONARY) << "letting go of the view leaves the container alone";
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerValueTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Dictionary" : "List");
                         });

TEST(ValuesTest, ProcessMessageCopyIsWritableAndSeparate) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("Ping");
  ASSERT_TRUE(m);
  EXPECT_FALSE(CefProcessMessage::Create(""));
  m->GetArgumentList()->SetInt(0, 1);
  CefRefPtr<CefProcessMessage> copy = m->Copy();
  EXPECT_EQ(copy->GetName().ToString(), "Ping");
  EXPECT_TRUE(copy->GetArgumentList()->IsEqual(m->GetArgumentList()));
  EXPECT_FALSE(copy->GetArgumentList()->IsSame(m->GetArgumentList()));
  EXPECT_FALSE(m->IsReadOnly());
  EXPECT_TRUE(m->IsValid());
}

struct JsonCase {
  const char* input;
  const char* written;  // null: the input does not parse
  int parser_options;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.input; }

class JsonTest : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonTest, ParsesAndWritesBack) {
  const JsonCase& c = GetParam();
  CefString error;
  CefRefPtr<CefValue> v =
      CefParseJSONAndReturnError(c.input, static_cast<cef_json_parser_options_t>(c.parser_options), error);
  if (!c.written) {
    EXPECT_FALSE(v);
    EXPECT_FALSE(error.empty());
    return;
  }
  ASSERT_TRUE(v) << error.ToString();
  EXPECT_EQ(CefWriteJSON(v, JSON_WRITER_DEFAULT).ToString(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonTest,
    ::testing::Values(JsonCase{R"({"b":[1,2.5,true,null],"a":"x<y\u00e9"})", "{\"a\":\"x\\u003Cy\xC3\xA9\",\"b\":[1,2.5,true,null]}", 0},
                      JsonCase{"[3000000000, 2.0, -0.5e1]", "[3000000000.0,2.0,-5.0]", 0},
                      JsonCase{"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\"", 0},
                      JsonCase{"[1,]", nullptr, 0}, JsonCase{"[1,]", "[1]", JSON_PARSER_ALLOW_TRAILING_COMMAS},
                      JsonCase{"{\"a\":1} x", nullptr, 0}, JsonCase{"[01]", nullptr, 0},
                      JsonCase{"\"tab\tinside\"", nullptr, 0}));

TEST(JsonWriter, OptionsAndMimeTypes) {
  CefRefPtr<CefValue> v = CefValue::Create();
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  const char bytes[] = "zz";
  d->SetBinary("bin", CefBinaryValue::Create(bytes, 2));
  d->SetDouble("d", 2);
  v->SetDictionary(d);
  EXPECT_EQ(CefWriteJSON(v, JSON_WRITER_DEFAULT).ToString(), "");  // binary cannot be written
  EXPECT_EQ(CefWriteJSON(v, static_cast<cef_json_writer_options_t>(JSON_WRITER_OMIT_BINARY_VALUES |
                                                                     JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION))
                .ToString(),
            "{\"d\":2}");
  EXPECT_EQ(CefWriteJSON(v, static_cast<cef_json_writer_options_t>(JSON_WRITER_OMIT_BINARY_VALUES |
                                                                     JSON_WRITER_PRETTY_PRINT))
                .ToString(),
            "{\n   \"d\": 2.0\n}\n");
  EXPECT_EQ(CefGetMimeType("HTML").ToString(), "text/html");
  EXPECT_EQ(CefGetMimeType("nope").ToString(), "");
}

}  // namespace

namespace {

class NoCommands : public CefMenuModelDelegate {
 public:
  void ExecuteCommand(CefRefPtr<CefMenuModel>, int, cef_event_flags_t) override {}
  IMPLEMENT_REFCOUNTING(NoCommands);
};

TEST(MenuAndDragTest, MenuModelEditsItsItems) {
  CefRefPtr<CefMenuModel> m = CefMenuModel::CreateMenuModel(new NoCommands());
  ASSERT_TRUE(m);
  m->AddItem(1, "Open");
  m->AddSeparator();
  m->AddRadioItem(2, "A", 7);
  m->AddRadioItem(3, "B", 7);
  CefRefPtr<CefMenuModel> sub = m->AddSubMenu(4, "More");
  ASSERT_TRUE(sub && sub->IsSubMenu());
  sub->AddCheckItem(5, "Check");
  EXPECT_EQ(m->GetCount(), 5u);
  EXPECT_EQ(m->GetIndexOf(3), 3);
  EXPECT_EQ(m->GetTypeAt(1), MENUITEMTYPE_SEPARATOR);
  EXPECT_TRUE(m->SetChecked(2, true));
  EXPECT_TRUE(m->SetChecked(3, true));  // radio: unchecks 2
  EXPECT_FALSE(m->IsChecked(2));
  EXPECT_FALSE(m->SetChecked(1, true));  // a command item cannot be checked
  EXPECT_TRUE(m->GetSubMenu(4)->SetChecked(5, true));
  EXPECT_TRUE(sub->IsChecked(5));
  EXPECT_TRUE(m->SetAccelerator(1, 'O', false, true, false));
  int key = 0;
  bool shift = true, ctrl = false, alt = true;
  EXPECT_TRUE(m->GetAccelerator(1, key, shift, ctrl, alt));
  EXPECT_EQ(key, 'O');
  EXPECT_TRUE(ctrl && !shift && !alt);
  EXPECT_TRUE(m->Remove(1));
  EXPECT_EQ(m->GetIndexOf(1), -1);
  EXPECT_EQ(m->GetLabel(4).ToString(), "More");
  EXPECT_FALSE(CefMenuModel::CreateMenuModel(nullptr));
}

TEST(MenuAndDragTest, DragDataCloneIsIndependent) {
  CefRefPtr<CefDragData> d = CefDragData::Create();
  ASSERT_TRUE(d);
  d->SetLinkURL("http://x/");
  d->AddFile("/tmp/a.txt", "a.txt");
  CefRefPtr<CefDragData> c = d->Clone();
  d->SetLinkURL("http://y/");
  EXPECT_TRUE(c->IsLink());
  EXPECT_EQ(c->GetLinkURL().ToString(), "http://x/");
  std::vector<CefString> names;
  EXPECT_TRUE(c->GetFileNames(names));
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].ToString(), "a.txt");
  EXPECT_FALSE(c->IsFragment());
}

}  // namespace
