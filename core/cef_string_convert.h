// The one conversion between the host's QString and CEF's UTF-16 string. Both are UTF-16, whatever the
// width of wchar_t: the code units are copied unchanged, so text outside the BMP and embedded NULs
// survive.
#pragma once

#include <QString>

#include "include/internal/cef_string.h"

// An empty QString gives an empty CefString. Assign the result to CefString(&structure.field) to fill a
// field of a CEF structure.
CefString toCefString(const QString& text);

// The whole length of the CEF string; a null or empty one gives an empty QString.
QString fromCefString(const CefString& text);
