#include "core/cef_string_convert.h"

#include <algorithm>
#include <climits>

// Both sides hold UTF-16 code units: the units are copied as they are, without a round through
// another encoding.
CefString toCefString(const QString& text) {
  if (text.isEmpty()) return CefString();
  return CefString(reinterpret_cast<const char16*>(text.utf16()), static_cast<size_t>(text.size()), true);
}

// A QString holds at most INT_MAX units.
QString fromCefString(const CefString& text) {
  if (text.empty()) return QString();
  return QString(reinterpret_cast<const QChar*>(text.c_str()),
                 static_cast<int>(std::min<size_t>(text.length(), INT_MAX)));
}
