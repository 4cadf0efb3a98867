// Render init data as the render process hands it on: a new browser's extra-info dictionary, built from
// the bytes as any dictionary the browser side could deliver, reaches the host's render handler through
// the library's render-process handler, and the host reads it through the library's value wrappers
// entry by entry into its items, as the written format says (this target's reader is the host's, bounded
// by what the list holds). Besides not faulting anywhere on that path: items that read back in their
// one written form go through the library's writer again, which must give the very entries read.
//
// Input: one byte of shape (bits 0-1: 0 the list under "JSAPI_RENDER_INIT_KEY", 1 a string there, 2
// the list under another key, 3 no dictionary; bit 2: one more key beside it), then entries, each an
// operation byte (its value modulo 8) and its fields, to the end of the input:
//   0 int: 4 bytes, little-endian      1 a type code of the format: 1 byte, an index into kTypeCodes
//   2 int: 1 byte, signed              3 double: 8 bytes
//   4 bool: 1 byte, its lowest bit     5 string: 1 byte n, then n UTF-16 code units, little-endian
//   6 another kind of value: 1 byte (null, binary, dictionary, list)
//   7 string: 1 byte n, then n Latin-1 characters
// "fuzz_render_init_data --write-seeds <folder>" writes the seeds: lists the library's writer made of
// host records, in this input form.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <QString>

#include "bridge/wrapper_factories.h"
#include "core/XJSApiCefRenderProcessHandler.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/render_init_data.h"
#include "include/cef_values.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/bridge/test_render_process_handler.h"
#include "tests/core/render_init_host_objects.h"

namespace {

constexpr size_t kMaxEntries = 4096;
constexpr int kMaxDepth = 32;
constexpr int32_t kMaxDimensions = 8;
constexpr VARTYPE kVariantArray = VT_ARRAY | VT_VARIANT;

const int32_t kTypeCodes[] = {VT_EMPTY,         VT_I2,           VT_I4,           VT_R4,         VT_R8,
                              VT_BSTR,          VT_ERROR,        VT_BOOL,         VT_UI2,        VT_UI4,
                              VT_I8,            VT_UI8,          VT_BYREF,        kVariantArray, 0x8001,
                              RENDER_INIT_LIST, RENDER_INIT_RECORD, RENDER_INIT_HANDLE, RENDER_INIT_LIST_AGAIN,
                              RENDER_INIT_LINK};

// One entry of a list as the host reads it.
struct Entry {
  int32_t type = VTYPE_INVALID;
  int32_t integer = 0;
  double real = 0;
  bool flag = false;
  QString text;

  static Entry ofInt(int32_t value) {
    Entry e;
    e.type = VTYPE_INT;
    e.integer = value;
    return e;
  }
  bool operator==(const Entry& other) const {
    if (type != other.type) return false;
    switch (type) {
      case VTYPE_INT: return integer == other.integer;
      case VTYPE_DOUBLE: return real == other.real || (std::isnan(real) && std::isnan(other.real));
      case VTYPE_BOOL: return flag == other.flag;
      case VTYPE_STRING: return text == other.text;
      default: return true;
    }
  }
};

std::vector<Entry> readEntries(IJSApiCefListValue* list) {
  std::vector<Entry> entries;
  const uint32_t size = list ? list->GetSize() : 0;
  for (uint32_t i = 0; i < size; ++i) {
    Entry e;
    e.type = list->GetType(i);
    switch (e.type) {
      case VTYPE_INT: e.integer = list->GetInt(i); break;
      case VTYPE_DOUBLE: e.real = list->GetDouble(i); break;
      case VTYPE_BOOL: e.flag = list->GetBool(i); break;
      case VTYPE_STRING: e.text = list->GetString(i); break;
      default: break;
    }
    entries.push_back(e);
  }
  return entries;
}

// A new list with the items as CreateBrowserWithRenderInitData writes them: their count, then their
// entries.
XJSComPtr<IJSApiCefListValue> writtenList(const std::vector<JSApiVariant>& items) {
  XJSComPtr<IJSApiCefListValue> list;
  wrapCefListValue(CefListValue::Create(), list.put());
  if (!list) std::abort();
  list->SetInt(0, int32_t(items.size()));
  int index = 0;
  XRenderInitIdentities identities;
  serializeRenderInitItems(items, list.get(), index, identities);
  return list;
}

int32_t low32(const void* pointer) { return int32_t(uint32_t(reinterpret_cast<uintptr_t>(pointer))); }
int32_t signOf(int32_t value) { return value < 0 ? -1 : 0; }

// The host objects one reading makes; they count references without freeing themselves, so they go
// only after every item that holds them.
struct HostObjects {
  std::deque<ListHost> lists;  // in order of first appearance: their identifiers
  std::deque<PlainHost> plain;
  std::deque<LinkHost> links;
  ~HostObjects() {
    for (ListHost& list : lists) list.items.clear();
  }
};

// The host's reader: the entries into items. False when the entries are not in the one form the
// writer gives (then what was read so far is kept, but no round trip is asked of it). expected gets
// the entries the writer must give for the items: those read, with the host's own object pointers
// where the list named a plain object's.
class ItemReader {
 public:
  ItemReader(const std::vector<Entry>& entries, HostObjects& objects) : entries_(entries), objects_(objects) {}

