// The binary, dictionary, list and generic value wrappers against the stand-in's values.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "browser_process.h"
#include "include/cef_process_message.h"
#include "include/cef_values.h"

namespace {

// The values' wrappers, made by their wrap factories (browser_process.h's wrappedBy).
XJSComPtr<IJSApiCefBinaryValue> wrapped(CefRefPtr<CefBinaryValue> v) { return wrappedBy(&wrapCefBinaryValue, v); }
XJSComPtr<IJSApiCefDictionaryValue> wrapped(CefRefPtr<CefDictionaryValue> v) {
  return wrappedBy(&wrapCefDictionaryValue, v);
}
XJSComPtr<IJSApiCefListValue> wrapped(CefRefPtr<CefListValue> v) { return wrappedBy(&wrapCefListValue, v); }
XJSComPtr<IJSApiCefValue> wrapped(CefRefPtr<CefValue> v) { return wrappedBy(&wrapCefValue, v); }

// The length comes from the string and not from a terminator, so embedded NULs survive. CEF copies
// the bytes, so a temporary argument is fine.
CefRefPtr<CefBinaryValue> bytesOf(const std::string& bytes) { return CefBinaryValue::Create(bytes.data(), bytes.size()); }

// All of a binary value's bytes, read through the host's interface.
std::string hostBytes(IJSApiCefBinaryValue* binary) {
  // A missing value becomes a marker text, so a failed comparison prints something readable and
  // the test doesn't dereference null.
  if (!binary) return "<none>";
  std::string bytes(binary->GetSize(), '\0');
  // GetData answers the number of bytes it copied. Anything but the full size counts as a short
  // read, so a partly filled string can't pass for the content.
  if (binary->GetData(&bytes[0], static_cast<uint32_t>(bytes.size()), 0) != bytes.size()) return "<short read>";
  return bytes;
}

// The counterpart of hostBytes on CEF's side. The copied count isn't checked here; a shorter read
// would show as trailing NULs, since the string starts out zero-filled.
std::string cefBytes(CefRefPtr<CefBinaryValue> binary) {
  if (!binary) return "<none>";
  std::string bytes(binary->GetSize(), '\0');
  binary->GetData(&bytes[0], bytes.size(), 0);
  return bytes;
}

// Both string classes are brought to UTF-8 in a std::string, so host and CEF texts can be compared
// with each other and with plain literals.
std::string text(const CefString& s) { return s.ToString(); }
std::string text(const QString& s) { return s.toStdString(); }

// A text beyond the basic plane and with an embedded NUL.
const QString kHostText = QString::fromUtf8("h\u00e9 \U0001F600") + QChar(0) + QString("tail");
// The NUL is appended as a string of length one, because building from a literal stops at its
// first NUL. In UTF-8 this makes 13 bytes: 8 for the first part with its accent and emoji, 1 for
// the NUL and 4 for the tail.
const std::string kHostTextUtf8 = std::string("h\u00e9 \U0001F600") + std::string(1, '\0') + "tail";

// One place that holds a value: an entry of a dictionary, an item of a list or a generic value.
// The host reaches it through the wrapper, CEF directly.
class Place {
 public:
  // Places are deleted through pointers to this base class, see allPlaces().
  virtual ~Place() = default;
  virtual const char* name() const = 0;

  // Through the host's interface. The dictionary offers no SetNull.
  virtual bool hasSetNull() const { return true; }
  // Each setter passes on the bool that the wrapper answers, so a test can tell a refused write
  // from an accepted one.
  virtual bool setNull() = 0;
  virtual bool setBool(bool v) = 0;
  virtual bool getBool() = 0;
  virtual bool setInt(int32_t v) = 0;
  virtual int32_t getInt() = 0;
  virtual bool setDouble(double v) = 0;
  virtual double getDouble() = 0;
  virtual bool setString(const QString& v) = 0;
  virtual QString getString() = 0;
  virtual bool setBinary(IJSApiCefBinaryValue* v) = 0;
  // S_OK doesn't promise an object: with nothing of the right type there, the call succeeds and
  // leaves *out as it was. Callers have to look at the pointer as well as the result. An object
  // that is handed out comes with a reference the caller must release.
  virtual HRESULT getBinary(IJSApiCefBinaryValue** out) = 0;
  virtual bool setDictionary(IJSApiCefDictionaryValue* v) = 0;
  virtual HRESULT getDictionary(IJSApiCefDictionaryValue** out) = 0;
  virtual bool setList(IJSApiCefListValue* v) = 0;
  virtual HRESULT getList(IJSApiCefListValue** out) = 0;
  virtual int32_t type() = 0;

  // Through CEF: the held value as CEF hands it out, and a write of a value that fill prepares.
  virtual CefRefPtr<CefValue> cefRead() = 0;
  // fill works on a CefValue whatever the place is, so one function per value type serves
  // dictionary, list and generic value alike.
  virtual void cefWrite(const std::function<void(CefValue&)>& fill) = 0;
};

// An entry of a dictionary (by key) or an item of a list (by index, past the end: CEF grows the
// list). The dictionary offers the host no SetNull.
template <class Host, class Cef, class HostKey, class CefKey>
class ContainerPlace : public Place {
  // Decides at compile time between the two containers; it picks the name and whether SetNull can
  // be called.
  static constexpr bool kIsList = std::is_same<Host, IJSApiCefListValue>::value;

