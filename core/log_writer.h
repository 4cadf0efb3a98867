// Every log line of the library: "[" + where + "]" + text, handed to the suite's log module.
#pragma once

#include <string>

// printf-style wide formatting; "%s" and "%ls" both take a wide string. A format that cannot be
// formatted gives the empty string (not even the bracketed prefix).
std::wstring formatLogText(const wchar_t* where, const wchar_t* format, ...);

// The library's log name, "frameport".
const std::wstring& logName();

void logInfo(const std::wstring& name, const std::wstring& message);
void logWarning(const std::wstring& name, const std::wstring& message);