  bool top(std::vector<JSApiVariant>& items) {
    int32_t count = 0;
    if (!integer(&count) || count < 0 || size_t(count) > remaining()) return false;
    return vector(size_t(count), items, 0) && pos_ == entries_.size();
  }
  const std::vector<Entry>& expected() const { return expected_; }

 private:
  size_t remaining() const { return entries_.size() - pos_; }
  const Entry* take(int32_t type) {
    if (pos_ >= entries_.size() || entries_[pos_].type != type) return nullptr;
    expected_.push_back(entries_[pos_]);
    return &entries_[pos_++];
  }
  bool integer(int32_t* value) {
    const Entry* e = take(VTYPE_INT);
    if (e) *value = e->integer;
    return e != nullptr;
  }
  // A value and its sign, as the writer's triples hold them.
  bool signedValue(int32_t* value) {
    int32_t sign = 0;
    return integer(value) && integer(&sign) && sign == signOf(*value);
  }

  bool vector(size_t count, std::vector<JSApiVariant>& out, int depth) {
    bool plainBefore = false;
    for (size_t i = 0; i < count; ++i) {
      out.emplace_back();
      bool plainObject = false;
      if (!item(out.back(), depth, &plainObject)) return false;
      // The writer takes a plain object with a pointer after it as two pointers.
      if (plainBefore && out.back().variant.vt == VT_BYREF) return false;
      plainBefore = plainObject;
    }
    return true;
  }

