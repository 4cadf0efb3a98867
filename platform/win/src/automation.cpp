// BSTR, VARIANT and SAFEARRAY of the stand-in.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A BSTR: the byte length (without the terminator) in the four bytes before the characters.
struct BstrHeader {
  DWORD byteLength;
};

BstrHeader* headerOf(BSTR text) {
  return reinterpret_cast<BstrHeader*>(reinterpret_cast<char*>(text) - sizeof(BstrHeader));
}

bool isScalar(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_ERROR:
    case VT_BOOL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

ULONG elementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

USHORT featuresOf(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
      return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH:
      return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT:
      return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
      return FADF_HAVEVARTYPE;
  }
}

// The descriptor is preceded by the element type, as Windows keeps it.
struct ArrayBlock {
  VARTYPE vt;
  alignas(alignof(SAFEARRAY)) unsigned char descriptor[1];
};

size_t descriptorSize(UINT dims) { return offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND); }

ArrayBlock* blockOf(SAFEARRAY* array) {
  return reinterpret_cast<ArrayBlock*>(reinterpret_cast<unsigned char*>(array) - offsetof(ArrayBlock, descriptor));
}

VARTYPE vartypeOf(SAFEARRAY* array) { return blockOf(array)->vt; }

ULONG elementCount(const SAFEARRAY* array) {
  ULONG count = 1;
  for (USHORT d = 0; d < array->cDims; ++d) count *= array->rgsabound[d].cElements;
  return count;
}

// Dimension 1 (indices[0]) is rgsabound[cDims - 1] and varies fastest.
bool cellOf(const SAFEARRAY* array, const LONG* indices, ULONG* cell) {
  ULONG offset = 0;
  ULONG stride = 1;
  for (USHORT d = 0; d < array->cDims; ++d) {
    const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - d];
    const LONG index = indices[d] - bound.lLbound;
    if (index < 0 || ULONG(index) >= bound.cElements) return false;
    offset += ULONG(index) * stride;
    stride *= bound.cElements;
  }
  *cell = offset;
  return true;
}

void releaseElement(VARTYPE vt, void* element) {
  switch (vt) {
    case VT_BSTR:
      SysFreeString(*static_cast<BSTR*>(element));
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (IUnknown* object = *static_cast<IUnknown**>(element)) object->Release();
      break;
    case VT_VARIANT:
      VariantClear(static_cast<VARIANT*>(element));
      break;
    default:
      break;
  }
}

// Copies one element from source into the (empty) destination slot.
HRESULT copyElement(VARTYPE vt, void* destination, const void* source, ULONG size) {
  switch (vt) {
    case VT_BSTR: {
      const BSTR text = *static_cast<const BSTR*>(source);
      BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
      if (text && !copy) return E_OUTOFMEMORY;
      *static_cast<BSTR*>(destination) = copy;
      return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      IUnknown* object = *static_cast<IUnknown* const*>(source);
      if (object) object->AddRef();
      *static_cast<IUnknown**>(destination) = object;
      return S_OK;
    }
    case VT_VARIANT:
      VariantInit(static_cast<VARIANT*>(destination));
      return VariantCopy(static_cast<VARIANT*>(destination), static_cast<const VARIANT*>(source));
    default:
      std::memcpy(destination, source, size);
      return S_OK;
  }
}

}  // namespace

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  const size_t bytes = sizeof(BstrHeader) + (size_t(length) + 1) * sizeof(OLECHAR);
  auto* header = static_cast<BstrHeader*>(std::calloc(1, bytes));
  if (!header) return nullptr;
  header->byteLength = DWORD(length * sizeof(OLECHAR));
  BSTR result = reinterpret_cast<BSTR>(header + 1);
  if (text) std::memcpy(result, text, length * sizeof(OLECHAR));
  result[length] = L'\0';
  return result;
}

BSTR WINAPI SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

void WINAPI SysFreeString(BSTR text) {
  if (text) std::free(headerOf(text));
}

UINT WINAPI SysStringLen(BSTR text) { return text ? UINT(headerOf(text)->byteLength / sizeof(OLECHAR)) : 0; }

UINT WINAPI SysStringByteLen(BSTR text) { return text ? UINT(headerOf(text)->byteLength) : 0; }

void WINAPI VariantInit(VARIANTARG* variant) {
  std::memset(variant, 0, sizeof(VARIANT));
  variant->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* variant) {
  if (!variant) return E_INVALIDARG;
  const VARTYPE vt = variant->vt;
  if (vt & VT_BYREF) {
    // owns nothing
  } else if (vt & VT_ARRAY) {
    if (variant->parray) {
      const HRESULT hr = SafeArrayDestroy(variant->parray);
      if (FAILED(hr)) return hr;
    }
  } else if (vt == VT_BSTR) {
    SysFreeString(variant->bstrVal);
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (variant->punkVal) variant->punkVal->Release();
  } else if (!isScalar(vt)) {
    return DISP_E_BADVARTYPE;
  }
  VariantInit(variant);
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  const VARTYPE vt = source->vt;
  if (!(vt & (VT_BYREF | VT_ARRAY)) && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH && !isScalar(vt))
    return DISP_E_BADVARTYPE;
  const HRESULT cleared = VariantClear(dest);
  if (FAILED(cleared)) return cleared;
  VARIANT copy = *source;
  if (vt & VT_BYREF) {
    // the pointer is copied as it is
  } else if (vt & VT_ARRAY) {
    copy.parray = nullptr;
    if (source->parray) {
      const HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    }
  } else if (vt == VT_BSTR) {
    if (source->bstrVal) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    }
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (copy.punkVal) copy.punkVal->AddRef();
  }
  *dest = copy;
  return S_OK;
}