 public:
  // The two keys must name the same entry, each in the type its own side uses: QString and
  // CefString for a dictionary, uint32_t and size_t for a list. With differing keys, a write on
  // one side would not be seen on the other.
  ContainerPlace(HostKey hostKey, CefKey cefKey) : hostKey_(hostKey), cefKey_(cefKey) {}
  const char* name() const override { return kIsList ? "list" : "dictionary"; }
  bool hasSetNull() const override { return kIsList; }
  bool setNull() override {
    // This has to be if constexpr: the dictionary interface has no SetNull, and only a discarded
    // branch of a template is left uncompiled. An ordinary if would break the build of
    // DictionaryPlace.
    if constexpr (kIsList) {
      return host_->SetNull(hostKey_);
    } else {
      return false;
    }
  }
  bool setBool(bool v) override { return host_->SetBool(hostKey_, v); }
  bool getBool() override { return host_->GetBool(hostKey_); }
  bool setInt(int32_t v) override { return host_->SetInt(hostKey_, v); }
  int32_t getInt() override { return host_->GetInt(hostKey_); }
  bool setDouble(double v) override { return host_->SetDouble(hostKey_, v); }
  double getDouble() override { return host_->GetDouble(hostKey_); }
  bool setString(const QString& v) override { return host_->SetString(hostKey_, v); }
  QString getString() override { return host_->GetString(hostKey_); }
  bool setBinary(IJSApiCefBinaryValue* v) override { return host_->SetBinary(hostKey_, v); }
  HRESULT getBinary(IJSApiCefBinaryValue** out) override { return host_->GetBinary(hostKey_, out); }
  bool setDictionary(IJSApiCefDictionaryValue* v) override { return host_->SetDictionary(hostKey_, v); }
  HRESULT getDictionary(IJSApiCefDictionaryValue** out) override { return host_->GetDictionary(hostKey_, out); }
  bool setList(IJSApiCefListValue* v) override { return host_->SetList(hostKey_, v); }
  HRESULT getList(IJSApiCefListValue** out) override { return host_->GetList(hostKey_, out); }
  int32_t type() override { return host_->GetType(hostKey_); }
  // Reads the container itself and not the wrapper, so a wrapper that merely remembered what it
  // was given would be found out.
  CefRefPtr<CefValue> cefRead() override { return cef_->GetValue(cefKey_); }
  // The value is prepared on its own and then replaces whatever the key held. A failed ASSERT
  // leaves only this function; the calling test goes on and fails at its next comparison.
  void cefWrite(const std::function<void(CefValue&)>& fill) override {
    CefRefPtr<CefValue> value = CefValue::Create();
    fill(*value);
    ASSERT_TRUE(cef_->SetValue(cefKey_, value));
  }

 private:
  const HostKey hostKey_;
  const CefKey cefKey_;
  // Must stay declared before host_: members are initialised in order of declaration, and host_
  // wraps this pointer.
  CefRefPtr<Cef> cef_ = Cef::Create();
  XJSComPtr<Host> host_ = wrapped(cef_);
};

using DictionaryPlace = ContainerPlace<IJSApiCefDictionaryValue, CefDictionaryValue, QString, CefString>;
using ListPlace = ContainerPlace<IJSApiCefListValue, CefListValue, uint32_t, size_t>;

// The value itself is the place here, so there is no key. hasSetNull() keeps the base's true,
// since the generic interface does offer SetNull.
class GenericPlace : public Place {
 public:
  const char* name() const override { return "generic value"; }
  bool setNull() override { return host_->SetNull(); }
  bool setBool(bool v) override { return host_->SetBool(v); }
  bool getBool() override { return host_->GetBool(); }
  bool setInt(int32_t v) override { return host_->SetInt(v); }
  int32_t getInt() override { return host_->GetInt(); }
  bool setDouble(double v) override { return host_->SetDouble(v); }
  double getDouble() override { return host_->GetDouble(); }
  bool setString(const QString& v) override { return host_->SetString(v); }
  QString getString() override { return host_->GetString(); }
  bool setBinary(IJSApiCefBinaryValue* v) override { return host_->SetBinary(v); }
  HRESULT getBinary(IJSApiCefBinaryValue** out) override { return host_->GetBinary(out); }
  bool setDictionary(IJSApiCefDictionaryValue* v) override { return host_->SetDictionary(v); }
  HRESULT getDictionary(IJSApiCefDictionaryValue** out) override { return host_->GetDictionary(out); }
  bool setList(IJSApiCefListValue* v) override { return host_->SetList(v); }
  HRESULT getList(IJSApiCefListValue** out) override { return host_->GetList(out); }
  int32_t type() override { return host_->GetType(); }
  // Returns the held object itself, so a value read earlier also shows later writes to this place.
  CefRefPtr<CefValue> cefRead() override { return cef_; }
  void cefWrite(const std::function<void(CefValue&)>& fill) override { fill(*cef_); }

