// Values as text for tests: each entry with its type, nested containers included.
#pragma once

#include <string>

#include "include/cef_values.h"

inline std::string dumpList(CefRefPtr<CefListValue> l);
inline std::string dumpDictionary(CefRefPtr<CefDictionaryValue> d);

template <class C, class K>
std::string dumpEntry(CefRefPtr<C> c, const K& k) {
  switch (c->GetType(k)) {
    case VTYPE_NULL:
      return "null";
    case VTYPE_BOOL:
      return c->GetBool(k) ? "true" : "false";
    case VTYPE_INT:
      return "int:" + std::to_string(c->GetInt(k));
    case VTYPE_DOUBLE:
      return "double:" + std::to_string(c->GetDouble(k));
    case VTYPE_STRING:
      return "string:" + c->GetString(k).ToString();
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> b = c->GetBinary(k);
      std::string bytes(b->GetSize(), '\0');
      b->GetData(&bytes[0], bytes.size(), 0);
      std::string hex;
      for (unsigned char ch : bytes) hex += "0123456789abcdef"[ch >> 4], hex += "0123456789abcdef"[ch & 15];
      return "binary:" + hex;
    }
    case VTYPE_DICTIONARY:
      return dumpDictionary(c->GetDictionary(k));
    case VTYPE_LIST:
      return dumpList(c->GetList(k));
    default:
      return "invalid";
  }
}
inline std::string dumpList(CefRefPtr<CefListValue> l) {
  std::string out = "[";
  for (size_t i = 0; i < l->GetSize(); ++i) out += (i ? "," : "") + dumpEntry(l, i);
  return out + "]";
}
inline std::string dumpDictionary(CefRefPtr<CefDictionaryValue> d) {
  CefDictionaryValue::KeyList keys;
  d->GetKeys(keys);
  std::string out = "{";
  for (size_t i = 0; i < keys.size(); ++i) out += (i ? "," : "") + keys[i].ToString() + "=" + dumpEntry(d, keys[i]);
  return out + "}";
}
