// Text helpers shared by the stand-in's sources: wide strings are wchar_t (32-bit here) and pass through
// QString, which converts any width.
#pragma once

#include <QFile>
#include <QString>

#include <windows.h>

namespace fpwin {

inline QString fromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

// A wide path as the bytes the file system takes.
inline QByteArray nativePath(const wchar_t* path) { return QFile::encodeName(fromWide(path)); }

// Copies text into a buffer of size wide characters the way Win32 path getters do: returns the length
// written without the terminator, or, when it does not fit, cuts and terminates it and returns size with
// ERROR_INSUFFICIENT_BUFFER set.
inline DWORD copyToWideBuffer(const QString& text, LPWSTR buffer, DWORD size) {
  const std::wstring wide = text.toStdWString();
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (wide.size() + 1 > size) {
    wide.copy(buffer, size - 1);
    buffer[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  wide.copy(buffer, wide.size());
  buffer[wide.size()] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return DWORD(wide.size());
}

}  // namespace fpwin