 private:
  // Declared before host_ for the same reason as in ContainerPlace: the wrapper is made from it.
  CefRefPtr<CefValue> cef_ = CefValue::Create();
  XJSComPtr<IJSApiCefValue> host_ = wrapped(cef_);
};

// Each call builds new, empty places, so no test round sees what another one wrote.
std::vector<std::unique_ptr<Place>> allPlaces() {
  std::vector<std::unique_ptr<Place>> places;
  // The key has a letter outside ASCII, so an entry is found from both sides only if the wrapper
  // converts keys correctly.
  places.emplace_back(new DictionaryPlace(QString::fromUtf8("k\u00e9y"), CefString(u"k\u00e9y")));
  // Index 2 of an empty list: the first write grows the list to three items, and items 0 and 1
  // become null.
  places.emplace_back(new ListPlace(2, 2));
  places.emplace_back(new GenericPlace);
  return places;
}

// One value type: what the host sets and what CEF then reads, what CEF sets and what the host then
// reads, both as text.
struct TypeCase {
  const char* type;
  // The type expected after either direction, both from the wrapper's GetType and from CEF's.
  cef_value_type_t cefType;
  std::function<bool(Place&)> hostSets;
  std::function<std::string(CefValue&)> cefReads;
  // This and hostShouldRead are mostly different values, for example -2147483648 and 77 for the
  // int, so a leftover from the first direction doesn't pass as the result of the second.
  std::string cefShouldRead;
  std::function<void(CefValue&)> cefSets;
  std::function<std::string(Place&)> hostReads;
  std::string hostShouldRead;
};

std::string describe(HRESULT hr, IJSApiCefBinaryValue* binary) { return hr == S_OK ? hostBytes(binary) : "<failed>"; }

// The table is built on the first call and shared afterwards. Null has no content to read, so the
// host side compares the type number instead. Doubles are compared as std::to_string prints them,
// with six decimals: 2.5e-3 is "0.002500" on both sides. The smallest int is written as a
// subtraction because 2147483648 doesn't fit an int.
const std::vector<TypeCase>& typeCases() {
  static const std::vector<TypeCase> cases = {
      {"null", VTYPE_NULL, [](Place& p) { return p.setNull(); }, [](CefValue&) { return std::string("null"); },
       "null", [](CefValue& v) { v.SetNull(); }, [](Place& p) { return std::to_string(p.type()); },
       std::to_string(VTYPE_NULL)},
      {"bool", VTYPE_BOOL, [](Place& p) { return p.setBool(true); },
       [](CefValue& v) { return std::string(v.GetBool() ? "true" : "false"); }, "true",
       [](CefValue& v) { v.SetBool(true); }, [](Place& p) { return std::string(p.getBool() ? "true" : "false"); },
       "true"},
      {"int", VTYPE_INT, [](Place& p) { return p.setInt(-2147483647 - 1); },
       [](CefValue& v) { return std::to_string(v.GetInt()); }, "-2147483648", [](CefValue& v) { v.SetInt(77); },
       [](Place& p) { return std::to_string(p.getInt()); }, "77"},
      {"double", VTYPE_DOUBLE, [](Place& p) { return p.setDouble(2.5e-3); },
       [](CefValue& v) { return std::to_string(v.GetDouble()); }, std::to_string(2.5e-3),
       [](CefValue& v) { v.SetDouble(-1.25); }, [](Place& p) { return std::to_string(p.getDouble()); },
       std::to_string(-1.25)},
      {"string", VTYPE_STRING, [](Place& p) { return p.setString(kHostText); },
       [](CefValue& v) { return text(v.GetString()); }, kHostTextUtf8,
       [](CefValue& v) { v.SetString(CefString(u"cef \U0001F601")); },
       [](Place& p) { return text(p.getString()); }, "cef \U0001F601"},
      {"binary", VTYPE_BINARY, [](Place& p) { return p.setBinary(wrapped(bytesOf(std::string("a\0b", 3))).get()); },
       [](CefValue& v) { return cefBytes(v.GetBinary()); }, std::string("a\0b", 3),
       [](CefValue& v) { v.SetBinary(bytesOf("xyz")); },
       [](Place& p) {
         XJSComPtr<IJSApiCefBinaryValue> out;
         // The result is stored first, so that out is filled before out.get() is read. As
         // arguments of one call, the two could be evaluated in either order.
         HRESULT hr = p.getBinary(out.put());
         return describe(hr, out.get());
       },
       "xyz"},
      {"dictionary", VTYPE_DICTIONARY,
       [](Place& p) {
         // The dictionary has no owner yet, so the place takes it over instead of copying it. The
         // temporary wrapper lives until the setter returns; after that the place no longer needs
         // it.
         CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
         d->SetInt("inner", 5);
         return p.setDictionary(wrapped(d).get());
       },
       [](CefValue& v) { return v.GetDictionary() ? std::to_string(v.GetDictionary()->GetInt("inner")) : "<none>"; },
       "5",
       [](CefValue& v) {
         CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
         d->SetString("from", "cef");
         v.SetDictionary(d);
       },
       [](Place& p) {
         XJSComPtr<IJSApiCefDictionaryValue> out;
         // Both checks are needed: a getter that finds no dictionary still answers S_OK, and out
         // then stays empty.
         if (p.getDictionary(out.put()) != S_OK || !out) return std::string("<none>");
         return text(out->GetString("from"));
       },
       "cef"},
      {"list", VTYPE_LIST,
       [](Place& p) {
         CefRefPtr<CefListValue> l = CefListValue::Create();
         // Writing item 1 of an empty list also creates item 0, so CEF then reads a size of 2 and
         // the expected text is "2 second".
         l->SetString(1, "second");
         return p.setList(wrapped(l).get());
       },
       [](CefValue& v) {
         return v.GetList() ? std::to_string(v.GetList()->GetSize()) + " " + text(v.GetList()->GetString(1)) : "<none>";
       },
       "2 second",
       [](CefValue& v) {
         CefRefPtr<CefListValue> l = CefListValue::Create();
         // One item at index 0, so the host should read "1 0.500000".
         l->SetDouble(0, 0.5);
         v.SetList(l);
       },
       [](Place& p) {
         XJSComPtr<IJSApiCefListValue> out;
         if (p.getList(out.put()) != S_OK || !out) return std::string("<none>");
         return std::to_string(out->GetSize()) + " " + std::to_string(out->GetDouble(0));
       },
       "1 " + std::to_string(0.5)},
  };
  return cases;
}

// Runs eight types through three places, less null in a dictionary, which makes 23 rounds. Each
// round first writes through the host and reads through CEF, then the other way about in the same
// place.
TEST(ValuesWrapperTest, EveryTypeCrossesEveryPlaceBothWays) {
  for (const TypeCase& c : typeCases()) {
    for (auto& place : allPlaces()) {
      SCOPED_TRACE(std::string(c.type) + " in a " + place->name());
      if (c.cefType == VTYPE_NULL && !place->hasSetNull()) continue;
      // ASSERT ends the whole test here, because the reads that follow mean nothing if the write
      // was refused.
      ASSERT_TRUE(c.hostSets(*place));
      EXPECT_EQ(place->type(), c.cefType);
      CefRefPtr<CefValue> seen = place->cefRead();
      // Checked before the dereference below: a container could answer null for a key it doesn't
      // have.
      ASSERT_TRUE(seen);
      EXPECT_EQ(seen->GetType(), c.cefType);
      EXPECT_EQ(c.cefReads(*seen), c.cefShouldRead);

      // Start again from another type, so that the host's read shows CEF's write.
      place->cefWrite([](CefValue& v) { v.SetInt(1); });
      place->cefWrite(c.cefSets);
      EXPECT_EQ(place->type(), c.cefType);
      EXPECT_EQ(c.hostReads(*place), c.hostShouldRead);
    }
  }
}

TEST(ValuesWrapperTest, ObjectGettersOfAnotherTypeOrNothingWriteNothing) {
  for (auto& place : allPlaces()) {
    for (bool empty : {true, false}) {
      SCOPED_TRACE(std::string(place->name()) + (empty ? ", nothing there" : ", an int there"));
      if (!empty) {
        // An int is neither binary, dictionary nor list, so all three getters meet a value of
        // another type.
        ASSERT_TRUE(place->setInt(3));
      }
      // Raw pointers on purpose: they start with a marker that shows whether the getter wrote to
      // them. The marker isn't an object, so a smart pointer must not hold it and release it.
      IJSApiCefBinaryValue* binary = untouched<IJSApiCefBinaryValue>();
      IJSApiCefDictionaryValue* dictionary = untouched<IJSApiCefDictionaryValue>();
      IJSApiCefListValue* list = untouched<IJSApiCefListValue>();
      // Success together with an unwritten pointer is the contract checked here. A host that
      // doesn't preset its pointer can't tell from the result whether it received an object.
      EXPECT_EQ(place->getBinary(&binary), S_OK);
      EXPECT_EQ(place->getDictionary(&dictionary), S_OK);
      EXPECT_EQ(place->getList(&list), S_OK);
      EXPECT_EQ(binary, untouched<IJSApiCefBinaryValue>());
      EXPECT_EQ(dictionary, untouched<IJSApiCefDictionaryValue>());
      EXPECT_EQ(list, untouched<IJSApiCefListValue>());
    }
  }
}

TEST(ValuesWrapperTest, MissingEntriesAnswerCefsEmptyValues) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(dictionary);
  EXPECT_EQ(d->GetType("missing"), 0) << "CEF's invalid type";
  EXPECT_FALSE(d->HasKey("missing"));
  EXPECT_FALSE(d->Remove("missing"));
  // Qt compares a null and an empty string as equal, so this asks only that there is no text.
  EXPECT_EQ(d->GetString("missing"), QString());

