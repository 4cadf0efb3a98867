// Text between the host and CEF: QString <-> CEF's UTF-16 string through a wide standard string,
// and the appending list and map forms.
// Stands in until the core string converters are in, which follow the same rules.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "include/internal/cef_string.h"

inline CefString xjsCefText(const QString& text) { return CefString(text.toStdWString()); }
inline QString xjsHostText(const CefString& text) { return QString::fromStdWString(text.ToWString()); }

// Appends, in order; the destination is not cleared.
inline void xjsAppendHostTexts(const std::vector<CefString>& in, std::vector<QString>& out) {
  for (const CefString& text : in) out.push_back(xjsHostText(text));
}
// Inserts each pair, replacing the value of a key already there; other entries stay.
inline void xjsInsertHostTexts(const std::map<CefString, CefString>& in, std::map<QString, QString>& out) {
  for (const auto& pair : in) out[xjsHostText(pair.first)] = xjsHostText(pair.second);
}
