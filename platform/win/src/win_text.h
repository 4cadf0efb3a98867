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

// Copies text into a buffer of size wide characters the way Win32 path getters do. Sizes count UTF-16
// units, as on Windows (a character beyond the basic plane takes two), while the buffer receives this
// platform's wide characters, one per character. Returns the wide characters written without the
// terminator, the last error untouched. When the text and its terminator take more than size units,
// writes the longest run of whole characters that takes at most size - 1 units, terminates it and
// returns size with ERROR_INSUFFICIENT_BUFFER (0 when size is 0).
inline DWORD copyToWideBuffer(const QString& text, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (quint64(text.size()) + 1 > size) {
    int units = int(size - 1);
    if (units > 0 && text.at(units - 1).isHighSurrogate()) --units;  // never half a character
    const std::wstring cut = text.left(units).toStdWString();
    cut.copy(buffer, cut.size());
    buffer[cut.size()] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  const std::wstring wide = text.toStdWString();
  wide.copy(buffer, wide.size());
  buffer[wide.size()] = L'\0';
  return DWORD(wide.size());
}

}  // namespace fpwin