  CefRefPtr<CefListValue> list = CefListValue::Create();
  // The list has one item, so index 5 below lies past its end and index 0 is the one that exists.
  list->SetInt(0, 1);
  XJSComPtr<IJSApiCefListValue> l = wrapped(list);
  EXPECT_EQ(l->GetType(5), 0);
  EXPECT_FALSE(l->Remove(5));
  IJSApiCefValue* value = untouched<IJSApiCefValue>();
  // Past the end, GetValue follows the same rule as the other object getters: S_OK, and the
  // pointer keeps its marker.
  EXPECT_EQ(l->GetValue(5, &value), S_OK);
  EXPECT_EQ(value, untouched<IJSApiCefValue>());
  EXPECT_EQ(l->GetValue(0, &value), S_OK);
  // If the marker were still there, the calls below would go through a pointer to no object, so
  // the test must stop here.
  ASSERT_NE(value, untouched<IJSApiCefValue>());
  EXPECT_EQ(value->GetInt(), 1);
  // The raw pointer owns the reference it was given. A count of 0 after one Release shows that the
  // getter handed out exactly one; value must not be used after this.
  EXPECT_EQ(value->Release(), 0u);
}

TEST(ValuesWrapperTest, AnEmptyKeyIsAKeyOfItsOwn) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(dictionary);
  // Written with a null QString and read back below with an empty one: both have to reach CEF as
  // the same key, so the size stays at 1.
  ASSERT_TRUE(d->SetInt(QString(), 4));
  EXPECT_TRUE(dictionary->HasKey(CefString()));
  EXPECT_EQ(dictionary->GetInt(""), 4);
  EXPECT_EQ(d->GetInt(""), 4);
  EXPECT_EQ(d->GetSize(), 1u);
}

TEST(ValuesWrapperTest, GetKeysAppendsToWhatTheVectorHolds) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetInt("b", 1);
  dictionary->SetInt(CefString(u"\u00e4"), 2);
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(dictionary);
  // One key is already there and the dictionary has two, so three are expected, with the old one
  // still in front.
  std::vector<QString> keys = {"old"};
  ASSERT_TRUE(d->GetKeys(&keys));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], "old");
  // The expected order is taken from CEF's own list and not written out, so the test asks only
  // that the wrapper keeps CEF's order.
  CefDictionaryValue::KeyList cefKeys;
  dictionary->GetKeys(cefKeys);
  ASSERT_EQ(cefKeys.size(), 2u);
  EXPECT_EQ(text(keys[1]), text(cefKeys[0]));
  EXPECT_EQ(text(keys[2]), text(cefKeys[1]));
  EXPECT_FALSE(d->GetKeys(nullptr)) << "no vector to append to";
}

TEST(ValuesWrapperTest, SizesClearAndRemove) {
  CefRefPtr<CefListValue> list = CefListValue::Create();
  XJSComPtr<IJSApiCefListValue> l = wrapped(list);
  ASSERT_TRUE(l->SetSize(3));
  EXPECT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(l->GetType(2), VTYPE_NULL) << "new items are null";
  list->SetString(1, "b");
  // Removing an item moves the later ones down: "b" goes from index 1 to index 0, and the size
  // drops from 3 to 2.
  ASSERT_TRUE(l->Remove(0));
  EXPECT_EQ(list->GetString(0).ToString(), "b");
  EXPECT_EQ(l->GetSize(), 2u);
  ASSERT_TRUE(l->Clear());
  EXPECT_EQ(list->GetSize(), 0u);

  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  // Filled through CEF and emptied through the wrapper, so each side has to see what the other
  // did.
  dictionary->SetInt("a", 1);
  dictionary->SetInt("b", 2);
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(dictionary);
  EXPECT_EQ(d->GetSize(), 2u);
  ASSERT_TRUE(d->Remove("a"));
  EXPECT_FALSE(dictionary->HasKey("a"));
  EXPECT_TRUE(d->HasKey("b"));
  ASSERT_TRUE(d->Clear());
  EXPECT_EQ(dictionary->GetSize(), 0u);
}