SAFEARRAY* WINAPI SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
  const ULONG size = elementSize(vt);
  if (size == 0 || dims == 0 || !bounds) return nullptr;
  void* memory = std::calloc(1, offsetof(ArrayBlock, descriptor) + descriptorSize(dims));
  if (!memory) return nullptr;
  auto* block = static_cast<ArrayBlock*>(memory);
  block->vt = vt;
  auto* array = reinterpret_cast<SAFEARRAY*>(block->descriptor);
  array->cDims = USHORT(dims);
  array->fFeatures = featuresOf(vt);
  array->cbElements = size;
  for (UINT d = 0; d < dims; ++d) array->rgsabound[dims - 1 - d] = bounds[d];
  const ULONG count = elementCount(array);
  if (count > 0) {
    array->pvData = std::calloc(count, size);
    if (!array->pvData) {
      std::free(memory);
      return nullptr;
    }
  }
  return array;
}

SAFEARRAY* WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  SAFEARRAYBOUND bound{elements, lowerBound};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT WINAPI SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const VARTYPE vt = vartypeOf(array);
  if (array->pvData) {
    const ULONG count = elementCount(array);
    auto* data = static_cast<unsigned char*>(array->pvData);
    for (ULONG i = 0; i < count; ++i) releaseElement(vt, data + size_t(i) * array->cbElements);
    std::free(array->pvData);
  }
  std::free(blockOf(array));
  return S_OK;
}

HRESULT WINAPI SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!array) return S_OK;
  const VARTYPE vt = vartypeOf(array);
  SAFEARRAYBOUND bounds[64];
  if (array->cDims > 64) return E_INVALIDARG;
  for (USHORT d = 0; d < array->cDims; ++d) bounds[d] = array->rgsabound[array->cDims - 1 - d];
  SAFEARRAY* result = SafeArrayCreate(vt, array->cDims, bounds);
  if (!result) return E_OUTOFMEMORY;
  const ULONG count = elementCount(array);
  const auto* from = static_cast<const unsigned char*>(array->pvData);
  auto* to = static_cast<unsigned char*>(result->pvData);
  for (ULONG i = 0; i < count; ++i) {
    const HRESULT hr =
        copyElement(vt, to + size_t(i) * array->cbElements, from + size_t(i) * array->cbElements, array->cbElements);
    if (FAILED(hr)) {
      SafeArrayDestroy(result);
      return hr;
    }
  }
  *copy = result;
  return S_OK;
}

UINT WINAPI SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT WINAPI SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT WINAPI SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
  if (!array || !vt) return E_INVALIDARG;
  *vt = vartypeOf(array);
  return S_OK;
}

HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound) {
  if (!array || !lowerBound) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  *lowerBound = array->rgsabound[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound) {
  if (!array || !upperBound) return E_INVALIDARG;
  if (dim == 0 || dim > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - dim];
  *upperBound = bound.lLbound + LONG(bound.cElements) - 1;
  return S_OK;
}

HRESULT WINAPI SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices || !value) return E_INVALIDARG;
  ULONG cell = 0;
  if (!cellOf(array, indices, &cell)) return DISP_E_BADINDEX;
  const auto* element = static_cast<const unsigned char*>(array->pvData) + size_t(cell) * array->cbElements;
  return copyElement(vartypeOf(array), value, element, array->cbElements);
}

HRESULT WINAPI SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices) return E_INVALIDARG;
  ULONG cell = 0;
  if (!cellOf(array, indices, &cell)) return DISP_E_BADINDEX;
  const VARTYPE vt = vartypeOf(array);
  auto* element = static_cast<unsigned char*>(array->pvData) + size_t(cell) * array->cbElements;
  if (!value && vt != VT_BSTR && vt != VT_UNKNOWN && vt != VT_DISPATCH) return E_INVALIDARG;
  unsigned char fresh[sizeof(VARIANT)] = {};
  // BSTR and object elements are passed as the pointer itself.
  const void* source =
      (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) ? static_cast<const void*>(&value) : value;
  const HRESULT hr = copyElement(vt, fresh, source, array->cbElements);
  if (FAILED(hr)) return hr;
  releaseElement(vt, element);
  std::memcpy(element, fresh, array->cbElements);
  return S_OK;
}

HRESULT WINAPI SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}