  bool item(JSApiVariant& out, int depth, bool* plainObject) {
    if (depth > kMaxDepth) return false;
    int32_t type = 0;
    if (!integer(&type)) return false;
    VARIANT& v = out.variant;
    int32_t value = 0;
    switch (type) {
      case VT_EMPTY: return true;
      case VT_I2:
        if (!integer(&value) || value != int16_t(value)) return false;
        v.vt = VT_I2;
        v.iVal = int16_t(value);
        return true;
      case VT_I4:
      case VT_ERROR:
        if (!integer(&value)) return false;
        v.vt = VARTYPE(type);
        v.lVal = value;
        return true;
      case VT_UI2:
        if (!integer(&value) || value < 0 || value > 0xFFFF) return false;
        v.vt = VT_UI2;
        v.uiVal = uint16_t(value);
        return true;
      case VT_UI4:
      case VT_UI8:
        if (!integer(&value)) return false;
        v.vt = VARTYPE(type);
        if (type == VT_UI4)
          v.ulVal = uint32_t(value);
        else
          v.ullVal = uint32_t(value);
        return true;
      case VT_I8: {
        int32_t high = 0;
        if (!integer(&value) || !integer(&high)) return false;
        v.vt = VT_I8;
        v.llVal = int64_t((uint64_t(uint32_t(high)) << 32) | uint32_t(value));
        return true;
      }
      case VT_R4:
      case VT_R8: {
        const Entry* e = take(VTYPE_DOUBLE);
        if (!e) return false;
        if (type == VT_R4) {
          const float narrow = float(e->real);
          if (double(narrow) != e->real && !std::isnan(e->real)) return false;
          v.vt = VT_R4;
          v.fltVal = narrow;
        } else {
          v.vt = VT_R8;
          v.dblVal = e->real;
        }
        return true;
      }
      case VT_BOOL: {
        const Entry* e = take(VTYPE_BOOL);
        if (!e) return false;
        v.vt = VT_BOOL;
        v.boolVal = e->flag ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
      }
      case VT_BSTR: {
        const Entry* e = take(VTYPE_STRING);
        if (!e) return false;
        const std::wstring wide = e->text.toStdWString();
        return SUCCEEDED(out.SetString(wide.c_str(), unsigned(wide.size())));
      }
      case VT_BYREF:
      case RENDER_INIT_RECORD:
      case RENDER_INIT_HANDLE:
        if (!signedValue(&value)) return false;
        v.vt = VARTYPE(type);
        if (type == VT_BYREF)
          v.byref = reinterpret_cast<void*>(uintptr_t(uint32_t(value)));
        else
          v.lVal = value;
        return true;
      case RENDER_INIT_PLAIN_OBJECT: {
        if (!signedValue(&value)) return false;
        IUnknown* object = objects_.plain.emplace_back().unknown();
        // The writer writes the host's own object.
        expected_[expected_.size() - 2] = Entry::ofInt(low32(object));
        expected_.back() = Entry::ofInt(signOf(low32(object)));
        out = objectItem(object);
        *plainObject = true;
        return true;
      }
      case RENDER_INIT_LIST: {
        int32_t count = 0;
        if (!integer(&count) || count < 0 || size_t(count) > remaining()) return false;
        ListHost* list = &objects_.lists.emplace_back();
        out = objectItem(list->unknown());
        return vector(size_t(count), list->items, depth + 1);
      }
      case RENDER_INIT_LIST_AGAIN:
        if (!integer(&value) || value < 0 || size_t(value) >= objects_.lists.size()) return false;
        out = objectItem(objects_.lists[size_t(value)].unknown());
        return true;
      case RENDER_INIT_LINK: {
        int32_t count = 0;
        std::vector<JSApiVariant> nested;
        if (!integer(&count) || count != 3 || !vector(3, nested, depth + 1)) return false;
        if (nested[0].variant.vt != VT_BYREF || nested[1].variant.vt != VT_I4 || nested[2].variant.vt != VT_BYREF)
          return false;
        out = objectItem(
            objects_.links.emplace_back(nested[2].variant.byref, nested[1].variant.lVal, nested[0].variant.byref)
                .unknown());
        return true;
      }
      case kVariantArray:
        return array(out, depth);
      default:
        return false;
    }
  }

  // The dimensions' counts from the left-most, the number of elements, then the elements, the
  // right-most index varying fastest; a dimension without elements leaves none at all.
  bool array(JSApiVariant& out, int depth) {
    int32_t dimensions = 0;
    if (!integer(&dimensions) || dimensions < 1 || dimensions > kMaxDimensions) return false;
    std::vector<SAFEARRAYBOUND> bounds(static_cast<size_t>(dimensions));
    uint64_t cells = 1;
    for (SAFEARRAYBOUND& bound : bounds) {
      int32_t count = 0;
      if (!integer(&count) || count < 0 || size_t(count) > remaining() + 1) return false;
      bound.cElements = ULONG(count);
      bound.lLbound = 0;
      cells = count == 0 || cells == 0 ? 0 : cells * uint64_t(count);
      if (cells > kMaxEntries) return false;
    }
    int32_t count = 0;
    if (!integer(&count) || uint64_t(count) != cells || size_t(count) > remaining()) return false;
    std::vector<JSApiVariant> elements;
    if (!vector(size_t(count), elements, depth + 1)) return false;
    for (const JSApiVariant& element : elements) {
      const VARTYPE vt = element.variant.vt;
      // What an array of variants cannot hold reads back empty.
      if (vt == RENDER_INIT_RECORD || vt == RENDER_INIT_HANDLE) return false;
    }
    SAFEARRAY* made = SafeArrayCreate(VT_VARIANT, UINT(dimensions), bounds.data());
    if (!made) return false;
    out.variant.vt = kVariantArray;
    out.variant.parray = made;
    std::vector<LONG> indices(static_cast<size_t>(dimensions), 0);
    for (JSApiVariant& element : elements) {
      if (FAILED(SafeArrayPutElement(made, indices.data(), &element.variant))) return false;
      for (size_t d = indices.size(); d-- > 0;) {
        if (++indices[d] < LONG(bounds[d].cElements)) break;
        indices[d] = 0;
      }
    }
    return true;
  }