TEST(ValuesWrapperTest, BinaryDataIsReadFromAnOffsetIntoABuffer) {
  CefRefPtr<CefBinaryValue> binary = bytesOf("abcdef");
  XJSComPtr<IJSApiCefBinaryValue> b = wrapped(binary);
  EXPECT_TRUE(b->IsValid());
  // A binary value made on its own belongs to no container, so it is valid without being owned.
  EXPECT_FALSE(b->IsOwned());
  EXPECT_EQ(b->GetSize(), 6u);
  struct Read {
    uint32_t bufferSize, offset;
    // The smaller of the buffer size and what is left after the offset, or 0 when the offset is at
    // or past the end. A buffer of 10 from offset 4 of the 6 bytes gets 6 - 4 = 2, "ef".
    uint32_t copied;
    std::string bytes;
  };
  for (const Read& r : {Read{6, 0, 6, "abcdef"}, Read{3, 2, 3, "cde"}, Read{10, 4, 2, "ef"}, Read{4, 6, 0, ""},
                        Read{4, 100, 0, ""}}) {
    SCOPED_TRACE(std::to_string(r.bufferSize) + " from " + std::to_string(r.offset));
    // Larger than the largest bufferSize of 10, so the check at buffer[r.copied] stays inside. It
    // has to be zero-filled, because that check looks for a byte that is still 0: after reading 3
    // from offset 2, an 'f' in buffer[3] would mean one byte too many.
    char buffer[16] = {};
    EXPECT_EQ(b->GetData(buffer, r.bufferSize, r.offset), r.copied);
    EXPECT_EQ(std::string(buffer, r.copied), r.bytes);
    EXPECT_EQ(buffer[r.copied], '\0') << "nothing written past the bytes copied";
  }
  // Without a buffer nothing is copied, and the answer is 0 even though a size was given.
  EXPECT_EQ(b->GetData(nullptr, 6, 0), 0u);
}

TEST(ValuesWrapperTest, CopiesAreEqualButNotTheSame) {
  CefRefPtr<CefBinaryValue> binary = bytesOf("abc");
  XJSComPtr<IJSApiCefBinaryValue> b = wrapped(binary);
  XJSComPtr<IJSApiCefBinaryValue> binaryCopy;
  ASSERT_EQ(b->Copy(binaryCopy.put()), S_OK);
  ASSERT_TRUE(binaryCopy);
  // The copy's wrapper has one holder, the smart pointer; a count of 2 would mean that Copy kept a
  // reference it should have handed over.
  EXPECT_EQ(countOf(binaryCopy.get()), 1u);
  // IsEqual compares the contents, IsSame whether both wrappers stand for the same underlying
  // data. A copy passes the first and fails the second.
  EXPECT_TRUE(b->IsEqual(binaryCopy.get()));
  EXPECT_FALSE(b->IsSame(binaryCopy.get()));
  EXPECT_TRUE(b->IsSame(wrapped(binary).get())) << "another wrapper of the same value";
  EXPECT_EQ(hostBytes(binaryCopy.get()), "abc");

  CefRefPtr<CefListValue> list = CefListValue::Create();
  list->SetInt(0, 1);
  XJSComPtr<IJSApiCefListValue> l = wrapped(list);
  XJSComPtr<IJSApiCefListValue> listCopy;
  ASSERT_EQ(l->Copy(listCopy.put()), S_OK);
  ASSERT_TRUE(listCopy);
  EXPECT_TRUE(l->IsEqual(listCopy.get()));
  EXPECT_FALSE(l->IsSame(listCopy.get()));
  EXPECT_FALSE(listCopy->IsOwned());
  // Changing only the copy shows that the data is separate: the original still reads 1, and the
  // two are no longer equal.
  ASSERT_TRUE(listCopy->SetInt(0, 2));
  EXPECT_EQ(list->GetInt(0), 1) << "the copy has data of its own";
  EXPECT_FALSE(l->IsEqual(listCopy.get()));

  CefRefPtr<CefValue> value = CefValue::Create();
  value->SetString("s");
  XJSComPtr<IJSApiCefValue> v = wrapped(value);
  XJSComPtr<IJSApiCefValue> valueCopy;
  ASSERT_EQ(v->Copy(valueCopy.put()), S_OK);
  ASSERT_TRUE(valueCopy);
  EXPECT_TRUE(v->IsEqual(valueCopy.get()));
  EXPECT_FALSE(v->IsSame(valueCopy.get()));
  EXPECT_TRUE(v->IsSame(wrapped(value).get()));
}

TEST(ValuesWrapperTest, DictionaryCopyCanDropEmptyChildren) {
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  dictionary->SetDictionary("emptyDictionary", CefDictionaryValue::Create());
  dictionary->SetList("emptyList", CefListValue::Create());
  dictionary->SetInt("n", 1);
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(dictionary);
  // Both runs copy the same source, so the second also relies on the first having left it
  // unchanged.
  for (bool exclude : {false, true}) {
    SCOPED_TRACE(exclude ? "excluding" : "keeping");
    XJSComPtr<IJSApiCefDictionaryValue> copy;
    ASSERT_EQ(d->Copy(exclude, copy.put()), S_OK);
    ASSERT_TRUE(copy);
    // Of the three entries two are empty containers, so 1 is left when these are excluded and 3
    // otherwise.
    EXPECT_EQ(copy->GetSize(), exclude ? 1u : 3u);
    EXPECT_EQ(copy->HasKey("emptyList"), !exclude);
    EXPECT_EQ(copy->HasKey("emptyDictionary"), !exclude);
    EXPECT_EQ(copy->GetInt("n"), 1);
    // Back to the CEF value behind the wrapper, so that the comparison with the source is made by
    // CEF and not by the wrapper's own IsSame and IsEqual.
    CefRefPtr<CefDictionaryValue> copied = unwrapCefDictionaryValue(copy.get());
    ASSERT_TRUE(copied);
    EXPECT_FALSE(copied->IsSame(dictionary));
    EXPECT_EQ(copied->IsEqual(dictionary), !exclude);
  }
}

