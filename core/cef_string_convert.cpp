#include "core/cef_string_convert.h"

#include <string>

CefString toCefString(const QString& text) {
  CefString converted;
  if (!text.isEmpty()) converted.FromWString(text.toStdWString());
  return converted;
}

QString fromCefString(const CefString& text) {
  if (text.empty()) return QString();
  return QString::fromStdWString(text.ToWString());
}