  const std::vector<Entry>& entries_;
  HostObjects& objects_;
  size_t pos_ = 0;
  std::vector<Entry> expected_;
};

// A host's render side: reads the init list of each new browser and checks the writer on it.
class InitDataReader : public QuietRenderProcessHandler {
 public:
  HRESULT OnBrowserCreated(IJSApiCefBrowser* browser, IJSApiCefDictionaryValue* extraInfo) override {
    if (!browser || !extraInfo) return S_OK;
    std::vector<QString> keys;
    extraInfo->GetKeys(&keys);
    if (!extraInfo->HasKey(renderInitKey()) || extraInfo->GetType(renderInitKey()) != VTYPE_LIST) {
      XJSComPtr<IJSApiCefListValue> none;
      extraInfo->GetList(renderInitKey(), none.put());  // a wrong type gives no list
      if (none) std::abort();
      return S_OK;
    }
    XJSComPtr<IJSApiCefListValue> list;
    extraInfo->GetList(renderInitKey(), list.put());
    if (!list) std::abort();
    const std::vector<Entry> entries = readEntries(list.get());
    list->GetInt(list->GetSize());  // past the end: nothing to read, nothing to fault
    list->GetString(uint32_t(-1));

    HostObjects objects;
    std::vector<JSApiVariant> items;
    ItemReader reader(entries, objects);
    const bool canonical = reader.top(items);

    const XJSComPtr<IJSApiCefListValue> again = writtenList(items);
    if (!canonical) return S_OK;
    const std::vector<Entry> written = readEntries(again.get());
    if (!(written == reader.expected())) {
      std::fprintf(stderr, "the writer gave %zu entries for %zu read; first difference at %zu\n", written.size(),
                   reader.expected().size(), firstDifference(written, reader.expected()));
      std::abort();
    }
    return S_OK;
  }