// A child handed out by its parent is a view into it: what changes through the child's wrapper
// changes the parent, and the view ends when the child leaves the parent.
TEST(ValuesWrapperTest, ChildrenAreViewsIntoTheirParent) {
  CefRefPtr<CefDictionaryValue> root = CefDictionaryValue::Create();
  XJSComPtr<IJSApiCefDictionaryValue> r = wrapped(root);
  CefRefPtr<CefDictionaryValue> fresh = CefDictionaryValue::Create();
  XJSComPtr<IJSApiCefDictionaryValue> freshWrapper = wrapped(fresh);
  ASSERT_TRUE(r->SetDictionary("child", freshWrapper.get()));
  EXPECT_FALSE(freshWrapper->IsValid()) << "an unowned dictionary moves into its new parent";
  // The old wrapper still exists and may be called, but it no longer reaches the data, so its
  // write is refused and doesn't end up in the root.
  EXPECT_FALSE(freshWrapper->SetInt("late", 1));

  XJSComPtr<IJSApiCefDictionaryValue> child;
  // The moved dictionary has to be fetched from its new parent; freshWrapper can't be used for it
  // any longer.
  ASSERT_EQ(r->GetDictionary("child", child.put()), S_OK);
  ASSERT_TRUE(child);
  ASSERT_TRUE(child->SetInt("n", 5));
  EXPECT_EQ(root->GetDictionary("child")->GetInt("n"), 5);
  EXPECT_TRUE(unwrapCefDictionaryValue(child.get())->IsOwned());

  CefRefPtr<CefListValue> items = CefListValue::Create();
  ASSERT_TRUE(r->SetList("items", wrapped(items).get()));
  XJSComPtr<IJSApiCefListValue> itemsView;
  ASSERT_EQ(r->GetList("items", itemsView.put()), S_OK);
  ASSERT_TRUE(itemsView);
  EXPECT_TRUE(itemsView->IsOwned());
  // Item 0 of an empty list: the write through the view also makes the parent's list grow.
  ASSERT_TRUE(itemsView->SetString(0, "through the view"));
  EXPECT_EQ(root->GetList("items")->GetString(0).ToString(), "through the view");

  // Through a list's GetValue a simple item comes as a copy, a complex one as a reference in place.
  ASSERT_TRUE(itemsView->SetDictionary(1, wrapped(CefDictionaryValue::Create()).get()));
  XJSComPtr<IJSApiCefValue> simpleItem;
  ASSERT_EQ(itemsView->GetValue(0, simpleItem.put()), S_OK);
  ASSERT_TRUE(simpleItem);
  EXPECT_FALSE(simpleItem->IsOwned());
  // Sets the copy to an int, while the item in the list remains the string written before.
  ASSERT_TRUE(simpleItem->SetInt(9));
  EXPECT_EQ(root->GetList("items")->GetType(0), VTYPE_STRING) << "a value's setter leaves its container alone";
  XJSComPtr<IJSApiCefValue> complexItem;
  ASSERT_EQ(itemsView->GetValue(1, complexItem.put()), S_OK);
  ASSERT_TRUE(complexItem);
  EXPECT_TRUE(complexItem->IsOwned());
  XJSComPtr<IJSApiCefDictionaryValue> inPlace;
  // Two steps down, from the generic value to the dictionary it refers to. The write of 7 still
  // has to arrive in the root's list, so neither step may make a copy.
  ASSERT_EQ(complexItem->GetDictionary(inPlace.put()), S_OK);
  ASSERT_TRUE(inPlace);
  ASSERT_TRUE(inPlace->SetInt("deep", 7));
  EXPECT_EQ(root->GetList("items")->GetDictionary(1)->GetInt("deep"), 7);

  ASSERT_TRUE(r->Remove("child"));
  EXPECT_FALSE(child->IsValid());
  EXPECT_FALSE(child->SetInt("n", 6));
  EXPECT_EQ(child->GetSize(), 0u);
  // Removing one child ends only that child's view; its sibling goes on working.
  EXPECT_TRUE(itemsView->IsValid());
  // The root is held twice, by its wrapper and by the CEF pointer, and both have to let go before
  // it is destroyed. A view doesn't keep its parent alive.
  r.reset();
  root = nullptr;
  EXPECT_FALSE(itemsView->IsValid()) << "the parent is gone";
}

TEST(ValuesWrapperTest, AnOwnedChildIsCopiedIntoAnotherParent) {
  CefRefPtr<CefListValue> first = CefListValue::Create();
  first->SetDictionary(0, CefDictionaryValue::Create());
  XJSComPtr<IJSApiCefDictionaryValue> owned;
  // The temporary wrapper of the list is gone after this line. The child stays valid because first
  // still holds the list itself.
  ASSERT_EQ(wrapped(first)->GetDictionary(0, owned.put()), S_OK);
  ASSERT_TRUE(owned);
  ASSERT_TRUE(owned->SetBool("flag", true));

  CefRefPtr<CefDictionaryValue> second = CefDictionaryValue::Create();
  ASSERT_TRUE(wrapped(second)->SetDictionary("copy", owned.get()));
  EXPECT_TRUE(owned->IsValid()) << "a value owned elsewhere stays where it is";
  // Changed only after the second parent has its copy, so the two must now differ: true in second,
  // false in first.
  ASSERT_TRUE(owned->SetBool("flag", false));
  EXPECT_TRUE(second->GetDictionary("copy")->GetBool("flag"));
  EXPECT_FALSE(first->GetDictionary(0)->GetBool("flag"));
}

TEST(ValuesWrapperTest, AGenericValueHandsOutTheObjectItHolds) {
  CefRefPtr<CefValue> value = CefValue::Create();
  XJSComPtr<IJSApiCefValue> v = wrapped(value);
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  ASSERT_TRUE(v->SetDictionary(wrapped(dictionary).get()));
  // The same object and not an equal one: a generic value refers to the dictionary it is given and
  // doesn't take it over.
  EXPECT_EQ(value->GetDictionary().get(), dictionary.get());
  XJSComPtr<IJSApiCefDictionaryValue> held;
  ASSERT_EQ(v->GetDictionary(held.put()), S_OK);
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->SetInt("seen", 3));
  EXPECT_EQ(dictionary->GetInt("seen"), 3);
  EXPECT_FALSE(v->IsOwned());

  // Into a list through SetValue: the list takes the dictionary, the value follows it there.
  CefRefPtr<CefListValue> list = CefListValue::Create();
  XJSComPtr<IJSApiCefListValue> l = wrapped(list);
  ASSERT_TRUE(l->SetValue(0, v.get()));
  EXPECT_TRUE(v->IsOwned());
  // The dictionary is fetched anew, since it now lives in the list; the write of 4 has to show up
  // there.
  ASSERT_EQ(v->GetDictionary(held.put()), S_OK);
  ASSERT_TRUE(held->SetInt("after", 4));
  EXPECT_EQ(list->GetDictionary(0)->GetInt("after"), 4);
  // The value lets go of the dictionary and becomes an int by itself. Item 0 of the list stays a
  // dictionary, and no item is added.
  ASSERT_TRUE(v->SetInt(8));
  EXPECT_EQ(list->GetType(0), VTYPE_DICTIONARY);
  EXPECT_EQ(l->GetSize(), 1u);
}

