// The entries of a render-init list as text, one per entry: an int as its decimal value, a bool as
// true/false, a double as "d:" and its value, a string quoted in UTF-8 with a NUL shown as \0, and any
// other type as "type N".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "core/interfaces/jsapi_values.h"
#include "include/internal/cef_types.h"

inline std::string quotedEntry(const QString& text) {
  std::string out = "'";
  for (const char c : text.toStdString()) {
    if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  return out + "'";
}

inline std::vector<std::string> entriesOf(IJSApiCefListValue* list) {
  std::vector<std::string> entries;
  for (uint32_t i = 0; list && i < list->GetSize(); ++i) {
    switch (list->GetType(i)) {
      case VTYPE_INT: entries.push_back(std::to_string(list->GetInt(i))); break;
      case VTYPE_BOOL: entries.push_back(list->GetBool(i) ? "true" : "false"); break;
      case VTYPE_DOUBLE: {
        std::string text = std::to_string(list->GetDouble(i));
        while (text.size() > 1 && text.back() == '0') text.pop_back();
        entries.push_back("d:" + text);
        break;
      }
      case VTYPE_STRING: entries.push_back(quotedEntry(list->GetString(i))); break;
      default: entries.push_back("type " + std::to_string(list->GetType(i)));
    }
  }
  return entries;
}

// An int entry as entriesOf shows it.
inline std::string entry(int64_t value) { return std::to_string(static_cast<int32_t>(value)); }
// A pointer's low 32 bits and their sign, as a pointer triple shows them.
inline std::string low(const void* p) { return entry(int64_t(reinterpret_cast<uintptr_t>(p))); }
inline std::string signOf(const void* p) {
  return int32_t(uint32_t(reinterpret_cast<uintptr_t>(p))) < 0 ? "-1" : "0";
}