 private:
  static size_t firstDifference(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
  }
};

class FuzzBrowser : public TestCefBrowser {
 public:
  bool IsValid() override { return true; }
  int GetIdentifier() override { return 1; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
};

// The bytes' fields, in order; past the end every read fails.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool byte(uint8_t* out) {
    if (pos_ >= size_) return false;
    *out = data_[pos_++];
    return true;
  }
  bool take(void* out, size_t n) {
    if (size_ - pos_ < n) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The entries of the bytes, appended to list.
void fillList(Bytes& in, CefRefPtr<CefListValue> list) {
  uint8_t op = 0;
  for (size_t index = 0; index < kMaxEntries && in.byte(&op); ++index) {
    switch (op % 8) {
      case 0: {
        int32_t value = 0;
        if (!in.take(&value, 4)) return;
        list->SetInt(index, value);
        break;
      }
      case 1: {
        uint8_t code = 0;
        if (!in.byte(&code)) return;
        list->SetInt(index, kTypeCodes[code % (sizeof kTypeCodes / sizeof kTypeCodes[0])]);
        break;
      }
      case 2: {
        uint8_t value = 0;
        if (!in.byte(&value)) return;
        list->SetInt(index, int8_t(value));
        break;
      }
      case 3: {
        double value = 0;
        if (!in.take(&value, 8)) return;
        list->SetDouble(index, value);
        break;
      }
      case 4: {
        uint8_t value = 0;
        if (!in.byte(&value)) return;
        list->SetBool(index, value & 1);
        break;
      }
      case 5:
      case 7: {
        uint8_t length = 0;
        if (!in.byte(&length)) return;
        std::u16string text(length, u'\0');
        for (char16_t& unit : text) {
          uint8_t bytes[2] = {0, 0};
          if (!in.take(bytes, op % 8 == 5 ? 2 : 1)) return;
          unit = char16_t(bytes[0] | (bytes[1] << 8));
        }
        list->SetString(index, CefString(text));
        break;
      }
      default: {
        uint8_t kind = 0;
        if (!in.byte(&kind)) return;
        switch (kind % 4) {
          case 0: list->SetNull(index); break;
          case 1: list->SetBinary(index, CefBinaryValue::Create("x", 1)); break;
          case 2: list->SetDictionary(index, CefDictionaryValue::Create()); break;
          default: list->SetList(index, CefListValue::Create()); break;
        }
      }
    }
  }
}

// The seeds' input form of a list's entries.
std::string encode(IJSApiCefListValue* list, uint8_t shape) {
  std::string out(1, char(shape));
  for (const Entry& e : readEntries(list)) {
    switch (e.type) {
      case VTYPE_INT:
        out += char(0);
        out.append(reinterpret_cast<const char*>(&e.integer), 4);
        break;
      case VTYPE_DOUBLE:
        out += char(3);
        out.append(reinterpret_cast<const char*>(&e.real), 8);
        break;
      case VTYPE_BOOL:
        out += char(4);
        out += char(e.flag ? 1 : 0);
        break;
      case VTYPE_STRING: {
        out += char(5);
        const QString text = e.text.left(255);
        out += char(text.size());
        for (const QChar c : text) {
          out += char(c.unicode() & 0xFF);
          out += char(c.unicode() >> 8);
        }
        break;
      }
      default:
        out += char(6);
        out += char(0);
    }
  }
  return out;
}

JSApiVariant scalar(VARTYPE vt, int64_t bits) {
  JSApiVariant v;
  v.variant.vt = vt;
  v.variant.llVal = bits;
  return v;
}

// Host records as CreateBrowserWithRenderInitData writes them, each into its seed file.
int writeSeeds(const char* folder) {
  std::vector<std::pair<std::string, std::string>> seeds;
  const auto write = [&](const std::string& name, const JSApiRenderInitData& data, uint8_t shape = 0) {
    seeds.emplace_back(name, encode(writtenList(buildRenderInitItems(data)).get(), shape));
  };
  JSApiRenderInitData head;
  head.idText = QStringLiteral("page-7");
  head.secondText = QStringLiteral("two");
  head.thirdText = QString::fromUtf8("a\0b\xF0\x9F\x98\x80", 7);
  head.firstFlag = 1;
  head.firstPointer = reinterpret_cast<void*>(uintptr_t(0x10));
  head.secondFlag = 2;
  write("head_only", head);
  write("head_as_a_string_value", head, 1);
  write("head_under_another_key_and_more", head, 2 | 4);

  JSApiRenderInitData scalars = head;
  JSApiVariant text;
  text.SetString(L"x\0y", 3);
  scalars.extraItems = {scalar(VT_EMPTY, 0),         scalar(VT_I2, -5),   scalar(VT_UI2, 0xFFFF),
                        scalar(VT_UI4, 0x80000000u), scalar(VT_I8, int64_t(0x8000000500000006ull)),
                        scalar(VT_UI8, int64_t(0x700000008ull)), scalar(VT_ERROR, int64_t(E_OUTOFMEMORY)),
                        scalar(VT_BOOL, VARIANT_TRUE), text};
  JSApiVariant real, single;
  real.variant.vt = VT_R8;
  real.variant.dblVal = -1.5e300;
  single.variant.vt = VT_R4;
  single.variant.fltVal = 0.25f;
  scalars.extraItems.push_back(real);
  scalars.extraItems.push_back(single);
  write("every_scalar_type", scalars);

  ListHost inner({scalar(VT_I4, 5)});
  ListHost outer({objectItem(inner.unknown()), objectItem(inner.unknown())});
  outer.items.push_back(objectItem(outer.unknown()));  // itself
  PlainHost plain;
  LinkHost link(reinterpret_cast<void*>(uintptr_t(0x30)), -4, reinterpret_cast<void*>(uintptr_t(0x40)));
  JSApiRenderInitData objects = head;
  objects.extraItems = {objectItem(outer.unknown()), objectItem(inner.unknown()), objectItem(plain.unknown()),
                        objectItem(plain.unknown()), scalar(VT_BYREF, 0x50), objectItem(link.unknown())};
  write("lists_again_plain_objects_and_a_link", objects);
  objects.extraItems = {objectItem(outer.unknown()), objectItem(inner.unknown()), objectItem(link.unknown())};
  write("lists_again_and_a_link", objects);
  objects.extraItems = {objectItem(plain.unknown()), scalar(VT_I4, 1), objectItem(plain.unknown()),
                        scalar(VT_BYREF, 0x50)};
  write("a_plain_object_and_one_with_a_pointer", objects);

  int state = 0;
  HandleHost handle(-2, {4, -1}, &state);
  RecordHost record(9, {1, 2});
  JSApiRenderInitData stateful = head;
  stateful.extraItems = {objectItem(handle.unknown()), objectItem(record.unknown()), scalar(RENDER_INIT_HANDLE, 3)};
  write("handle_and_record_objects", stateful);

  SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 0}};
  SAFEARRAY* grid = SafeArrayCreate(VT_VARIANT, 2, bounds);
  LONG at[2] = {0, 1};
  VARIANT element;
  VariantInit(&element);
  element.vt = VT_I4;
  element.lVal = 42;
  SafeArrayPutElement(grid, at, &element);
  at[0] = 1;
  at[1] = 2;
  element.vt = VT_UNKNOWN;
  element.punkVal = inner.unknown();
  SafeArrayPutElement(grid, at, &element);
  SAFEARRAYBOUND none[2] = {{2, 0}, {0, 0}};
  SAFEARRAY* empty = SafeArrayCreate(VT_VARIANT, 2, none);
  JSApiRenderInitData arrays = head;
  JSApiVariant gridItem, emptyItem;
  gridItem.variant.vt = kVariantArray;
  gridItem.variant.parray = grid;
  emptyItem.variant.vt = kVariantArray;
  emptyItem.variant.parray = empty;
  arrays.extraItems = {gridItem, emptyItem};
  write("arrays_of_variants", arrays);
  arrays.extraItems.clear();
  gridItem.Clear();
  emptyItem.Clear();
  outer.items.clear();