// Object arguments that are not wrappers of the right class reach CEF as null: each setter
// answers CEF's false and the place keeps what it held.
TEST(ValuesWrapperTest, ForeignAndNullArgumentsReachCefAsNull) {
  // The host's own implementations of the interfaces, which have no CEF value behind them. They
  // live on the stack, so a wrapper that released one reference too many or kept one would do
  // harm; the counts are checked at the end.
  TestHostBinaryValue hostBinary;
  TestHostDictionaryValue hostDictionary;
  TestHostListValue hostList;
  TestHostValue hostValue;
  // Held outside the loop because the argument table stores plain pointers that own nothing.
  XJSComPtr<IJSApiCefListValue> listWrapper = wrapped(CefListValue::Create());
  XJSComPtr<IJSApiCefDictionaryValue> dictionaryWrapper = wrapped(CefDictionaryValue::Create());
  struct Argument {
    const char* what;
    IJSApiCefBinaryValue* binary;
    IJSApiCefDictionaryValue* dictionary;
    IJSApiCefListValue* list;
    IJSApiCefValue* value;
  };
  const Argument arguments[] = {
      {"null", nullptr, nullptr, nullptr, nullptr},
      {"the host's own object", &hostBinary, &hostDictionary, &hostList, &hostValue},
      // Another class's wrapper in the argument's place.
      {"another class's wrapper", reinterpret_cast<IJSApiCefBinaryValue*>(listWrapper.get()),
       reinterpret_cast<IJSApiCefDictionaryValue*>(listWrapper.get()),
       reinterpret_cast<IJSApiCefListValue*>(dictionaryWrapper.get()),
       reinterpret_cast<IJSApiCefValue*>(listWrapper.get())},
  };
  for (const Argument& a : arguments) {
    for (auto& place : allPlaces()) {
      SCOPED_TRACE(std::string(a.what) + " into a " + place->name());
      // Puts a known value there first, so that a refused setter which cleared or replaced it
      // anyway would be noticed.
      ASSERT_TRUE(place->setInt(6));
      EXPECT_FALSE(place->setBinary(a.binary));
      EXPECT_FALSE(place->setDictionary(a.dictionary));
      EXPECT_FALSE(place->setList(a.list));
      EXPECT_EQ(place->type(), VTYPE_INT);
      EXPECT_EQ(place->getInt(), 6);
    }
    SCOPED_TRACE(a.what);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    XJSComPtr<IJSApiCefListValue> l = wrapped(list);
    EXPECT_FALSE(l->SetValue(0, a.value));
    // A refused write at index 0 must not make the empty list grow either.
    EXPECT_EQ(list->GetSize(), 0u);
    EXPECT_FALSE(l->IsSame(a.list));
    EXPECT_FALSE(l->IsEqual(a.list));
    XJSComPtr<IJSApiCefBinaryValue> b = wrapped(bytesOf("b"));
    EXPECT_FALSE(b->IsSame(a.binary));
    EXPECT_FALSE(b->IsEqual(a.binary));
    XJSComPtr<IJSApiCefValue> v = wrapped(CefValue::Create());
    EXPECT_FALSE(v->IsSame(a.value));
    EXPECT_FALSE(v->IsEqual(a.value));
  }
  // The count is still the initial 1 after all the calls: no wrapper kept a reference to a host
  // object or released one it didn't have.
  for (ULONG refs : {hostBinary.refs(), hostDictionary.refs(), hostList.refs(), hostValue.refs()})
    EXPECT_EQ(refs, 1u) << "host objects stay borrowed";
  EXPECT_EQ(countOf(listWrapper.get()), 1u);
  EXPECT_EQ(countOf(dictionaryWrapper.get()), 1u);
}

