// The host-facing methods that are not built yet, per interface: each answers E_NOTIMPL (an HRESULT)
// or an empty value (false, 0, null, an empty string or record) through XJS_NOT_BUILT_METHODS
// (bridge/wrapper_family.h). A method leaves this list when its class defines it; a class whose
// list is empty no longer names it.
//   VAL(result type, name, (parameter types))   HR(name, (parameter types))
#pragma once


#define XJS_NOT_BUILT_IJSApiCefImage(VAL, HR) \
  VAL(bool, IsEmpty, ()) \
  VAL(bool, IsSame, (IJSApiCefImage*)) \
  VAL(bool, AddBitmap, (float, int32_t, int32_t, int32_t, int32_t, const void*, uint32_t)) \
  VAL(bool, AddPNG, (float, const void*, uint32_t)) \
  VAL(bool, AddJPEG, (float, const void*, uint32_t)) \
  VAL(uint32_t, GetWidth, ()) \
  VAL(uint32_t, GetHeight, ()) \
  VAL(bool, HasRepresentation, (float)) \
  VAL(bool, RemoveRepresentation, (float)) \
  VAL(bool, GetRepresentationInfo, (float, float*, int32_t*, int32_t*)) \
  HR(GetAsBitmap, (float, int32_t, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsPNG, (float, bool, int32_t*, int32_t*, IJSApiCefBinaryValue**)) \
  HR(GetAsJPEG, (float, int32_t, int32_t*, int32_t*, IJSApiCefBinaryValue**))
