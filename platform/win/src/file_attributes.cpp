// File attributes and deletion over POSIX stat/unlink.
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include "win_text.h"

namespace {

DWORD errorOfErrno(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EBUSY: return ERROR_ACCESS_DENIED;
    default: return ERROR_FILE_NOT_FOUND;
  }
}

}  // namespace

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName) {
  const QByteArray path = fpwin::nativePath(fileName);
  if (path.isEmpty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  if (::stat(path.constData(), &info) != 0) {
    SetLastError(errorOfErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (::access(path.constData(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL WINAPI DeleteFileW(LPCWSTR fileName) {
  const QByteArray path = fpwin::nativePath(fileName);
  if (path.isEmpty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat info;
  // Windows refuses directories here.
  if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(path.constData()) != 0) {
    SetLastError(errorOfErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size) {
  const QString path = fpwin::fromWide(shortPath);
  if (path.isEmpty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!QFileInfo::exists(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The size needed, in UTF-16 units as on Windows, terminator included.
  const DWORD needed = DWORD(path.size()) + 1;
  if (!longPath || size < needed) return needed;
  return fpwin::copyToWideBuffer(path, longPath, size);
}