// Invalid values answer as CEF does, and their object results write nothing.
TEST(ValuesWrapperTest, InvalidValuesAnswerCefsEmptyValues) {
  CefRefPtr<CefDictionaryValue> moved = CefDictionaryValue::Create();
  moved->SetInt("n", 1);
  CefRefPtr<CefListValue> movedList = CefListValue::Create();
  movedList->SetInt(0, 1);
  CefRefPtr<CefDictionaryValue> parent = CefDictionaryValue::Create();
  // From here on the parent owns the data, and the pointers moved and movedList refer to values
  // that are no longer valid.
  ASSERT_TRUE(parent->SetDictionary("d", moved));
  ASSERT_TRUE(parent->SetList("l", movedList));

  // Wrapping succeeds for an invalid value too; it is the later calls that answer with empty
  // results.
  XJSComPtr<IJSApiCefDictionaryValue> d = wrapped(moved);
  EXPECT_FALSE(d->IsValid());
  EXPECT_EQ(d->GetSize(), 0u);
  // 0 although 1 was stored, because the entry is now reached only through the parent.
  EXPECT_EQ(d->GetInt("n"), 0);
  EXPECT_FALSE(d->Clear());
  std::vector<QString> keys;
  EXPECT_FALSE(d->GetKeys(&keys));
  EXPECT_TRUE(keys.empty());
  IJSApiCefDictionaryValue* dictionaryCopy = untouched<IJSApiCefDictionaryValue>();
  // There is nothing to copy, yet the call answers S_OK and leaves the pointer alone, like the
  // getters do.
  EXPECT_EQ(d->Copy(false, &dictionaryCopy), S_OK);
  EXPECT_EQ(dictionaryCopy, untouched<IJSApiCefDictionaryValue>());

  XJSComPtr<IJSApiCefListValue> l = wrapped(movedList);
  EXPECT_FALSE(l->IsValid());
  EXPECT_FALSE(l->IsOwned());
  EXPECT_FALSE(l->SetInt(0, 2));
  EXPECT_FALSE(l->SetSize(4));
  IJSApiCefListValue* listCopy = untouched<IJSApiCefListValue>();
  EXPECT_EQ(l->Copy(&listCopy), S_OK);
  EXPECT_EQ(listCopy, untouched<IJSApiCefListValue>());

  // A generic value whose dictionary moved elsewhere is invalid too.
  CefRefPtr<CefValue> value = CefValue::Create();
  CefRefPtr<CefDictionaryValue> held = CefDictionaryValue::Create();
  value->SetDictionary(held);
  // The temporary list takes the dictionary and is destroyed at the end of this line, so the value
  // is left referring to a dictionary that is gone.
  ASSERT_TRUE(CefListValue::Create()->SetDictionary(0, held));
  XJSComPtr<IJSApiCefValue> v = wrapped(value);
  EXPECT_FALSE(v->IsValid());
  IJSApiCefValue* valueCopy = untouched<IJSApiCefValue>();
  EXPECT_EQ(v->Copy(&valueCopy), S_OK);
  EXPECT_EQ(valueCopy, untouched<IJSApiCefValue>());
  // An int needs nothing from the lost dictionary, so setting it makes the value valid again.
  EXPECT_TRUE(v->SetInt(1)) << "a generic value may be set again";
  EXPECT_TRUE(v->IsValid());
}

// The arguments of a message from a render process are read-only, and so is what they hand out.
class ReadOnlyValuesTest : public BrowserProcess {};

TEST_F(ReadOnlyValuesTest, SettersAnswerFalseAndChangeNothing) {
  CefRefPtr<CefBrowser> browser = open("http://start.test/");
  ASSERT_TRUE(browser);
  CefRefPtr<CefProcessMessage> sent = CefProcessMessage::Create("values");
  // The list of a message one has created can still be written. It is filled with one simple item
  // and three object items before sending; the received list is the read-only one.
  CefRefPtr<CefListValue> args = sent->GetArgumentList();
  args->SetInt(0, 1);
  CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
  inner->SetString("k", "v");
  args->SetDictionary(1, inner);
  CefRefPtr<CefListValue> nested = CefListValue::Create();
  nested->SetInt(0, 3);
  args->SetList(2, nested);
  args->SetBinary(3, bytesOf("bin"));
  ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(browser->GetIdentifier(),
                                                           browser->GetMainFrame()->GetIdentifier(), sent));
  pump();
  // Looked at only after pump() has run. Stopping here matters, because the next line takes the
  // first message without a check.
  ASSERT_EQ(client_->received.size(), 1u);
  CefRefPtr<CefListValue> received = client_->received[0]->GetArgumentList();
  XJSComPtr<IJSApiCefListValue> l = wrapped(received);
  ASSERT_TRUE(l->IsReadOnly());
  // A separate copy taken before the write attempts, which serves as the reference for the
  // comparison at the end.
  CefRefPtr<CefListValue> before = received->Copy();

  XJSComPtr<IJSApiCefValue> simple;
  ASSERT_EQ(l->GetValue(0, simple.put()), S_OK);
  ASSERT_TRUE(simple);
  EXPECT_FALSE(simple->IsReadOnly()) << "simple data comes as a copy of its own";
  // The copy can be written although its list is read-only, and it is used below as a valid
  // argument for SetValue. A refusal there is then due to the list and not to the argument.
  EXPECT_TRUE(simple->SetInt(2));

  XJSComPtr<IJSApiCefDictionaryValue> d;
  ASSERT_EQ(l->GetDictionary(1, d.put()), S_OK);
  ASSERT_TRUE(d);
  XJSComPtr<IJSApiCefListValue> n;
  ASSERT_EQ(l->GetList(2, n.put()), S_OK);
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->IsReadOnly());
  XJSComPtr<IJSApiCefBinaryValue> b;
  ASSERT_EQ(l->GetBinary(3, b.put()), S_OK);
  EXPECT_EQ(hostBytes(b.get()), "bin");

  // Each entry is a write that would succeed on a list or dictionary of one's own. The lambdas
  // capture by reference and run while the test's locals are alive. The child entries show that
  // being read-only carries over to what the list hands out.
  const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
      {"list SetInt", [&] { return l->SetInt(0, 5); }},
      {"list SetNull", [&] { return l->SetNull(0); }},
      {"list SetString", [&] { return l->SetString(4, "new"); }},
      {"list SetValue", [&] { return l->SetValue(0, simple.get()); }},
      {"list SetBinary", [&] { return l->SetBinary(0, wrapped(bytesOf("x")).get()); }},
      {"list SetDictionary", [&] { return l->SetDictionary(0, wrapped(CefDictionaryValue::Create()).get()); }},
      {"list SetList", [&] { return l->SetList(0, wrapped(CefListValue::Create()).get()); }},
      {"list SetSize", [&] { return l->SetSize(1); }},
      {"list Remove", [&] { return l->Remove(0); }},
      {"list Clear", [&] { return l->Clear(); }},
      {"child dictionary SetString", [&] { return d->SetString("k", "w"); }},
      {"child dictionary SetBool", [&] { return d->SetBool("b", true); }},
      {"child dictionary Remove", [&] { return d->Remove("k"); }},
      {"child dictionary Clear", [&] { return d->Clear(); }},
      {"child list SetDouble", [&] { return n->SetDouble(0, 1.5); }},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.first);
    EXPECT_FALSE(write.second());
  }
  // One comparison after all the attempts also catches a setter that answered false and wrote all
  // the same.
  EXPECT_TRUE(received->IsEqual(before)) << "nothing changed";
  // The child's view is still valid and keeps its text after the refused SetString, Remove and
  // Clear.
  EXPECT_EQ(d->GetString("k"), "v");
}

}  // namespace