  for (const auto& seed : seeds) {
    std::ofstream file(std::string(folder) + "/" + seed.first, std::ios::binary);
    file << seed.second;
    if (!file) return 1;
  }
  std::printf("%zu seeds written\n", seeds.size());
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The CEF runtime module is beside the library's other modules of this build.
  cefPluginDir.set(QStringLiteral(FRAMEPORT_MODULE_DIR));
  if (*argc == 3 && std::strcmp((*argv)[1], "--write-seeds") == 0) std::exit(writeSeeds((*argv)[2]));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InitDataReader* const host = new InitDataReader;  // lives with the process, as a host's does
  static const CefRefPtr<CefRenderProcessHandler> handler = wrapHostRenderProcessHandler(host);
  Bytes in(data, size);
  uint8_t shape = 0;
  if (!in.byte(&shape)) return 0;
  CefRefPtr<CefListValue> list = CefListValue::Create();
  fillList(in, list);
  CefRefPtr<CefDictionaryValue> extraInfo = (shape & 3) == 3 ? nullptr : CefDictionaryValue::Create();
  if (extraInfo) {
    if ((shape & 3) == 1)
      extraInfo->SetString(renderInitKey().toStdWString(), "not a list");
    else
      extraInfo->SetList((shape & 3) == 0 ? renderInitKey().toStdWString() : L"OTHER_KEY", list);
    if (shape & 4) extraInfo->SetInt("more", 1);
  }
  CefRefPtr<CefBrowser> browser = new FuzzBrowser;
  handler->OnBrowserCreated(browser, extraInfo);
  return 0;
}
