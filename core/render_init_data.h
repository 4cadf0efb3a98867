// Render init data: the host's record flattened into one CEF list, which CreateBrowserWithRenderInitData
// hands the new browser's render process in its extra info. The format is a contract with the host's
// render side:
//   entry 0: the number of top-level items; then each item, from entry 1, as its type's entries
//   (see serializeRenderInitItems). All integers are signed 32-bit values.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <QString>

#include "core/interfaces/jsapi_render_init.h"
#include "core/interfaces/jsapi_values.h"

// The extra-info key of the list; the dictionary holds no other.
inline QString renderInitKey() { return QStringLiteral("JSAPI_RENDER_INIT_KEY"); }

// The identifiers given to the host list objects of one serialisation, keyed by their interface
// pointer's value (never dereferenced through the map), in order of first appearance from 0.
using XRenderInitIdentities = std::map<const void*, int32_t>;

// Entry types that the host's render side knows besides the variant types they come from.
enum XRenderInitEntryTag : int32_t {
  RENDER_INIT_PLAIN_OBJECT = 0x8001,
  RENDER_INIT_LIST = 0x8004,
  RENDER_INIT_RECORD = 0x8005,
  RENDER_INIT_HANDLE = 0x8006,
  RENDER_INIT_LIST_AGAIN = 0x8008,
  RENDER_INIT_LINK = 0x8009,
};

// The fixed head of eleven items (item 0 the total count) followed by copies of the extra items; no
// items at all when idText is empty.
std::vector<JSApiVariant> buildRenderInitItems(const JSApiRenderInitData& data);

// Writes items through list's setters; index is the index of the last entry written, and every entry
// goes to index + 1. Host objects are probed for the render-init interfaces; the references taken are
// released before this returns. A type with no encoding leaves no entry.
void serializeRenderInitItems(const std::vector<JSApiVariant>& items, IJSApiCefListValue* list, int& index,
                              XRenderInitIdentities& identities);

// Appends the elements of array from dimension (0: the left-most) on, the right-most index varying
// fastest; indices holds one index per dimension. A dimension without elements yields none at all.
void serializeSafeArray(SAFEARRAY* array, unsigned dimension, std::vector<LONG>& indices,
                        std::vector<JSApiVariant>& out);

// The handle's three nested items: its state's first (VT_I4) and second (VT_I8), then its pointer
// (VT_BYREF). A handle without a state gives zeros for both.
void buildObjectStateItems(IJSApiRenderInitHandle* handle, std::vector<JSApiVariant>& out);
