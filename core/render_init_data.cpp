#include "core/render_init_data.h"

#include <string>

#include "core/interfaces/XJSComPtr.h"

namespace {

constexpr VARTYPE kVariantArray = VT_ARRAY | VT_VARIANT;

JSApiVariant int32Item(int32_t value) {
  JSApiVariant item;
  item.variant.vt = VT_I4;
  item.variant.lVal = value;
  return item;
}

JSApiVariant int64Item(int64_t value) {
  JSApiVariant item;
  item.variant.vt = VT_I8;
  item.variant.llVal = value;
  return item;
}

JSApiVariant boolItem(bool value) {
  JSApiVariant item;
  item.variant.vt = VT_BOOL;
  item.variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return item;
}

JSApiVariant pointerItem(void* value) {
  JSApiVariant item;
  item.variant.vt = VT_BYREF;
  item.variant.byref = value;
  return item;
}

JSApiVariant textItem(const QString& text) {
  const std::wstring wide = text.toStdWString();
  JSApiVariant item;
  item.SetString(wide.c_str(), unsigned(wide.size()));
  return item;
}

// The two state items of a handle or record; a missing state reads as zeros.
void appendState(const JSApiRenderInitState* state, std::vector<JSApiVariant>& out) {
  out.push_back(int32Item(state ? state->first : 0));
  out.push_back(int64Item(state ? state->second : 0));
}

template <class I>
XJSComPtr<I> queryOf(IUnknown* object) {
  XJSComPtr<I> found;
  if (object && FAILED(object->QueryInterface(jsapiIidOf<I>(), reinterpret_cast<void**>(found.put())))) found.reset();
  return found;
}

int32_t low32(uint64_t bits) { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
int32_t low32(const void* pointer) { return low32(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }

// One serialisation's cursor into the list.
class XRenderInitWriter {
 public:
  XRenderInitWriter(IJSApiCefListValue* list, int& index, XRenderInitIdentities& identities)
      : list_(list), index_(index), identities_(identities) {}

  void items(const std::vector<JSApiVariant>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const VARIANT& v = items[i].variant;
      switch (v.vt) {
        case VT_EMPTY: integer(VT_EMPTY); break;
        case VT_I2: integer(VT_I2); integer(v.iVal); break;
        case VT_I4: integer(VT_I4); integer(v.lVal); break;
        case VT_R4: integer(VT_R4); list_->SetDouble(next(), v.fltVal); break;
        case VT_R8: integer(VT_R8); list_->SetDouble(next(), v.dblVal); break;
        case VT_BSTR:
          integer(VT_BSTR);
          list_->SetString(next(), v.bstrVal ? QString::fromWCharArray(v.bstrVal, int(SysStringLen(v.bstrVal)))
                                             : QString());
          break;
        case VT_ERROR: integer(VT_ERROR); integer(v.scode); break;
        case VT_BOOL: integer(VT_BOOL); list_->SetBool(next(), v.boolVal != 0); break;
        case VT_UI2: integer(VT_UI2); integer(int32_t(v.uiVal)); break;
        case VT_UI4: integer(VT_UI4); integer(low32(v.ulVal)); break;
        case VT_UI8: integer(VT_UI8); integer(low32(v.ullVal)); break;
        case VT_I8:
          integer(VT_I8);
          integer(low32(uint64_t(v.llVal)));
          integer(low32(uint64_t(v.llVal) >> 32));
          break;
        case VT_BYREF:
        case RENDER_INIT_RECORD:
        case RENDER_INIT_HANDLE: triple(v.vt, v.lVal); break;
        case VT_DISPATCH:
        case VT_UNKNOWN: object(v.punkVal, items, i); break;
        case kVariantArray: array(v.parray); break;
        default: break;  // no encoding: the reader's count still includes it
      }
    }
  }

 private:
  uint32_t next() { return uint32_t(++index_); }
  void integer(int32_t value) { list_->SetInt(next(), value); }
  void triple(int32_t type, int32_t value) {
    integer(type);
    integer(value);
    integer(value < 0 ? -1 : 0);
  }
  // The count of an object's nested items, then the items.
  void nested(const std::vector<JSApiVariant>& items) {
    integer(int32_t(items.size()));
    this->items(items);
  }

  // item is the object's position in items; a plain object consumes a VT_BYREF item after it.
  void object(IUnknown* object, const std::vector<JSApiVariant>& items, size_t& item) {
    if (auto list = queryOf<IJSApiRenderInitList>(object)) {
      const auto known = identities_.find(list.get());
      if (known != identities_.end()) {
        integer(RENDER_INIT_LIST_AGAIN);
        integer(known->second);
        return;
      }
      // Known before its items are written, so a list inside itself is written as a reference.
      identities_.emplace(list.get(), int32_t(identities_.size()));
      integer(RENDER_INIT_LIST);
      nested(static_cast<JSApiRenderInitListObject*>(list.get())->items);
      return;
    }
    if (auto handle = queryOf<IJSApiRenderInitHandle>(object)) {
      triple(RENDER_INIT_HANDLE, handle->GetValue());
      std::vector<JSApiVariant> state;
      buildObjectStateItems(handle.get(), state);
      nested(state);
      return;
    }
    if (auto record = queryOf<IJSApiRenderInitRecord>(object)) {
      triple(RENDER_INIT_RECORD, record->GetValue());
      std::vector<JSApiVariant> state;
      appendState(record->GetState(), state);
      nested(state);
      return;
    }
    if (auto link = queryOf<IJSApiRenderInitLink>(object)) {
      integer(RENDER_INIT_LINK);
      nested({pointerItem(link->GetSecondPointer()), int32Item(link->GetValue()), pointerItem(link->GetFirstPointer())});
      return;
    }
    if (item + 1 < items.size() && items[item + 1].variant.vt == VT_BYREF) {
      triple(VT_BYREF, low32(object));
      triple(VT_BYREF, items[++item].variant.lVal);
      return;
    }
    triple(RENDER_INIT_PLAIN_OBJECT, low32(object));
  }

  void array(SAFEARRAY* array) {
    integer(kVariantArray);
    // A missing array is one without dimensions, so that the reader keeps its place.
    const unsigned dimensions = array ? array->cDims : 0;
    integer(int32_t(dimensions));
    for (unsigned k = 0; k < dimensions; ++k) integer(low32(uint64_t(array->rgsabound[dimensions - 1 - k].cElements)));
    std::vector<JSApiVariant> elements;
    if (array) {
      std::vector<LONG> indices(dimensions, 0);
      serializeSafeArray(array, 0, indices, elements);
    }
    nested(elements);
  }

  IJSApiCefListValue* const list_;
  int& index_;
  XRenderInitIdentities& identities_;
};

// One element at indices: a BSTR array's up to its first NUL, a VARIANT array's as it is. An array of
// any other element type is not read into a VARIANT, whose type its bytes would not be: its elements,
// like a failed read, stay VT_EMPTY.
JSApiVariant elementAt(SAFEARRAY* array, LONG* indices) {
  JSApiVariant item;
  if (array->fFeatures & FADF_BSTR) {
    BSTR text = nullptr;
    if (FAILED(SafeArrayGetElement(array, indices, &text))) return item;
    unsigned length = 0;
    const unsigned whole = text ? SysStringLen(text) : 0;
    while (length < whole && text[length]) ++length;
    item.SetString(text ? text : L"", length);
    freeBstr(text);
    return item;
  }
  VARTYPE elementType = VT_EMPTY;
  const bool variants = (array->fFeatures & FADF_VARIANT) ||
                        (SUCCEEDED(SafeArrayGetVartype(array, &elementType)) && elementType == VT_VARIANT);
  if (!variants) return item;
  VARIANT read;
  VariantInit(&read);
  if (FAILED(SafeArrayGetElement(array, indices, &read))) return item;
  item.variant = read;
  if (read.vt == VT_BSTR && read.bstrVal) item.stringOwner.reset(read.bstrVal, freeBstr);
  return item;
}

}  // namespace

std::vector<JSApiVariant> buildRenderInitItems(const JSApiRenderInitData& data) {
  std::vector<JSApiVariant> items;
  if (data.idText.isEmpty()) return items;
  items.reserve(11 + data.extraItems.size());
  items.push_back(JSApiVariant());  // the count, set last
  items.push_back(textItem(data.idText));
  items.push_back(boolItem(true));
  items.push_back(textItem(data.secondText));
  items.push_back(textItem(data.thirdText));
  items.push_back(int32Item(1));
  items.push_back(int32Item(3));
  items.push_back(boolItem(data.firstFlag != 0));
  items.push_back(pointerItem(data.firstPointer));
  items.push_back(pointerItem(data.secondPointer));
  items.push_back(boolItem(data.secondFlag != 0));
  for (const JSApiVariant& extra : data.extraItems) items.push_back(extra);
  items[0] = int32Item(int32_t(items.size()));
  return items;
}

void serializeRenderInitItems(const std::vector<JSApiVariant>& items, IJSApiCefListValue* list, int& index,
                              XRenderInitIdentities& identities) {
  if (!list) return;
  XRenderInitWriter(list, index, identities).items(items);
}

void serializeSafeArray(SAFEARRAY* array, unsigned dimension, std::vector<LONG>& indices,
                        std::vector<JSApiVariant>& out) {
  if (!array || dimension >= array->cDims || indices.size() < array->cDims) return;
  const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - dimension];
  if (bound.cElements == 0) return;
  const bool last = dimension + 1 == array->cDims;
  for (ULONG n = 0; n < bound.cElements; ++n) {
    indices[dimension] = LONG(bound.lLbound + int64_t(n));
    if (last)
      out.push_back(elementAt(array, indices.data()));
    else
      serializeSafeArray(array, dimension + 1, indices, out);
  }
}

void buildObjectStateItems(IJSApiRenderInitHandle* handle, std::vector<JSApiVariant>& out) {
  if (!handle) return;
  appendState(handle->GetState(), out);
  out.push_back(pointerItem(handle->GetPointer()));
}
